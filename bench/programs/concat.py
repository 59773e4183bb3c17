"""Builds a string by appending the counter 20_000 times, then prints the
count and the string read as a 32-bit integer (digits accumulated with
wrap-around). Only the last 32 digits matter for that reading, because 10**32
is a multiple of 2**32."""


def as_int32(s):
    v = int(s[-32:]) % 2**32
    return v - 2**32 if v >= 2**31 else v


def main():
    s = ""
    i = 0
    while i < 20_000:
        s += str(i)
        i += 1
    print(i)
    print(as_int32(s))


main()
