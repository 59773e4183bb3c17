"""Small functions called from a loop: three calls a pass, a million
passes."""


def add(acc, x):
    return acc + x


def twice(x):
    return x * 2


def main():
    acc = 0
    i = 0
    while i < 1_000_000:
        x = i // 1000
        acc = add(acc, x)
        x = twice(x)
        acc = add(acc, x)
        i += 1
    print(acc)


main()
