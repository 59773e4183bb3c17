"""A list of a million elements: fill it by index, then sum it by index."""


def main():
    a = [0] * 1_000_000
    for i in range(1_000_000):
        a[i] = i // 1000
    total = 0
    for j in range(1_000_000):
        total += a[j]
    print(total)


main()
