"""The harmonic series to a million terms in single precision: every
quotient and every sum is rounded to single precision, as vorn's "float"
arithmetic does."""
import struct

_SINGLE = struct.Struct("f")


def single(x):
    return _SINGLE.unpack(_SINGLE.pack(x))[0]


def main():
    s = 0.0
    k = 1
    while k <= 1_000_000:
        s = single(s + single(1.0 / k))
        k += 1
    print("%g" % s)
    print(int(single(s * 1_000_000.0)))


main()
