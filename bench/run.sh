#!/usr/bin/env bash
# Benchmark suite: runs every program in bench/programs (and the generated
# straight-line script) in vorn, Lua 5.4, LuaJIT's interpreter (luajit -joff)
# and Python 3, checks their output, then times them all in one hyperfine run
# per program and prints the wall-clock ratios vorn/peer beside the
# instruction counts. A Lua peer that says "-- Lua 5.4 only: WHY" in a line of
# its own needs what LuaJIT lacks, and is run in Lua 5.4 alone.
#
# Usage: bench/run.sh [options] [PROGRAM...]
#   PROGRAM...        run only these programs (default: all)
#   --quick           three rounds, no warm-up
#   --rounds N        rounds per program (default 10): in every round each
#                     command runs in turn, starting with a different one each
#                     time, so the load of a busy machine reaches all alike
#   --runs N          timed runs per command and round (default 1; ten times
#                     as many for the start-up of the empty script)
#   --warmup N        untimed runs per command before the first round
#                     (default 1)
#   --callgrind       also count the instructions of vorn and of the peers
#                     Lua 5.4 and Python (unless --no-peers) with callgrind
#   --jobs N          callgrind runs at a time (default 4): counts do not
#                     depend on the machine's load, so they may share it
#   --no-time         skip the timing (checks, memory, callgrind only)
#   --no-peers        time vorn alone
#   --timeout SEC     limit for each checking run (default 120)
#   --megabytes N     size of the straight-line script (default 20)
#   --build-dir DIR   where vorn is built (default: build-bench at the
#                     repository root, which git ignores)
#   --work-dir DIR    generated scripts and results (default: DIR/bench-work
#                     inside the build directory)
set -u -o pipefail

BENCH_DIR=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
REPO_DIR=$(cd "$BENCH_DIR/.." && pwd)
ALL_PROGRAMS=(loop fib float_series float_condition number_array queens
  vector_stencil word_count concat concat_million floats deep straight bigbody
  empty fib_groups long_body block_calls)

rounds=10
runs=1
warmup=1
callgrind=0
callgrind_jobs=4
timing=1
peers=1
check_timeout=120
megabytes=20
build_dir="$REPO_DIR/build-bench"
work_dir=""
programs=()

die() {
  echo "run.sh: $*" >&2
  exit 2
}

while (($#)); do
  case "$1" in
    --quick) rounds=3 runs=1 warmup=0 ;;
    --rounds) rounds=${2:?}; shift ;;
    --runs) runs=${2:?}; shift ;;
    --warmup) warmup=${2:?}; shift ;;
    --callgrind) callgrind=1 ;;
    --jobs) callgrind_jobs=${2:?}; shift ;;
    --no-time) timing=0 ;;
    --no-peers) peers=0 ;;
    --timeout) check_timeout=${2:?}; shift ;;
    --megabytes) megabytes=${2:?}; shift ;;
    --build-dir) build_dir=${2:?}; shift ;;
    --work-dir) work_dir=${2:?}; shift ;;
    -h | --help) sed -n '2,/^set /p' "${BASH_SOURCE[0]}" | sed '$d; s/^# \{0,1\}//'; exit 0 ;;
    -*) die "unknown option $1 (see --help)" ;;
    *) programs+=("$1") ;;
  esac
  shift
