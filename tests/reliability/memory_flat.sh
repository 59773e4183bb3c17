#!/usr/bin/env bash
# A long-running loop keeps its memory flat: the same loop run for 2 million
# and for 20 million passes peaks at about the same resident size. Anything
# kept per pass (a value, a table entry, a compiled program, an output
# buffer) would grow the longer run by tens of megabytes.
#
# Usage: memory_flat.sh VORN
# shellcheck source=lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

if vorn_is_sanitized; then
  echo "skipped: a sanitizer build keeps freed memory in quarantine"
  exit $SKIP
fi
TIME=/usr/bin/time
if [[ ! -x $TIME ]]; then
  echo "skipped: $TIME (GNU time) is not installed"
  exit $SKIP
fi

LIMIT=300
# Slack for allocator noise; a leak of a single byte per pass exceeds it.
SLACK_KB=2048

# Every pass converts numbers, builds and compares strings, runs nested
# blocks through "!", "if" and "?", and writes a line.
loop_script() {
  printf '%s' 'i 0 = ; s "" = ; f 0.5 float = ;
{ i i $ 1 + = ;
  s "n" i $ . = ; t s $ "!" . = ; t $ s $ == ;
  f f $ 1.5 * = ; f $ int ; f $ string ;
  { i $ 2 * } ! ; { "x" } i $ 2 < if ; "a" "b" i $ 1 > ? ;
  u i $ float 0.25 * string = ;
  i $ print " " print
} { i $ '"$1"' < } while
"" println i $ '"$1"' - 9 +'
}

peak_kb() {
  local passes=$1 script=$WORK/loop$1.vorn
  loop_script "$passes" >"$script"
  timeout -k 5 $LIMIT "$TIME" -f %M -o "$WORK/peak" "$VORN" "$script" >/dev/null 2>"$WORK/err"
  local status=$?
  if [[ $status -ne 9 || -s $WORK/err ]]; then
    fail "loop of $passes passes: $(describe_end $status), expected status 9 and no standard error"
    head -c 500 "$WORK/err"
    return 1
  fi
  tail -n 1 "$WORK/peak"
}

short=$(peak_kb 2000000) || finish
long=$(peak_kb 20000000) || finish
echo "peak resident size: $short KB after 2M passes, $long KB after 20M passes"
if [[ $long -gt $((short + short / 10 + SLACK_KB)) ]]; then
  fail "memory grows with the number of passes"
else
  pass "memory stays flat"
fi
finish
