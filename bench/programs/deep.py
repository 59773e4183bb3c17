"""Deep recursion: 100,000 nested calls, five rounds."""
import sys

sys.setrecursionlimit(100_100)
calls = 0


def down(n):
    global calls
    calls += 1
    n -= 1
    if n > 0:
        down(n)


def main():
    for _ in range(5):
        down(100_000)
    print(calls)


main()
