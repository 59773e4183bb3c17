"""Heat spreading along a rod of n points, in double precision. The
temperatures start as a sawtooth that climbs from 0 to 49 degrees and drops
back, fifty points a tooth; the left end is then held at 100 degrees and the
right end at 0. A sweep replaces every inner point by a weighted mean of
itself and its two neighbours, into the other list, and the next sweep goes
back. Temperatures times 100 are printed as integers, which single and double
precision agree on here."""


def sweep(source, target):
    for i in range(1, len(source) - 1):
        target[i] = source[i - 1] * 0.25 + source[i] * 0.5 + source[i + 1] * 0.25


def main():
    n, sweeps = 2000, 500
    u = [float(i % 50) for i in range(n)]
    u[0], u[n - 1] = 100.0, 0.0
    v = list(u)
    s = 0
    while s < sweeps:
        sweep(u, v)
        sweep(v, u)
        s += 2
    heat = 0.0
    for x in u:
        heat += x
    print(f"sweeps: {s}")
    print(f"heat: {int(heat)}")
    for k in (1, 25, 1000, 1998):
        print(f"u{k}: {int(u[k] * 100)}")


main()
