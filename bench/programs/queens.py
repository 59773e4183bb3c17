"""N queens: count every way to put n queens on an n by n board so that no
two share a row, a column or a diagonal, filling the rows from the top.
Which columns and diagonals are taken is kept in three lists."""


def solve(r, n, col, up, down):
    if r == n:
        return 1
    count = 0
    for c in range(n):
        if not col[c] and not up[r + c] and not down[r - c + n]:
            col[c] = up[r + c] = down[r - c + n] = True
            count += solve(r + 1, n, col, up, down)
            col[c] = up[r + c] = down[r - c + n] = False
    return count


def main():
    n = 11
    col = [False] * n
    up = [False] * (2 * n)
    down = [False] * (2 * n + 1)
    print(f"{n} queens: {solve(0, n, col, up, down)} solutions")


main()
