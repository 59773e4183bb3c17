#!/usr/bin/env python3
"""Writes the straight benchmark: a large straight-line script (about 20 MB of
vorn by default) with the same statements in Lua and Python, plus the output
all three must print.

The script has no loop: it measures reading, tokenizing and running a large
text once. Its statements are a seeded mix of number and string literals,
small blocks stored in variables (and sometimes run), variable words,
arithmetic, concatenation and ";". The files are large, so they go to a
build or temporary directory and are never committed:
    python3 bench/gen_straight.py --out-dir /tmp/vorn-bench [--megabytes 20]
"""
import argparse
import pathlib
import random

NUMBER_VARIABLES = 1000
STRING_VARIABLES = 200
BLOCK_VARIABLES = 100
TEXT_VARIABLES = 100
# The Lua form holds every statement in its main chunk, too many constants
# for LuaJIT, so run.sh times it in Lua 5.4 alone.
LUA_HEADER = "-- Lua 5.4 only: LuaJIT takes at most 65,536 constants in one function.\n"
WORDS = ("alpha", "beta", "gamma", "delta", "vorn", "stack", "word", "block",
         "value", "text", "42", "x", "-", "+", "\\\"quoted\\\"")


class Script:
    """The three programs and the interpreter state needed for the expected
    output, built statement by statement."""

    def __init__(self):
        self.vorn, self.lua, self.python = [], [], []
        self.size = 0
        self.numbers = [0] * NUMBER_VARIABLES
        self.blocks = [(0, 0)] * BLOCK_VARIABLES
        self.acc = 0

    def add(self, vorn, lua, python):
        self.vorn.append(vorn)
        self.lua.append(lua)
        self.python.append(python)
        self.size += len(vorn) + 1

    def block_value(self, n):
        a, b = self.blocks[n]
        return self.numbers[a] + self.numbers[b]


def preamble(script):
    script.add("acc 0 = ;", "acc = 0", "acc = 0")
    for n in range(NUMBER_VARIABLES):
        script.add(f"v{n} 0 = ;", f"v{n} = 0", f"v{n} = 0")
    for n in range(STRING_VARIABLES):
        script.add(f's{n} "" = ;', f's{n} = ""', f's{n} = ""')
    for n in range(BLOCK_VARIABLES):
        script.add(f"b{n} {{ v0 $ v0 $ + }} = ;",
                   f"b{n} = function() return v0 + v0 end",
                   f"b{n} = lambda: v0 + v0")


def number_statement(script, rng):
    n, value = rng.randrange(NUMBER_VARIABLES), rng.randrange(10000)
    script.numbers[n] = value
    script.add(f"v{n} {value} = ;", f"v{n} = {value}", f"v{n} = {value}")


def string_statement(script, rng):
    n = rng.randrange(STRING_VARIABLES)
    text = " ".join(rng.choice(WORDS) for _ in range(rng.randint(1, 6)))
    script.add(f's{n} "{text}" = ;', f's{n} = "{text}"', f's{n} = "{text}"')


def block_statement(script, rng):
    n = rng.randrange(BLOCK_VARIABLES)
    a, b = rng.randrange(NUMBER_VARIABLES), rng.randrange(NUMBER_VARIABLES)
    script.blocks[n] = (a, b)
    script.add(f"b{n} {{ v{a} $ v{b} $ + }} = ;",
               f"b{n} = function() return v{a} + v{b} end",
               f"b{n} = lambda: v{a} + v{b}")


def sum_statement(script, rng):
    n = rng.randrange(NUMBER_VARIABLES)
    op = rng.choice("+-")
    script.acc += script.numbers[n] if op == "+" else -script.numbers[n]
    script.add(f"acc acc $ v{n} $ {op} = ;", f"acc = acc {op} v{n}",
               f"acc = acc {op} v{n}")


def concat_statement(script, rng):
    t, s, v = (rng.randrange(TEXT_VARIABLES), rng.randrange(STRING_VARIABLES),
               rng.randrange(NUMBER_VARIABLES))
    script.add(f"t{t} s{s} $ v{v} $ . = ;", f"t{t} = s{s} .. v{v}",
               f"t{t} = s{s} + str(v{v})")


def run_statement(script, rng):
    n = rng.randrange(BLOCK_VARIABLES)
    op = rng.choice("+-")
    script.acc += script.block_value(n) if op == "+" else -script.block_value(n)
    script.add(f"acc acc $ b{n} $ ! {op} = ;", f"acc = acc {op} b{n}()",
               f"acc = acc {op} b{n}()")


# Statement makers with their weights in the mix.
STATEMENT_MIX = ((number_statement, 30), (string_statement, 15),
                 (block_statement, 10), (sum_statement, 25),
                 (concat_statement, 15), (run_statement, 5))


def build(megabytes, seed):
    rng = random.Random(seed)
    script = Script()
    preamble(script)
    makers = [maker for maker, _ in STATEMENT_MIX]
    weights = [weight for _, weight in STATEMENT_MIX]
    target = int(megabytes * 1_000_000)
    while script.size < target:
        for maker in rng.choices(makers, weights, k=1000):
            maker(script, rng)
    script.add("acc $ println ;", "print(acc)", "print(acc)")
    return script


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--out-dir", type=pathlib.Path, required=True)
    parser.add_argument("--megabytes", type=float, default=20.0)
    parser.add_argument("--seed", type=int, default=7)
    args = parser.parse_args()

    script = build(args.megabytes, args.seed)
    # The sum is a random walk of small steps, far inside 32 bits, so the
    # three languages agree on it without any wrap-around.
    assert -2**31 <= script.acc < 2**31
    args.out_dir.mkdir(parents=True, exist_ok=True)
    (args.out_dir / "straight.vorn").write_text("\n".join(script.vorn) + "\n")
    (args.out_dir / "straight.lua").write_text(LUA_HEADER + "\n".join(script.lua) + "\n")
    (args.out_dir / "straight.py").write_text("\n".join(script.python) + "\n")
    (args.out_dir / "straight.out").write_text(f"{script.acc}\n")


if __name__ == "__main__":
    main()
