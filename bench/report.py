#!/usr/bin/env python3
"""Turns the results of bench/run.sh into Markdown: the machine, the
wall-clock ratios of vorn to Lua 5.4, LuaJIT's interpreter and CPython beside
the instruction ratio to Lua and the peak memory, a table of median times,
instructions per unit of work in vorn and its peers, and the performance
targets with whether each one holds."""
import argparse
import collections
import datetime
import json
import os
import pathlib
import platform
import statistics
import subprocess

MIB = 1024 * 1024

# Programs that must run within twice Lua 5.4's time.
WITHIN_TWICE_LUA = ("loop", "fib", "deep", "bigbody")
# The shapes of program that must run in at most Lua 5.4's time and memory.
AT_MOST_LUA = ("loop", "fib", "float_series", "float_condition", "number_array",
               "queens", "vector_stencil", "word_count")
# What "well under a second" means for the million appends.
CONCAT_MILLION_LIMIT_S = 0.5
STRAIGHT_MIN_MB_PER_S = 150
STARTUP_LIMIT_S = 0.002

# The work each program repeats, as (how many times, what one time is), so
# that instruction counts compare per unit. straight and empty have no
# repeated unit.
UNITS = {
    "loop": (40_000_000, "pass"),
    "fib": (7_049_155, "call"),
    "concat": (20_000, "append"),
    "concat_million": (1_000_000, "append"),
    "floats": (1_000_000, "term"),
    "deep": (500_000, "call"),
    "bigbody": (100_000, "pass"),
    "fib_groups": (7_049_155, "call"),
    "float_series": (4_000_000, "term"),
    "long_body": (100_000, "pass"),
    "block_calls": (3_000_000, "call"),
    "number_array": (1_000_000, "element stored and read"),
    "float_condition": (5_000_000, "pass"),
    "queens": (1_806_706, "square tried"),
    "vector_stencil": (999_000, "point smoothed"),
    "word_count": (500_000, "word"),
}
# Whose instructions callgrind counts, and who is timed.
COUNTED = ("vorn", "lua", "python")
TIMED = ("vorn", "lua", "luajit", "python")


def read_results(work_dir):
    """results.tsv as {program: {key: value}}."""
    results = collections.defaultdict(dict)
    path = work_dir / "results.tsv"
    if path.exists():
        for line in path.read_text().splitlines():
            program, key, value = line.split("\t", 2)
            results[program][key] = value
    return results


def read_times(work_dir):
    """Every timed run from every hyperfine round, as
    {program: {language: ([wall seconds, ...], [CPU seconds, ...])}}.
    hyperfine gives CPU time (user and system) only as a mean per round, so
    with several runs in a round each round counts as one CPU sample."""
    times = collections.defaultdict(lambda: collections.defaultdict(lambda: ([], [])))
    for path in sorted((work_dir / "hyperfine").glob("*.json")):
        program = path.name.split(".")[0]
        for result in json.loads(path.read_text())["results"]:
            wall, cpu = times[program][result["command"]]
            wall.extend(result["times"])
            cpu.append(result["user"] + result["system"])
    return times


def tool_version(*command):
    try:
        out = subprocess.run(command, capture_output=True, text=True, check=False)
        return (out.stdout or out.stderr).strip().splitlines()[0]
    except (OSError, IndexError):
        return "unknown"


def cpu_model():
    for line in pathlib.Path("/proc/cpuinfo").read_text().splitlines():
        if line.startswith("model name"):
            return line.split(":", 1)[1].strip()
    return platform.processor() or "unknown CPU"


def seconds(value):
    if value is None:
        return "—"
    if value >= 1:
        return f"{value:.2f} s"
    if value >= 0.01:
        return f"{value * 1000:.0f} ms"
    return f"{value * 1000:.2f} ms"


def ratio(numerator, denominator):
    if numerator is None or denominator is None or denominator == 0:
        return "—"
    return f"{numerator / denominator:.2f}x"


def mebibytes(kilobytes):
    return f"{kilobytes / 1024:.1f} MiB" if kilobytes is not None else "—"


