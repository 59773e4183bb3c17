"""A floating loop whose condition joins two comparisons with "and": five
million passes. The steps are powers of two, so every value is exact in
single and in double precision alike."""


def main():
    x = 0.0
    y = 1_000_000.0
    n = 0
    while x < 1_250_000 and y > 0:
        x += 0.25
        y -= 0.125
        n += 1
    print(n)
    print(int(x))
    print(int(y))


main()
