"""A counting while loop over a variable: forty million passes."""


def main():
    i = 0
    while i < 40_000_000:
        i += 1
    print(i)


main()
