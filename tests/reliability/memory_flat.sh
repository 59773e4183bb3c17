#!/usr/bin/env bash
# Memory is proportionate to what a script keeps, and a long-running loop
# keeps its memory flat: the same loop run for 2 million and for 20 million
# passes peaks at about the same resident size. Anything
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

# Values left on the stack cost little more than their own size: a 10 MB
# script of 5 million one-letter words (every one of them still on the
# stack at the end) peaks under 48 bytes a word, its text included. Holding
# each with the bookkeeping of the code around it would take half as much
# again.
WORDS=5000000
awk -v n=$WORDS 'BEGIN { for (i = 0; i < n; ++i) printf "%c ", 97 + i % 26 }' >"$WORK/words.vorn"
timeout -k 5 $LIMIT "$TIME" -f %M -o "$WORK/peak" "$VORN" "$WORK/words.vorn" >/dev/null 2>"$WORK/err"
status=$?
words_kb=$(tail -n 1 "$WORK/peak")
if [[ $status -ne 0 || -s $WORK/err ]]; then
  fail "$WORDS words left on the stack: $(describe_end $status), expected status 0"
elif [[ $words_kb -gt $((WORDS * 48 / 1024)) ]]; then
  fail "$WORDS words left on the stack peak at $words_kb KB, over 48 bytes a word"
else
  pass "$WORDS words left on the stack peak at $words_kb KB"
fi
rm -f "$WORK/words.vorn"

short=$(peak_kb 2000000) || finish
long=$(peak_kb 20000000) || finish
echo "peak resident size: $short KB after 2M passes, $long KB after 20M passes"
if [[ $long -gt $((short + short / 10 + SLACK_KB)) ]]; then
  fail "memory grows with the number of passes"
else
  pass "memory stays flat"
fi
finish
