#!/usr/bin/env bash
# Running out of memory is an orderly end: under a 1 GiB address space limit,
# scripts that grow without bound write "MemoryError: out of memory" once,
# every run stops, and vorn ends with the script's usual exit status (that of
# the value on top of the stack when it stopped), never by abort or signal.
#
# Usage: memory_limit.sh VORN
# shellcheck source=lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

if vorn_is_sanitized; then
  echo "skipped: a sanitizer build cannot run under an address space limit"
  exit $SKIP
fi

LIMIT_KB=1048576
SECONDS_EACH=120
MESSAGE='MemoryError: out of memory'

# Writes a wrapper that runs vorn under an address space limit of KB
# kilobytes; the checks themselves run without it.
limited_vorn() {
  local wrapper=$WORK/vorn-under-$1k
  printf '#!/bin/sh\nulimit -v %d || exit 2\nexec "%s" "$@"\n' "$1" "$UNLIMITED_VORN" >"$wrapper"
  chmod +x "$wrapper"
  echo "$wrapper"
}
UNLIMITED_VORN=$VORN
VORN=$(limited_vorn $LIMIT_KB)

# name | status | script. "=" leaves the value it stored, so each script
# clears the stack and pushes its status before it starts to grow; that
# value is on top when the runtime stops.
CASES=(
  'a string doubling itself|7|s a = ; 7 { s s $ s $ . = } { 1 } while "not reached" println'
  'a string doubling itself, cleared each pass|0|s a = ; { s s $ s $ . = ; } { 1 } while'
  'a variable table without end|5|i 0 = ; 5 { i $ i $ = ; i i $ 1 + = ; } { 1 } while'
  'a string doubling inside a nested run|4|s a = ; 4 { { s s $ s $ . = } ! } { 1 } while'
  'a string converted to numbers each pass|2|s 1 = ; 2 { s s $ s $ . = s $ int ; s $ float ; } { 1 } while'
)

expect_lines "$WORK/expected" "$MESSAGE"
for entry in "${CASES[@]}"; do
  IFS='|' read -r name status script <<<"$entry"
  printf '%s' "$script" >"$WORK/script.vorn"
  check_run "$name" $SECONDS_EACH "$status" "$WORK/expected" -- "$WORK/script.vorn"
done

# The output written before memory ran out stays, and the message follows it
# once: the string is printed every pass until it can grow no more.
name="a doubling string printed every pass"
printf '%s' 's a = ; 3 { s s $ s $ . = s $ print } { 1 } while' >"$WORK/script.vorn"
timeout -k 5 $SECONDS_EACH "$VORN" "$WORK/script.vorn" >"$WORK/out" 2>"$WORK/err" </dev/null
status=$?
count=$(grep -c "$MESSAGE" "$WORK/out")
if [[ $status -ne 3 ]]; then
  fail "$name: $(describe_end $status), expected status 3"
elif [[ $count -ne 1 ]] || ! tail -c 28 "$WORK/out" | cmp -s - "$WORK/expected"; then
  fail "$name: expected the message once at the end; found it $count time(s), output ends with:"
  tail -c 40 "$WORK/out" | od -c
elif [[ -s $WORK/err ]]; then
  fail "$name: wrote to standard error"
else
  pass "$name"
fi

# Recursion without end under a limited address space: the native stack that
# can be had is smaller, and the run stops at whichever bound comes first,
# the nesting bound or memory. Either way it is one message and the usual
# status ("if" pushes nothing, so the 9 stays on top), never a signal.
printf '%s' 'f { f $ ! } = ; 9 { f $ ! } 1 if' >"$WORK/script.vorn"
for limit in $LIMIT_KB 131072; do
  name="recursion without end under a $((limit / 1024)) MiB limit"
  timeout -k 5 $SECONDS_EACH "$(limited_vorn "$limit")" "$WORK/script.vorn" >"$WORK/out" 2>"$WORK/err" </dev/null
  status=$?
  if [[ $status -ne 9 ]]; then
    fail "$name: $(describe_end $status), expected status 9"
  elif ! cmp -s "$WORK/out" <(printf 'StackError: nesting too deep\r\n') &&
    ! cmp -s "$WORK/out" "$WORK/expected"; then
    fail "$name: expected one StackError or MemoryError line, got:"
    head -c 200 "$WORK/out" | od -c | head -5
  elif [[ -s $WORK/err ]]; then
    fail "$name: wrote to standard error"
  else
    pass "$name"
  fi
done

# A script larger than the memory vorn may use cannot be read. That ends the
# same way, before any of it runs: the message, nothing on standard error, no
# signal. (The status of a script that never ran is not checked here.)
{ printf '"ran" println '; repeat_byte ' ' 200000000; printf '5'; } >"$WORK/large.vorn"
small=$(limited_vorn 131072)
for source in file pipe; do
  name="a 200 MB script under a 128 MiB limit, read from a $source"
  if [[ $source == file ]]; then
    timeout -k 5 $SECONDS_EACH "$small" "$WORK/large.vorn" >"$WORK/out" 2>"$WORK/err" </dev/null
    status=$?
  else
    cat "$WORK/large.vorn" | timeout -k 5 $SECONDS_EACH "$small" >"$WORK/out" 2>"$WORK/err"
    status=${PIPESTATUS[1]}
  fi
  if [[ $status -eq $TIMED_OUT || $status -gt 128 ]]; then
    fail "$name: $(describe_end $status)"
  elif ! cmp -s "$WORK/out" "$WORK/expected"; then
    fail "$name: output is not the message alone:"
    head -c 200 "$WORK/out" | od -c | head -5
  elif [[ -s $WORK/err ]]; then
    fail "$name: wrote to standard error:"
    head -c 500 "$WORK/err"
  else
    pass "$name ($(describe_end $status))"
  fi
done

# A byte 26 ends the script: what follows it is never needed, so a short
# script followed by 300 MB runs under a limit far below that size.
name="a short script before a byte 26 and a 300 MB tail"
printf '"ok" println 3\032' >"$WORK/tail.vorn"
truncate -s 300M "$WORK/tail.vorn"
SMALL_VORN=$(limited_vorn 250000)
printf 'ok\r\n' >"$WORK/expected_ok"
VORN=$SMALL_VORN check_run "$name" $SECONDS_EACH 3 "$WORK/expected_ok" -- "$WORK/tail.vorn"
rm -f "$WORK/tail.vorn"

finish
