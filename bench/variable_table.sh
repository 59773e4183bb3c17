#!/usr/bin/env bash
# The variable table under load: names built to collide, and a million
# variables named by numbers beside Lua's array of the same size.
#
# Usage: bench/variable_table.sh [--vorn PATH]... [--names N] [--runs N]
#
#   --vorn PATH   a vorn to measure (again for each build to compare; the
#                 default is build/vorn)
#   --names N     names in each flooding script (default 40000)
#   --runs N      timed runs of each command (default 10)
#
# Scripts, written to a temporary directory:
#   collide   N eight-byte names that differ only in their third and fourth
#             bytes, each assigned once ("NAME" 1 = ;): under a fixed
#             multiplicative hash they all start at one slot, and a table
#             probed linearly then takes time in the square of N
#   random    N eight-byte names of the same bytes, drawn at random
#   array     i 0 = ; { i $ i $ = ; i i $ 1 + = ; } { i $ 1000000 < } while,
#             and its Lua peer local v = {} for i = 0, 999999 do v[i] = i end
#
# Prints, for each command, the median wall time (hyperfine) and the peak
# resident memory (/usr/bin/time); bench/run.sh installs both.
set -euo pipefail

vorns=()
names=40000
runs=10
while [[ $# -gt 0 ]]; do
  case $1 in
  --vorn) vorns+=("$2"); shift 2 ;;
  --names) names=$2; shift 2 ;;
  --runs) runs=$2; shift 2 ;;
  -h | --help) sed -n '2,/^set -e/p' "$0" | sed '$d; s/^# \{0,1\}//'; exit 0 ;;
  *) echo "unknown argument: $1" >&2; exit 2 ;;
  esac
done
[[ ${#vorns[@]} -gt 0 ]] || vorns=("$(dirname "$0")/../build/vorn")
for vorn in "${vorns[@]}"; do
  [[ -x $vorn ]] || { echo "not an executable: $vorn" >&2; exit 2; }
done
for tool in hyperfine /usr/bin/time python3; do
  command -v "$tool" >/dev/null || { echo "needs $tool (bench/run.sh installs it)" >&2; exit 2; }
done

work=$(mktemp -d "${TMPDIR:-/tmp}/vorn-variable-table.XXXXXX")
trap 'rm -rf "$work"' EXIT

python3 - "$work" "$names" <<'EOF'
import random, sys
work, count = sys.argv[1], int(sys.argv[2])
# Bytes that a string literal holds as they are.
safe = [b for b in range(0x21, 0x7F) if b not in b'"\\'] + list(range(0x80, 0x100))
pairs = [(a, b) for a in safe for b in safe]
assert count <= len(pairs), f"at most {len(pairs)} names"
def script(names):
    return b"".join(b'"' + n + b'" 1 = ;\n' for n in names)
with open(f"{work}/collide.vorn", "wb") as f:
    f.write(script(b"ab" + bytes(p) + b"cdef" for p in pairs[:count]))
rng = random.Random(7)
with open(f"{work}/random.vorn", "wb") as f:
    f.write(script(bytes(rng.choice(safe) for _ in range(8)) for _ in range(count)))
with open(f"{work}/array.vorn", "w") as f:
    f.write("i 0 = ; { i $ i $ = ; i i $ 1 + = ; } { i $ 1000000 < } while\n")
with open(f"{work}/array.lua", "w") as f:
    f.write("local v = {} for i = 0, 999999 do v[i] = i end\n")
EOF

# median_seconds COMMAND...: the median wall time of $runs runs.
median_seconds() {
  hyperfine -N --warmup 1 --runs "$runs" --export-json "$work/timing.json" "$*" >/dev/null 2>&1
  python3 -c 'import json,sys; print("%.4f" % json.load(open(sys.argv[1]))["results"][0]["median"])' \
    "$work/timing.json"
}

peak_mib() {
  /usr/bin/time -f %M -o "$work/peak" "$@" >/dev/null 2>&1 || true
  awk '{ printf "%.1f", $1 / 1024 }' "$work/peak"
}

printf '| %-40s | %-8s | %10s | %9s |\n' command script "median s" "peak MiB"
printf '|%s|%s|%s|%s|\n' "------------------------------------------" "----------" "------------" "-----------"
for vorn in "${vorns[@]}"; do
  for script in collide random array; do
    printf '| %-40s | %-8s | %10s | %9s |\n' "$vorn" "$script" \
      "$(median_seconds "$vorn" "$work/$script.vorn")" "$(peak_mib "$vorn" "$work/$script.vorn")"
  done
done
if command -v lua5.4 >/dev/null; then
  printf '| %-40s | %-8s | %10s | %9s |\n' lua5.4 array \
    "$(median_seconds lua5.4 "$work/array.lua")" "$(peak_mib lua5.4 "$work/array.lua")"
fi
