# shellcheck shell=bash
# Shared helpers of the reliability checks; sourced, not run.
#
# Every check runs the built vorn (its path is the first argument) on inputs
# made in a fresh temporary directory, each run bounded by `timeout`, and
# fails on anything but the exact output and exit status expected, on any
# byte written to standard error, and on an end by a signal.

set -u -o pipefail

# shellcheck disable=SC2034 # used by the checks that source this file
SKIP=77 # ctest SKIP_RETURN_CODE
TIMED_OUT=124

VORN=${1:?usage: $0 VORN_EXECUTABLE [CASE]}
shift
[[ -x $VORN ]] || {
  echo "not an executable: $VORN" >&2
  exit 2
}

WORK=$(mktemp -d "${TMPDIR:-/tmp}/vorn-reliability.XXXXXX")
trap 'rm -rf "$WORK"' EXIT

failures=0

fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

pass() {
  echo "ok: $*"
}

# Ends the check with the verdict of all cases run.
finish() {
  if [[ $failures -gt 0 ]]; then
    echo "$failures case(s) failed"
    exit 1
  fi
  exit 0
}

# True when vorn was built with a sanitizer: such builds reserve terabytes of
# address space (no run under `ulimit -v`) and keep freed memory in
# quarantine (no meaningful peak memory).
# (grep reads all its input: with -q it could stop early, and under pipefail
# the writer's broken pipe would turn a match into a failure.)
vorn_is_sanitized() {
  [[ ${VORN_SANITIZED:-0} == 1 ]] && return 0
  if command -v nm >/dev/null &&
    nm "$VORN" 2>/dev/null | grep -E ' (__asan_init|__tsan_init|__msan_init)$' >/dev/null; then
    return 0
  fi
  command -v ldd >/dev/null && ldd "$VORN" 2>/dev/null | grep -E 'lib(asan|tsan|msan)' >/dev/null
}

# Describes how a run ended: "status N", "killed by signal N" or "timed out".
describe_end() {
  local status=$1
  if [[ $status -eq $TIMED_OUT ]]; then
    echo "timed out"
  elif [[ $status -gt 128 ]]; then
    echo "killed by signal $((status - 128))"
  else
    echo "status $status"
  fi
}

# Under Wine (VORN_UNDER_WINE=1), true for a run that ended with status 1
# and wrote nothing at all where another status is expected: Wine now and
# then ends a process it is still starting that way, and check_run starts
# such a run again, up to twice. A fault of vorn of that shape still fails,
# since every start shows it.
wine_start_failed() {
  local status=$1 expected_status=$2 out=$3 err=$4
  [[ ${VORN_UNDER_WINE:-0} == 1 && $status -eq 1 && $expected_status -ne 1 && ! -s $out && ! -s $err ]]
}

# check_run NAME SECONDS EXPECTED_STATUS EXPECTED_OUTPUT_FILE -- ARGS...
# Runs vorn with ARGS (stdin from /dev/null unless ARGS redirect it through
# the INPUT variable), then compares status, output and standard error.
check_run() {
  local name=$1 seconds=$2 expected_status=$3 expected_output=$4
  shift 5
  local out=$WORK/out err=$WORK/err status starts=0
  while :; do
    timeout -k 5 "$seconds" "$VORN" "$@" <"${INPUT:-/dev/null}" >"$out" 2>"$err"
    status=$?
    starts=$((starts + 1))
    if [[ $starts -gt 2 ]] || ! wine_start_failed "$status" "$expected_status" "$out" "$err"; then
      break
    fi
    echo "note: $name: status 1 with no output under Wine; started again"
  done
  local ok=1
  if [[ $status -ne $expected_status ]]; then
    fail "$name: $(describe_end "$status"), expected status $expected_status"
    ok=0
  fi
  if ! cmp -s "$out" "$expected_output"; then
    fail "$name: output differs from the expected one; it has $(wc -c <"$out") bytes, starting:"
    head -c 200 "$out" | od -c | head -5
    ok=0
  fi
  if [[ -s $err ]]; then
    fail "$name: wrote to standard error:"
    head -c 500 "$err"
    ok=0
  fi
  [[ $ok -eq 1 ]] && pass "$name"
}

# Writes vorn's CR LF output form of the given text lines to a file.
expect_lines() {
  local file=$1
  shift
  : >"$file"
  local line
  for line in "$@"; do
    printf '%s\r\n' "$line" >>"$file"
  done
}

# Writes COUNT copies of the byte BYTE (a single character) to standard output.
repeat_byte() {
  head -c "$2" /dev/zero | tr '\0' "$1"
}
