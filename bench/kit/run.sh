#!/usr/bin/env bash
# vornkit's speed targets, against vorn on the same machine in the same
# rounds:
#   - vornkit check on the generated straight-line script takes at most
#     twice the time vorn needs to read and run it;
#   - vornkit run takes at most 5% more than vorn on every bench program.
# In every round each pair of commands runs in turn, starting with a
# different one each time, so the load of a busy machine reaches both alike;
# the medians of all rounds are compared. --callgrind also counts
# instructions, which no load changes.
#
# Usage: bench/kit/run.sh [--rounds N] [--runs N] [--callgrind] [--build-dir DIR]
#   --rounds N      rounds (default 5)
#   --runs N        timed runs per command and round (default 10)
#   --callgrind     also count instructions of both commands
#   --build-dir DIR where vorn and vornkit are built (default build-bench)
# Exits 1 when a target is missed.
set -u -o pipefail

BENCH_DIR=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
REPO_DIR=$(cd "$BENCH_DIR/.." && pwd)
rounds=5
runs=10
callgrind=0
build_dir="$REPO_DIR/build-bench"
while (($#)); do
  case "$1" in
    --rounds) rounds=${2:?}; shift ;;
    --runs) runs=${2:?}; shift ;;
    --callgrind) callgrind=1 ;;
    --build-dir) build_dir=${2:?}; shift ;;
    -h | --help) sed -n '2,/^set /p' "${BASH_SOURCE[0]}" | sed '$d; s/^# \{0,1\}//'; exit 0 ;;
    *) echo "run.sh: unknown argument $1" >&2; exit 2 ;;
  esac
  shift
done
for tool in hyperfine python3 cmake; do
  command -v "$tool" >/dev/null || { echo "run.sh: $tool is needed (apt-get install $tool)" >&2; exit 2; }
done
((callgrind == 0)) || command -v valgrind >/dev/null ||
  { echo "run.sh: valgrind is needed for --callgrind" >&2; exit 2; }

echo "== building vorn and vornkit (Release) in $build_dir"
mkdir -p "$build_dir"
work="$build_dir/kit-bench"
mkdir -p "$work"
if ! cmake -S "$REPO_DIR" -B "$build_dir" -DCMAKE_BUILD_TYPE=Release >"$work/cmake.log" 2>&1 ||
  ! cmake --build "$build_dir" -j2 --target vorn vornkit >>"$work/cmake.log" 2>&1; then
  tail -30 "$work/cmake.log"
  exit 2
fi
VORN="$build_dir/vorn"
VORNKIT="$build_dir/vornkit"
echo "== generating the straight-line script"
python3 "$BENCH_DIR/gen_straight.py" --out-dir "$work/straight" >/dev/null || exit 2

# name, vorn's command, vornkit's command, the most vornkit may take
# against vorn.
pairs=("straight|$VORN $work/straight/straight.vorn|$VORNKIT check $work/straight/straight.vorn|2.0")
for script in "$BENCH_DIR"/programs/*.vorn; do
  name=$(basename "$script" .vorn)
  pairs+=("$name|$VORN $script|$VORNKIT run $script|1.05")
done

rm -f "$work"/*.json
for pair in "${pairs[@]}"; do
  IFS='|' read -r name vorn kit limit <<<"$pair"
  echo "== $name"
  for ((round = 1; round <= rounds; round++)); do
    if ((round % 2)); then order=("$vorn" "$kit") names=(vorn vornkit); else order=("$kit" "$vorn") names=(vornkit vorn); fi
    # The outputs go nowhere: only the time counts here (the tests compare them).
    hyperfine -N --style none --warmup 1 --runs "$runs" --output=null \
      --command-name "${names[0]}" "${order[0]}" --command-name "${names[1]}" "${order[1]}" \
      --export-json "$work/$name.$round.json" >/dev/null 2>"$work/$name.$round.log" ||
      { echo "   hyperfine failed (log: $work/$name.$round.log)"; exit 2; }
  done
  if ((callgrind)); then
    for which in vorn kit; do
      command=${!which}
      # shellcheck disable=SC2086 # the command is split into its words on purpose
      valgrind --tool=callgrind --callgrind-out-file="$work/$name.$which.callgrind" \
        $command >/dev/null 2>"$work/$name.$which.callgrind.log"
      awk '/^(summary|totals):/ {print $2; exit}' "$work/$name.$which.callgrind" >"$work/$name.$which.count"
    done
  fi
done

python3 - "$work" "$rounds" "${pairs[@]}" <<'PYTHON'
import json, pathlib, statistics, sys
work, rounds, pairs = pathlib.Path(sys.argv[1]), int(sys.argv[2]), sys.argv[3:]
missed = 0
print()
print("| program | vorn (ms) | vornkit (ms) | ratio | at most | vorn instr. | vornkit instr. | |")
print("|---|---:|---:|---:|---:|---:|---:|---|")
for pair in pairs:
    name, _, kit, limit = pair.split("|")
    times = {"vorn": [], "vornkit": []}
    for r in range(1, rounds + 1):
        for result in json.loads((work / f"{name}.{r}.json").read_text())["results"]:
            times[result["command"]] += result["times"]
    vorn, vornkit = statistics.median(times["vorn"]), statistics.median(times["vornkit"])
    ratio = vornkit / vorn
    counts = []
    for which in ("vorn", "kit"):
        f = work / f"{name}.{which}.count"
        counts.append(f"{int(f.read_text()):,}" if f.exists() and f.read_text().strip() else "")
    ok = ratio <= float(limit)
    missed += not ok
    what = "check" if " check " in kit else "run"
    print(f"| {name} ({what}) | {vorn*1000:.2f} | {vornkit*1000:.2f} | {ratio:.3f} | {limit} "
          f"| {counts[0]} | {counts[1]} | {'holds' if ok else 'MISSED'} |")
print()
print("every target holds" if not missed else f"{missed} target(s) missed")
sys.exit(1 if missed else 0)
PYTHON
