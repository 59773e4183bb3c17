"""The Leibniz series for pi/4 to four million terms, in Python's own (double)
floating arithmetic. The thousandfold of four times the sum is printed as an
integer, which single and double precision agree on."""


def main():
    s = 0.0
    sign = 1
    k = 0
    while k < 4_000_000:
        s += sign / (k * 2 + 1)
        sign = -sign
        k += 1
    print(k)
    print(int(s * 4000))


main()