class Program:
    """What was measured for one program."""

    def __init__(self, name, results, times):
        self.name = name
        self.results = results
        self.medians = {language: statistics.median(wall)
                        for language, (wall, _) in times.items() if wall}
        self.cpu_medians = {language: statistics.median(cpu)
                            for language, (_, cpu) in times.items() if cpu}
        self.runs = {language: len(wall) for language, (wall, _) in times.items()}

    def median(self, language):
        """Median wall-clock time."""
        return self.medians.get(language)

    def cpu_median(self, language):
        """Median CPU time (user and system), which other work on a busy
        machine disturbs less than wall-clock time."""
        return self.cpu_medians.get(language)

    def check(self, language):
        return self.results.get(f"check.{language}", "not run")

    @property
    def lua54_only(self):
        """Why the Lua peer runs in Lua 5.4 alone, or None."""
        return self.results.get("lua54_only")

    def rss_kb(self, language):
        value = self.results.get(f"rss_kb.{language}")
        return int(value) if value else None

    @property
    def script_bytes(self):
        return int(self.results.get("script_bytes", 0))

    def instructions(self, language):
        """Callgrind's count of the whole run of LANGUAGE on the program."""
        value = self.results.get(f"instructions.{language}")
        return int(value) if value else None

    def memory_limit_kb(self):
        return (2 * self.script_bytes + 16 * MIB) / 1024


def machine_lines(args, programs):
    run_counts = sorted({n for p in programs for n in p.runs.values()})
    luajit = " ".join(tool_version(args.luajit, "-v").split()[:2])
    return [
        f"- Date: {datetime.date.today().isoformat()}",
        f"- Machine: {cpu_model()}, {os.cpu_count()} cores, "
        f"Linux {platform.release()}",
        f"- Load average (1, 5, 15 minutes): {args.load[0]} before the timing, "
        f"{args.load[1]} after it",
        f"- vorn: {args.revision}, Release build",
        f"- Peers: {tool_version(args.lua, '-v').split('  ')[0]}; {luajit} with "
        f"`-joff`; Python {tool_version(args.python, '--version').split()[-1]}",
        f"- {tool_version('hyperfine', '--version')}; timed runs per command: "
        f"{', '.join(map(str, run_counts)) or 'none'} (medians below)",
    ]


def luajit_cell(p, cell):
    """CELL for LuaJIT, unless the program's Lua peer needs Lua 5.4."""
    return "5.4 only" if p.lua54_only else cell


def comparison_table(programs):
    """vorn against each peer: wall-clock ratios of the medians of one
    hyperfine run, the ratio of instructions to Lua's, and peak memory."""
    lines = [
        "| Program | vorn/Lua 5.4 (wall) | vorn/LuaJIT -joff (wall) "
        "| vorn/Python (wall) | instructions vorn/Lua "
        "| vorn peak RSS | Lua peak RSS |",
        "|---|---:|---:|---:|---:|---:|---:|",
    ]
    for p in programs:
        vorn = p.median("vorn")
        lines.append(
            f"| {p.name} | {ratio(vorn, p.median('lua'))} "
            f"| {luajit_cell(p, ratio(vorn, p.median('luajit')))} "
            f"| {ratio(vorn, p.median('python'))} "
            f"| {ratio(p.instructions('vorn'), p.instructions('lua'))} "
            f"| {mebibytes(p.rss_kb('vorn'))} | {mebibytes(p.rss_kb('lua'))} |")
    return lines


def results_table(programs):
    lines = [
        "| Program | vorn | Lua 5.4 | LuaJIT -joff | Python 3 "
        "| vorn/Lua CPU | vorn/LuaJIT CPU | vorn/Python CPU "
        "| vorn instructions | Lua instructions "
        "| Check (vorn, Lua, LuaJIT, Python) |",
        "|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|---|",
    ]
    for p in programs:
        counts = [f"{p.instructions(language):,}" if p.instructions(language) else "—"
                  for language in ("vorn", "lua")]
        checks = ", ".join(p.check(language) for language in TIMED
                           if p.check(language) != "not run")
        lines.append(
            f"| {p.name} | {seconds(p.median('vorn'))} | {seconds(p.median('lua'))} "
            f"| {luajit_cell(p, seconds(p.median('luajit')))} "
            f"| {seconds(p.median('python'))} "
            f"| {ratio(p.cpu_median('vorn'), p.cpu_median('lua'))} "
            f"| {luajit_cell(p, ratio(p.cpu_median('vorn'), p.cpu_median('luajit')))} "
            f"| {ratio(p.cpu_median('vorn'), p.cpu_median('python'))} "
            f"| {counts[0]} | {counts[1]} | {checks} |")
    return lines


