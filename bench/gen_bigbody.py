#!/usr/bin/env python3
"""Writes the bigbody benchmark: a while loop whose body is a block of about
500 words, in vorn, Lua and Python, plus its expected output.

The body is a fixed, seeded mix of assignments (integer arithmetic,
comparison, concatenation) over a few dozen variables. Every value stays
small and positive where it is divided, so the three languages agree without
any 32-bit wrap-around or rounding toward zero to emulate.

The programs are committed; run this only to change them:
    python3 bench/gen_bigbody.py [--passes N] [--out-dir bench/programs]
"""
import argparse
import pathlib
import random
import textwrap

BENCH_DIR = pathlib.Path(__file__).resolve().parent

# How many statements of each kind the body holds, in this order.
STATEMENT_COUNTS = {"add": 14, "sub": 10, "mul": 10, "div": 10,
                    "less": 8, "concat": 6, "total": 8}


class Statement:
    """One assignment, spelled in each of the three languages."""

    def __init__(self, vorn, lua, python, target):
        self.vorn = vorn
        self.lua = lua
        self.python = python
        self.target = target


def make_statements(rng):
    statements = []
    names = {kind: [] for kind in "abcdes"}

    def new_name(letter):
        name = f"{letter}{len(names[letter])}"
        names[letter].append(name)
        return name

    for _ in range(STATEMENT_COUNTS["add"]):
        t, k = new_name("a"), rng.randint(1, 99)
        statements.append(Statement(f"{t} i $ {k} + = ;", f"{t} = i + {k}",
                                    f"{t} = i + {k}", t))
    for _ in range(STATEMENT_COUNTS["sub"]):
        t = new_name("b")
        x, y = rng.sample(names["a"], 2)
        statements.append(Statement(f"{t} {x} $ {y} $ - = ;", f"{t} = {x} - {y}",
                                    f"{t} = {x} - {y}", t))
    for _ in range(STATEMENT_COUNTS["mul"]):
        t, x, k = new_name("c"), rng.choice(names["a"]), rng.randint(2, 9)
        statements.append(Statement(f"{t} {x} $ {k} * = ;", f"{t} = {x} * {k}",
                                    f"{t} = {x} * {k}", t))
    for _ in range(STATEMENT_COUNTS["div"]):
        t, x, k = new_name("d"), rng.choice(names["c"]), rng.randint(2, 9)
        statements.append(Statement(f"{t} {x} $ {k} / = ;", f"{t} = {x} // {k}",
                                    f"{t} = {x} // {k}", t))
    for _ in range(STATEMENT_COUNTS["less"]):
        t = new_name("e")
        x, y = rng.sample(names["a"] + names["d"], 2)
        statements.append(Statement(f"{t} {x} $ {y} $ < = ;",
                                    f"{t} = {x} < {y} and 1 or 0",
                                    f"{t} = 1 if {x} < {y} else 0", t))
    for _ in range(STATEMENT_COUNTS["concat"]):
        t, x = new_name("s"), rng.choice(names["d"])
        statements.append(Statement(f'{t} {x} $ "-" . = ;', f'{t} = {x} .. "-"',
                                    f'{t} = str({x}) + "-"', t))
    for _ in range(STATEMENT_COUNTS["total"]):
        x = rng.choice(names["b"] + names["e"])
        statements.append(Statement(f"total total $ {x} $ + = ;",
                                    f"total = total + {x}",
                                    f"total = total + {x}", "total"))
    return statements


def reported_names(statements):
    """The variables printed after the loop: the total and one of each kind."""
    targets = [s.target for s in statements]
    return ["total"] + [next(t for t in targets if t.startswith(letter))
                        for letter in "bdes"]


def vorn_program(statements, passes):
    body = "\n".join("  " + s.vorn for s in statements)
    prints = "\n".join(f"{name} $ println ;" for name in reported_names(statements))
    return (f"i 0 = ;\ntotal 0 = ;\n{{\n{body}\n  i i $ 1 + = ;\n}}"
            f" {{ i $ {passes} < }} while\n{prints}\n")


def lua_program(statements, passes):
    locals_ = [s.target for s in statements if s.target != "total"]
    body = "\n".join("  " + s.lua for s in statements)
    prints = "\n".join(f"print({name})" for name in reported_names(statements))
    return ("-- A while loop whose body is a block of about 500 vorn words, "
            f"run {passes:,} times.\n"
            "-- Lua 5.4 only: integer division (//), which LuaJIT lacks.\n"
            + textwrap.fill("local " + ", ".join(locals_), width=79,
                            subsequent_indent="  ") + "\n"
            + f"local i, total = 0, 0\nwhile i < {passes} do\n{body}\n"
            + f"  i = i + 1\nend\n{prints}\n")


def python_program(statements, passes):
    body = "\n".join("        " + s.python for s in statements)
    prints = "\n".join(f"    print({name})" for name in reported_names(statements))
    return ('"""A while loop whose body is a block of about 500 vorn words, '
            f'run {passes:,} times."""\n\n\n'
            f"def main():\n    i = 0\n    total = 0\n    while i < {passes:_}:\n"
            f"{body}\n        i += 1\n{prints}\n\n\nmain()\n")


def expected_output(statements, passes):
    """Runs the Python form here, so the expected output needs no interpreter."""
    env = {"i": 0, "total": 0}
    code = compile("\n".join(s.python for s in statements), "bigbody", "exec")
    while env["i"] < passes:
        exec(code, env)
        env["i"] += 1
    return "".join(f"{env[name]}\n" for name in reported_names(statements))


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--passes", type=int, default=100_000)
    parser.add_argument("--seed", type=int, default=2024)
    parser.add_argument("--out-dir", type=pathlib.Path, default=BENCH_DIR / "programs")
    parser.add_argument("--expected-dir", type=pathlib.Path,
                        default=BENCH_DIR / "expected")
    args = parser.parse_args()

    statements = make_statements(random.Random(args.seed))
    args.out_dir.mkdir(parents=True, exist_ok=True)
    args.expected_dir.mkdir(parents=True, exist_ok=True)
    (args.out_dir / "bigbody.vorn").write_text(vorn_program(statements, args.passes))
    (args.out_dir / "bigbody.lua").write_text(lua_program(statements, args.passes))
    (args.out_dir / "bigbody.py").write_text(python_program(statements, args.passes))
    (args.expected_dir / "bigbody.out").write_text(expected_output(statements, args.passes))


if __name__ == "__main__":
    main()
