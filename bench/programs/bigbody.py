"""A while loop whose body is a block of about 500 vorn words, run 100,000 times."""


def main():
    i = 0
    total = 0
    while i < 100_000:
        a0 = i + 61
        a1 = i + 24
        a2 = i + 94
        a3 = i + 75
        a4 = i + 39
        a5 = i + 26
        a6 = i + 93
        a7 = i + 53
        a8 = i + 97
        a9 = i + 92
        a10 = i + 98
        a11 = i + 34
        a12 = i + 69
        a13 = i + 32
        b0 = a10 - a11
        b1 = a7 - a5
        b2 = a6 - a8
        b3 = a11 - a9
        b4 = a3 - a4
        b5 = a8 - a11
        b6 = a5 - a8
        b7 = a1 - a11
        b8 = a12 - a3
        b9 = a11 - a12
        c0 = a11 * 9
        c1 = a11 * 4
        c2 = a8 * 5
        c3 = a13 * 8
        c4 = a0 * 7
        c5 = a10 * 8
        c6 = a7 * 3
        c7 = a11 * 4
        c8 = a12 * 7
        c9 = a6 * 7
        d0 = c5 // 5
        d1 = c5 // 8
        d2 = c6 // 7
        d3 = c9 // 5
        d4 = c6 // 5
        d5 = c3 // 2
        d6 = c3 // 2
        d7 = c4 // 7
        d8 = c9 // 8
        d9 = c9 // 3
        e0 = 1 if a10 < d6 else 0
        e1 = 1 if d5 < a7 else 0
        e2 = 1 if a7 < d0 else 0
        e3 = 1 if a11 < a4 else 0
        e4 = 1 if a6 < a11 else 0
        e5 = 1 if d1 < d5 else 0
        e6 = 1 if d6 < a4 else 0
        e7 = 1 if a8 < a12 else 0
        s0 = str(d9) + "-"
        s1 = str(d5) + "-"
        s2 = str(d5) + "-"
        s3 = str(d7) + "-"
        s4 = str(d2) + "-"
        s5 = str(d2) + "-"
        total = total + e0
        total = total + b6
        total = total + b2
        total = total + b3
        total = total + b5
        total = total + b0
        total = total + b4
        total = total + e4
        i += 1
    print(total)
    print(b0)
    print(d0)
    print(e0)
    print(s0)


main()