def lua54_only_lines(programs):
    """Which Lua peers LuaJIT does not run, and why."""
    return [f"- {p.name}: the Lua peer runs in Lua 5.4 only: {p.lua54_only}"
            for p in programs if p.lua54_only]


def notes(programs):
    lines = []
    by_name = {p.name: p for p in programs}
    straight = by_name.get("straight")
    if straight:
        megabytes = straight.script_bytes / 1e6
        rates = [f"{label} {megabytes / straight.median(name):.0f} MB/s"
                 for name, label in (("vorn", "vorn"), ("lua", "Lua"), ("reference", "`wc -w`"))
                 if straight.median(name)]
        lines.append(f"- straight: {megabytes:.1f} MB of vorn text; "
                     + ("; ".join(rates) or "not timed")
                     + " (Lua runs an equivalent generated program, `wc -w` reads the vorn"
                     " text; Python is not timed).")
    empty = by_name.get("empty")
    if empty and empty.median("reference"):
        lines.append(f"- empty: starting `true`, the floor for any process here, takes "
                     f"{seconds(empty.median('reference'))}.")
    million = by_name.get("concat_million")
    if million and million.median("vorn"):
        startup = empty.median("vorn") if empty and empty.median("vorn") else 0
        per_append = (million.median("vorn") - startup) / 1e6
        lines.append(f"- concat_million: about {per_append * 1e9:.0f} ns per append in vorn"
                     " (start-up taken off).")
    return lines


def per_unit_table(programs):
    """Instructions per unit of work. The start-up of each interpreter (its
    count for the empty script, when that was counted in the same run) is
    taken off first, since it is no part of the work and, for CPython, is
    tens of millions of instructions."""
    by_name = {p.name: p for p in programs}
    empty = by_name.get("empty")
    startup = {language: (empty.instructions(language) or 0) if empty else 0
               for language in COUNTED}
    lines = ["| Program | Unit | vorn | Lua 5.4 | Python 3 | vorn/Lua | vorn/Python |",
             "|---|---|---:|---:|---:|---:|---:|"]
    for p in programs:
        if p.name not in UNITS or not any(p.instructions(lang) for lang in COUNTED):
            continue
        count, unit = UNITS[p.name]
        per_unit = {language: (p.instructions(language) - startup[language]) / count
                    if p.instructions(language) else None for language in COUNTED}
        cells = [f"{per_unit[language]:,.0f}" if per_unit[language] is not None else "—"
                 for language in COUNTED]
        lines.append(f"| {p.name} | {unit} (×{count:,}) | " + " | ".join(cells)
                     + f" | {ratio(per_unit['vorn'], per_unit['lua'])} "
                     f"| {ratio(per_unit['vorn'], per_unit['python'])} |")
    if len(lines) == 2:
        return []
    taken_off = [language for language in COUNTED if startup[language]]
    lines.append("")
    lines.append("Start-up taken off: " + (", ".join(taken_off) if taken_off else
                                            "none (empty was not counted in this run)")
                 + ".")
    return lines


def verdict(holds):
    return "—" if holds is None else ("holds" if holds else "**missed**")


