"""Builds a string from the counter 1,000,000 times, then prints the count and
the string read as a 32-bit integer (digits accumulated with wrap-around).
Only the last 32 digits matter for that reading, because 10**32 is a multiple
of 2**32. Appending with "+=" stops being amortised once the string outgrows
the allocator's in-place growth (about 40,000 appends here), so the pieces go
into a list that is joined once."""


def as_int32(s):
    v = int(s[-32:]) % 2**32
    return v - 2**32 if v >= 2**31 else v


def main():
    pieces = []
    i = 0
    while i < 1_000_000:
        pieces.append(str(i))
        i += 1
    s = "".join(pieces)
    print(i)
    print(as_int32(s))


main()
