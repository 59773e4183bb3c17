"""Naive doubly recursive Fibonacci of 32 (the peer of vorn's fib written
with groups run by "!" in place of assignments under "if")."""


def fib(n):
    if n < 2:
        return n
    return fib(n - 1) + fib(n - 2)


print(fib(32))