def target_rows(programs):
    by_name = {p.name: p for p in programs}
    rows = []

    def time_of(name, language):
        p = by_name.get(name)
        return p.median(language) if p else None

    def ratios(p, peer):
        return (f"{ratio(p.median('vorn'), p.median(peer))} "
                f"(CPU {ratio(p.cpu_median('vorn'), p.cpu_median(peer))})")

    for p in programs:
        vorn, python = p.median("vorn"), p.median("python")
        if vorn is not None:
            rows.append((f"{p.name}: at most 1.0x CPython",
                         ratios(p, "python") if python is not None else "Python not timed",
                         vorn <= python if python is not None else None))
    for name in AT_MOST_LUA:
        p = by_name.get(name)
        if p and p.median("vorn") is not None and p.median("lua") is not None:
            rows.append((f"{name}: at most 1.0x Lua 5.4", ratios(p, "lua"),
                         p.median("vorn") <= p.median("lua")))
        if p and p.rss_kb("vorn") is not None and p.rss_kb("lua") is not None:
            rows.append((f"{name}: peak memory at most Lua 5.4's "
                         f"({mebibytes(p.rss_kb('lua'))})", mebibytes(p.rss_kb("vorn")),
                         p.rss_kb("vorn") <= p.rss_kb("lua")))
    for name in WITHIN_TWICE_LUA:
        p = by_name.get(name)
        if p and p.median("vorn") is not None and p.median("lua") is not None:
            rows.append((f"{name}: at most 2x Lua 5.4", ratios(p, "lua"),
                         p.median("vorn") <= 2 * p.median("lua")))
    vorn = time_of("concat_million", "vorn")
    if vorn is not None:
        rows.append((f"concat_million: 1M appends well under a second "
                     f"(taken as under {CONCAT_MILLION_LIMIT_S} s)", seconds(vorn),
                     vorn < CONCAT_MILLION_LIMIT_S))
    concat = by_name.get("concat")
    if concat and concat.median("vorn") is not None and concat.median("lua") is not None:
        rows.append(("concat: under a tenth of Lua's time", ratios(concat, "lua"),
                     concat.median("vorn") < concat.median("lua") / 10))
    straight = by_name.get("straight")
    if straight and straight.median("vorn"):
        rate = straight.script_bytes / 1e6 / straight.median("vorn")
        rows.append((f"straight: at least {STRAIGHT_MIN_MB_PER_S} MB/s of script text",
                     f"{rate:.0f} MB/s", rate >= STRAIGHT_MIN_MB_PER_S))
    vorn = time_of("empty", "vorn")
    if vorn is not None:
        rows.append(("empty: start-up under 2 ms", seconds(vorn), vorn < STARTUP_LIMIT_S))
    for p in programs:
        rss = p.rss_kb("vorn")
        if rss is not None:
            rows.append((f"{p.name}: peak memory at most 2x script + 16 MiB "
                         f"({mebibytes(p.memory_limit_kb())})", mebibytes(rss),
                         rss <= p.memory_limit_kb()))
    return rows


def targets_table(programs):
    lines = ["| Target | Measured | Today |", "|---|---:|---|"]
    lines += [f"| {name} | {measured} | {verdict(holds)} |"
              for name, measured, holds in target_rows(programs)]
    return lines


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--work-dir", type=pathlib.Path, required=True)
    parser.add_argument("--revision", default="unknown revision",
                        help="the sources that were built, as git names them")
    parser.add_argument("--lua", default="lua5.4")
    parser.add_argument("--luajit", default="luajit")
    parser.add_argument("--python", default="python3")
    parser.add_argument("--load", nargs=2, default=("unknown", "unknown"),
                        metavar=("BEFORE", "AFTER"),
                        help="the load averages before and after the timing")
    parser.add_argument("--programs", nargs="+", required=True)
    args = parser.parse_args()

    results, times = read_results(args.work_dir), read_times(args.work_dir)
    programs = [Program(name, results[name], times[name]) for name in args.programs]
    sections = [["## Machine"], machine_lines(args, programs),
                ["## vorn against its peers"], comparison_table(programs),
                lua54_only_lines(programs),
                ["## Median times"], results_table(programs), notes(programs),
                ["## Instructions per unit of work"] if per_unit_table(programs) else [],
                per_unit_table(programs),
                ["## Targets"], targets_table(programs)]
    print("\n\n".join("\n".join(section) for section in sections if section))


if __name__ == "__main__":
    main()