done
((${#programs[@]})) || programs=("${ALL_PROGRAMS[@]}")
for program in "${programs[@]}"; do
  [[ " ${ALL_PROGRAMS[*]} " == *" $program "* ]] || die "no program named $program"
done
build_dir=$(mkdir -p "$build_dir" && cd "$build_dir" && pwd)
work_dir=${work_dir:-$build_dir/bench-work}
mkdir -p "$work_dir"
work_dir=$(cd "$work_dir" && pwd)

# --- Tools -------------------------------------------------------------------

apt_install() {
  ((EUID == 0)) || die "missing packages: $* (install them, or run as root)"
  echo "== installing $*"
  DEBIAN_FRONTEND=noninteractive apt-get install -y "$@" >/dev/null && return
  # A fresh machine may not know the packages yet.
  if ! apt-get update >/dev/null || ! DEBIAN_FRONTEND=noninteractive apt-get install -y "$@" >/dev/null; then
    die "could not install $*"
  fi
}

ensure_tools() {
  local missing=()
  command -v lua5.4 >/dev/null || missing+=(lua5.4)
  command -v luajit >/dev/null || missing+=(luajit)
  command -v hyperfine >/dev/null || missing+=(hyperfine)
  [[ -x /usr/bin/time ]] || missing+=(time)
  command -v cmake >/dev/null || missing+=(cmake)
  command -v ninja >/dev/null || missing+=(ninja-build)
  command -v python3 >/dev/null || missing+=(python3)
  ((callgrind)) && ! command -v valgrind >/dev/null && missing+=(valgrind)
  ((${#missing[@]} == 0)) || apt_install "${missing[@]}"
}

ensure_tools
LUA=$(command -v lua5.4)
LUAJIT=$(command -v luajit)
# The real interpreter, not a version manager's wrapper script, whose own
# start-up would be timed along with Python's.
PYTHON=$(python3 -c 'import sys; print(sys.executable)')

# --- Build -------------------------------------------------------------------

echo "== building vorn (Release) in $build_dir"
if ! cmake -S "$REPO_DIR" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release >"$work_dir/cmake.log" 2>&1 ||
  ! cmake --build "$build_dir" -j2 --target vorn >>"$work_dir/cmake.log" 2>&1; then
  tail -30 "$work_dir/cmake.log"
  die "build failed (log: $work_dir/cmake.log)"
fi
VORN="$build_dir/vorn"
# Others may commit while the suite runs: name the sources as they were built.
revision=$(git -C "$REPO_DIR" rev-parse --short HEAD 2>/dev/null || echo unknown)
[[ -z $(git -C "$REPO_DIR" status --porcelain src CMakeLists.txt 2>/dev/null) ]] ||
  revision+=" with uncommitted changes"

if [[ " ${programs[*]} " == *" straight "* ]]; then
  echo "== generating the straight-line script ($megabytes MB)"
  "$PYTHON" "$BENCH_DIR/gen_straight.py" --out-dir "$work_dir/straight" --megabytes "$megabytes" ||
    die "gen_straight.py failed"
fi

# --- Where each program lives ------------------------------------------------

# The script of PROGRAM for LANGUAGE (vorn, lua, luajit, python); LuaJIT
# runs the Lua peer.
script_of() {
  local program=$1 language=$2 ext
  case "$language" in vorn) ext=vorn ;; lua | luajit) ext=lua ;; python) ext=py ;; esac
  if [[ $program == straight ]]; then
    echo "$work_dir/straight/straight.$ext"
  else
    echo "$BENCH_DIR/programs/$program.$ext"
  fi
}

expected_of() {
  if [[ $1 == straight ]]; then
    echo "$work_dir/straight/straight.out"
  else
    echo "$BENCH_DIR/expected/$1.out"
  fi
}

# Why the Lua peer of PROGRAM needs Lua 5.4, as the peer says it, or nothing
# when LuaJIT runs it too.
lua54_only() {
  sed -n '/^-- Lua 5\.4 only: /{s///p;q}' "$(script_of "$1" lua)"
}

# The command line of LANGUAGE running PROGRAM, or nothing when that pair is
# not timed. LuaJIT runs with its compiler off, as an interpreter beside the
# others. Compiling the 20 MB straight-line module takes CPython about 26 s
# and 2 GB, so straight is also compared with `wc -w` reading the same file.
# A "reference" command gives a floor where one helps: `wc -w` for straight,
# and for empty `true`, the cost of starting any process on this machine.
command_of() {
  local program=$1 language=$2
  case "$language" in
    vorn) echo "$VORN $(script_of "$program" vorn)" ;;
    lua) echo "$LUA $(script_of "$program" lua)" ;;
    luajit) [[ -n $(lua54_only "$program") ]] || echo "$LUAJIT -joff $(script_of "$program" lua)" ;;
    python) [[ $program == straight ]] || echo "$PYTHON $(script_of "$program" python)" ;;
    reference)
      case "$program" in
        straight) echo "$(command -v wc) -w $(script_of "$program" vorn)" ;;
        empty) command -v true ;;
      esac
      ;;
  esac
}

# --- Checks ------------------------------------------------------------------

# Results go to $work_dir/results.tsv: program, key, value.
results="$work_dir/results.tsv"
: >"$results"
record() { printf '%s\t%s\t%s\n' "$1" "$2" "$3" >>"$results"; }

failures=0

# Runs LANGUAGE on PROGRAM once under a time limit, with peak memory, and
# compares its standard output byte for byte with the expected output. vorn
# writes every line feed as a carriage return and a line feed, so its
# expectation gets those.
check_one() {
  local program=$1 language=$2 cmd expected actual status rc
  cmd=$(command_of "$program" "$language")
  [[ -n $cmd ]] || return 0
  expected="$work_dir/check/$program.$language.expected"
  actual="$work_dir/check/$program.$language.out"
  if [[ $language == vorn ]]; then
    sed 's/$/\r/' "$(expected_of "$program")" >"$expected"
  else
    cp "$(expected_of "$program")" "$expected"
  fi
  # shellcheck disable=SC2086 # the command is split into its words on purpose
  timeout "$check_timeout" /usr/bin/time -f %M -o "$work_dir/check/$program.$language.rss" \
    $cmd >"$actual" 2>"$work_dir/check/$program.$language.err"
  rc=$?
  if ((rc == 124)); then
    status="timeout (>${check_timeout}s)"
  elif ((rc > 128)); then
    status="crashed (signal $((rc - 128)))"
  elif ((rc != 0)); then
    status="exit status $rc"
  elif ! cmp -s "$expected" "$actual"; then
    status="wrong output"
  else
    status=ok
    record "$program" "rss_kb.$language" "$(tail -1 "$work_dir/check/$program.$language.rss")"
  fi
  record "$program" "check.$language" "$status"
  if [[ $status != ok ]]; then
    [[ $language == vorn ]] && failures=$((failures + 1))
    echo "   $language: $status"
    if [[ $status == "wrong output" ]]; then
      diff <(head -c 2000 "$expected" | cat -A) <(head -c 2000 "$actual" | cat -A) | head -10 | sed 's/^/     /'
    fi
    head -c 500 "$work_dir/check/$program.$language.err" | sed 's/^/     /'
  fi
}

