#!/usr/bin/env bash
# Extreme inputs run to an orderly end: no crash, no signal, nothing on
# standard error, the exact output and status where the script decides them.
# Inputs are made in a temporary directory and removed afterwards.
#
# Usage: input_extremes.sh VORN CASE [RANDOM_BYTES_TOOL]
#   long_token     a 100 MB word
#   long_string    a 100 MB string literal, closed and unclosed
#   nested_braces  ten million nested blocks, run in a chain and nested
#   open_braces    ten million open braces, never closed
#   close_braces   ten million close braces (one word)
#   random_bytes   1 MB of random bytes, as they come and without the bytes
#                  that end a script early (needs RANDOM_BYTES_TOOL)
#   piled_values   800,000 literals left on the stack, then words that run
#                  code beneath them: compiling stays linear in the text
#   huge_script    a 1 GiB script of words; only with VORN_SLOW_TESTS=1
# shellcheck source=lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

CASE=${1:?usage: $0 VORN CASE [RANDOM_BYTES_TOOL]}
RANDOM_BYTES=${2:-}

HUNDRED_MB=100000000
TEN_MILLION=10000000
# Generous bounds that only a hang or a runaway cost reaches.
LIMIT=120
SLOW_LIMIT=1800

case_long_token() {
  local script=$WORK/token.vorn
  { printf 't 42'; repeat_byte x $((HUNDRED_MB - 2)); printf ' = t $ println t $ int'; } >"$script"
  check_run "100 MB word" $LIMIT 42 <(printf '42'; repeat_byte x $((HUNDRED_MB - 2)); printf '\r\n') -- "$script"
}

case_long_string() {
  local script=$WORK/string.vorn
  # Closed, with escapes at both ends so that the whole literal is decoded.
  { printf '"\\n'; repeat_byte b $HUNDRED_MB; printf '\\"" println 3'; } >"$script"
  check_run "100 MB string literal" $LIMIT 3 <(printf '\r\n'; repeat_byte b $HUNDRED_MB; printf '"\r\n') -- "$script"
  # Unclosed: it takes the rest of the script; its leading number is the status.
  { printf '"9'; repeat_byte b $HUNDRED_MB; } >"$script"
  check_run "100 MB unclosed string literal" $LIMIT 9 /dev/null -- "$script"
}

# Ten million nested blocks. Left on top, the outermost block is run by the
# exit status conversion; each block's result is the block inside it, which
# the conversion runs in turn, one after the other and not nested, down to
# the empty innermost block: no output, status 0. Run by "!" inside each
# other, they nest, and the run stops at the nesting bound with StackError.
case_nested_braces() {
  local script=$WORK/nested.vorn
  { repeat_byte '{' $TEN_MILLION; repeat_byte '}' $TEN_MILLION; } >"$script"
  check_run "ten million nested blocks, each the result of the one around it" $LIMIT 0 /dev/null -- "$script"
  { repeat_byte '{' $TEN_MILLION; yes '}!' | head -n $TEN_MILLION | tr -d '\n'; } >"$script"
  check_run "ten million nested blocks, each run by \"!\"" $LIMIT 0 <(printf 'StackError: nesting too deep\r\n') -- "$script"
  # Left under a number, the block is only read, never run.
  { repeat_byte '{' $TEN_MILLION; repeat_byte '}' $TEN_MILLION; printf ' 5'; } >"$script"
  check_run "ten million nested blocks, not run" $LIMIT 5 /dev/null -- "$script"
}

# Never closed, every block takes the rest of the text: again a chain of
# blocks that the exit status conversion runs one after the other.
case_open_braces() {
  local script=$WORK/open.vorn
  repeat_byte '{' $TEN_MILLION >"$script"
  check_run "ten million open braces" $LIMIT 0 /dev/null -- "$script"
}

case_close_braces() {
  local script=$WORK/close.vorn
  { repeat_byte '}' $TEN_MILLION; printf ' 6'; } >"$script"
  check_run "ten million close braces" $LIMIT 6 /dev/null -- "$script"
}

# Runs SCRIPT and accepts any output and status, but no signal, no timeout
# and nothing on standard error.
check_survives() {
  local name=$1 script=$2 err=$WORK/err status
  timeout -k 5 $LIMIT "$VORN" "$script" >/dev/null 2>"$err" </dev/null
  status=$?
  if [[ $status -eq $TIMED_OUT || $status -gt 128 ]]; then
    fail "$name: $(describe_end $status)"
  elif [[ -s $err ]]; then
    fail "$name: wrote to standard error:"
    head -c 500 "$err"
  else
    pass "$name ($(describe_end $status))"
  fi
}

case_random_bytes() {
  [[ -x $RANDOM_BYTES ]] || {
    echo "random_bytes needs the random bytes tool as third argument" >&2
    exit 2
  }
  local seed script=$WORK/random.bin
  for seed in 1 2 3 4 5 6 7 8; do
    "$RANDOM_BYTES" $seed 1048576 >"$script"
    check_survives "1 MB of random bytes, seed $seed" "$script"
    "$RANDOM_BYTES" $seed 1048576 --text >"$script"
    check_survives "1 MB of random bytes without 0 and 26, seed $seed" "$script"
  done
}

# Literals pile up on the stack, and a word that runs code needs them all on
# it first; with x { 1 } print repeated, every statement adds one more to
# what lies beneath. Put on the stack one by one from the bottom, each time
# from where the last one went, both compile in time linear in the text (a
# scan of the whole pile per word took minutes here).
case_piled_values() {
  local script=$WORK/piled.vorn
  { yes 'v' | head -n 800000 | tr '\n' ' '; printf '{ 1 } ! println 7'; } >"$script"
  check_run "800,000 literals, then a block run beneath them" $LIMIT 7 <(printf '1\r\n') -- "$script"
  { yes 'x { 1 } print' | head -n 400000 | tr '\n' ' '; printf ' 9'; } >"$script"
  check_run "400,000 statements that each leave a value and run a block" $LIMIT 9 \
    <(yes 1 | head -n 400000 | tr -d '\n') -- "$script"
}

case_huge_script() {
  if [[ ${VORN_SLOW_TESTS:-0} != 1 ]]; then
    echo "skipped: set VORN_SLOW_TESTS=1 to run the 1 GiB script"
    exit $SKIP
  fi
  local script=$WORK/huge.vorn
  # 2^26 lines of 16 bytes: exactly 1 GiB, then the status.
  { yes 'x 1 = x $ 2 * ;' | head -c 1073741824; printf '8'; } >"$script"
  local started=$SECONDS
  check_run "1 GiB script of words" $SLOW_LIMIT 8 /dev/null -- "$script"
  echo "took $((SECONDS - started)) s"
}

case $CASE in
long_token | long_string | nested_braces | open_braces | close_braces | random_bytes | piled_values | huge_script)
  "case_$CASE"
  ;;
*)
  echo "unknown case: $CASE" >&2
  exit 2
  ;;
esac
finish