mkdir -p "$work_dir/check"
echo "== checking output"
for program in "${programs[@]}"; do
  echo " - $program"
  record "$program" script_bytes "$(stat -c %s "$(script_of "$program" vorn)")"
  reason=$(lua54_only "$program")
  [[ -z $reason ]] || record "$program" lua54_only "$reason"
  for language in vorn lua luajit python; do
    ((peers)) || [[ $language == vorn ]] || continue
    check_one "$program" "$language"
  done
done

passed() { grep -qP "^$1\tcheck\.$2\tok$" "$results"; }

# --- Timing ------------------------------------------------------------------

mkdir -p "$work_dir/hyperfine"
rm -f "$work_dir"/hyperfine/*.json "$work_dir"/hyperfine/*.log
load_before=$(cut -d' ' -f1-3 /proc/loadavg)
if ((timing)); then
  for program in "${programs[@]}"; do
    names=() commands=()
    for language in vorn lua luajit python reference; do
      ((peers)) || [[ $language == vorn ]] || continue
      cmd=$(command_of "$program" "$language")
      [[ -n $cmd ]] || continue
      [[ $language == reference ]] || passed "$program" "$language" || continue
      names+=("$language") commands+=("$cmd")
    done
    ((${#commands[@]})) || continue
    program_runs=$runs
    # Start-up is over in a few milliseconds; more runs tame the noise.
    [[ $program == empty ]] && program_runs=$((runs * 10))
    echo "== timing $program ($rounds rounds)"
    for ((round = 1; round <= rounds; round++)); do
      args=()
      for ((k = 0; k < ${#commands[@]}; k++)); do
        turn=$(((k + round - 1) % ${#commands[@]}))
        args+=(--command-name "${names[turn]}" "${commands[turn]}")
      done
      round_warmup=0
      ((round == 1)) && round_warmup=$warmup
      # Its warnings about outliers go to the log; the medians absorb them.
      hyperfine -N --style basic --warmup "$round_warmup" --runs "$program_runs" \
        --export-json "$work_dir/hyperfine/$program.$round.json" "${args[@]}" \
        >"$work_dir/hyperfine/$program.$round.log" 2>&1 ||
        echo "   hyperfine failed on $program (log: $work_dir/hyperfine/$program.$round.log)"
    done
  done
fi
load_after=$(cut -d' ' -f1-3 /proc/loadavg)

# --- Instruction counts ------------------------------------------------------

# Counts LANGUAGE running PROGRAM into callgrind/PROGRAM.LANGUAGE.callgrind,
# which is left out when the run fails.
count_instructions() {
  local program=$1 language=$2 out log
  out="$work_dir/callgrind/$program.$language.callgrind"
  log="$work_dir/callgrind/$program.$language.log"
  # shellcheck disable=SC2046 # the command is split into its words on purpose
  valgrind --tool=callgrind --callgrind-out-file="$out.part" \
    $(command_of "$program" "$language") >/dev/null 2>"$log" ||
    { echo "   callgrind failed on $program ($language) (log: $log)"; return; }
  mv "$out.part" "$out"
}

if ((callgrind)); then
  mkdir -p "$work_dir/callgrind"
  rm -f "$work_dir"/callgrind/*.callgrind "$work_dir"/callgrind/*.part
  counted=()
  echo "== callgrind ($callgrind_jobs at a time)"
  for program in "${programs[@]}"; do
    for language in vorn lua python; do
      ((peers)) || [[ $language == vorn ]] || continue
      passed "$program" "$language" || continue
      while (($(jobs -rp | wc -l) >= callgrind_jobs)); do wait -n; done
      echo " - $program ($language)"
      count_instructions "$program" "$language" &
      counted+=("$program.$language")
    done
  done
  wait
  for run in "${counted[@]}"; do
    out="$work_dir/callgrind/$run.callgrind"
    [[ -f $out ]] || continue
    record "${run%.*}" "instructions.${run##*.}" "$(awk '/^(summary|totals):/ {print $2; exit}' "$out")"
  done
fi

# --- Report ------------------------------------------------------------------

"$PYTHON" "$BENCH_DIR/report.py" --work-dir "$work_dir" --revision "$revision" --lua "$LUA" \
  --luajit "$LUAJIT" --python "$PYTHON" --load "$load_before" "$load_after" \
  --programs "${programs[@]}" | tee "$work_dir/report.md"

if ((failures)); then
  echo "run.sh: vorn failed the check on $failures program(s)" >&2
  exit 1
fi
