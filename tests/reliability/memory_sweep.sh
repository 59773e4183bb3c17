#!/usr/bin/env bash
# Every address-space limit ends in order. From the smallest limit under
# which vorn starts at all up to hundreds of megabytes, in small steps, deep
# nests of every kind of nested run and scripts whose data grows without end
# each end in one of two ways: they run to their end, or they write what they
# wrote before and then exactly one "MemoryError: out of memory" or
# "StackError: nesting too deep" line, nothing on standard error, with the
# status the value on top of the stack gives, never by a signal. The runs
# also cover the limits at which the native stack for deep nesting takes
# half the address space, a quarter, and so on, and a few limits of
# gigabytes for nests a million levels deep.
#
# Where memory runs out decides what is left to end with: state made on
# first use (a thread's first freed text, the output buffer at the first
# write) was once made only when nothing could be had any more, and the run
# aborted, or its message was lost. A sweep finds such places wherever they
# are, as long as the steps are small.
#
# Usage: memory_sweep.sh VORN
# Environment: VORN_SWEEP_JOBS runs at once (2).
# shellcheck source=lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

if vorn_is_sanitized; then
  echo "skipped: a sanitizer build cannot run under an address space limit"
  exit $SKIP
fi

JOBS=${VORN_SWEEP_JOBS:-2}
# Deep enough that every nest needs tens of megabytes, and its text longer
# than 64 KiB: shorter blocks are compiled whole at every level they run.
LEVELS=40000
SECONDS_EACH=60
MEMORY_LINE=$'MemoryError: out of memory\r\n'
NESTING_LINE=$'StackError: nesting too deep\r\n'

# repeat_text TEXT COUNT: TEXT COUNT times over (TEXT has no line feed).
repeat_text() {
  yes "$1" | head -n "$2" | tr -d '\n'
}

# A nest of LEVELS runs of one kind inside a block that "if" runs, so that
# the value beneath it, 7, is the status whether the nest ends or stops. The
# innermost level and the code after the nest write a line each.
nest() {
  local name=$1 open=$2 close=$3
  {
    printf '0 println 7 { '
    repeat_text "$open" $LEVELS
    printf ' 1 println '
    repeat_text "$close" $LEVELS
    printf ' 2 println } 1 if'
  } >"$WORK/$name.vorn"
  printf '0\r\n1\r\n2\r\n' >"$WORK/$name.full"
  echo 7 >"$WORK/$name.status"
}

nest run '{' '}!'
nest if '{ ' '} 1 if '
nest choose '{ ' '} { } 1 ? '
nest while '{ } { ' '0 } while '
nest int '{ ' '} int '
nest add '{ ' '} 1 + '
nest string '{ ' '} string '
nest name '{ ' '} $ '
# Literal blocks: each block's result is the block inside it, which the
# conversion runs in turn, one after the other.
{
  printf '0 println 7 { '
  repeat_byte '{' $LEVELS
  printf ' 1 println 7 '
  repeat_byte '}' $LEVELS
  printf ' int ; 2 println } 1 if'
} >"$WORK/literal.vorn"
printf '0\r\n1\r\n2\r\n' >"$WORK/literal.full"
echo 7 >"$WORK/literal.status"
NESTS=(run if choose while int add string name literal)

# Scripts that grow until memory ends: "=" leaves the value it stored, so
# each clears the stack and pushes its status before it grows.
grows() {
  local name=$1 status=$2 script=$3
  printf '0 println %s' "$script" >"$WORK/$name.vorn"
  printf '0\r\n' >"$WORK/$name.before"
  echo "$status" >"$WORK/$name.status"
}
grows doubling 3 's a = ; 3 { s s $ s $ . = } { 1 } while'
grows doubling_nested 4 's a = ; 4 { { s s $ s $ . = ; } ! } { 1 } while'
grows numbered 5 'i 0 = ; 5 { i $ i $ = ; i i $ 1 + = ; } { 1 } while'
grows named 6 'i 0 = ; 6 { "v" i $ . i $ = ; i i $ 1 + = ; } { 1 } while'
grows converted 2 's 1 = ; 2 { s s $ s $ . = s $ int ; s $ float ; } { 1 } while'
GROWS=(doubling doubling_nested numbered named converted)

# judge NAME LIMIT_KB STATUS OUT ERR: prints how the run ended ("done",
# "memory" or "nesting") when it ended in order, else a FAIL line. In order:
# the script's whole output (NAME.full, for a script that can end) and its
# status; or the start of what it writes (of NAME.full, or NAME.before for
# one that grows without end), cut at a line's end, then one message line,
# and its status, but when nothing ran before the message (0, or 1 for a
# script too large to be read).
judge() {
  local name=$1 limit=$2 status=$3 out=$4 err=$5
  local what="$name under ${limit} KiB" expected written
  expected=$(<"$WORK/$name.status")
  written=$WORK/$name.full
  [[ -e $written ]] || written=$WORK/$name.before
  if [[ $status -eq $TIMED_OUT || $status -gt 128 ]]; then
    echo "FAIL: $what: $(describe_end "$status")"
    return
  elif [[ -s $err ]]; then
    echo "FAIL: $what: wrote to standard error: $(head -c 200 "$err")"
    return
  elif [[ -e $WORK/$name.full ]] && cmp -s "$out" "$written"; then
    if [[ $status -eq $expected ]]; then echo done; else
      echo "FAIL: $what: ran to its end with status $status, expected $expected"
    fi
    return
  fi
  local size ended message
  size=$(wc -c <"$out")
  ended=$(tail -c 30 "$out" && echo .) # the dot keeps the line feed
  ended=${ended%.}
  if [[ $ended == *"${MEMORY_LINE}" ]]; then
    message=$MEMORY_LINE ended=memory
  elif [[ $ended == *"${NESTING_LINE}" ]]; then
    message=$NESTING_LINE ended=nesting
  else
    echo "FAIL: $what: $(describe_end "$status") with no message at the end; output: $(head -c 120 "$out" | od -An -c | head -3)"
    return
  fi
  local before=$((size - ${#message}))
  if [[ $before -gt $(wc -c <"$written") ]] || ! cmp -s -n "$before" "$out" "$written"; then
    echo "FAIL: $what: the output before the message is not what the script writes: $(head -c 120 "$out" | od -An -c | head -3)"
  elif [[ $before -gt 0 && $(head -c "$before" "$out" | tail -c 2 | od -An -c | tr -d ' ') != '\r\n' ]]; then
    echo "FAIL: $what: the message does not start a line"
  elif [[ $before -eq 0 && $status -ne 0 && $status -ne 1 ]]; then
    echo "FAIL: $what: nothing ran before the message, yet status $status"
  elif [[ $before -gt 0 && $status -ne $expected ]]; then
    echo "FAIL: $what: stopped for $ended with status $status, expected $expected"
  else
    echo "$ended"
  fi
}

# run_one NAME LIMIT_KB: runs the script under the limit; prints the verdict
# line: "NAME LIMIT how-it-ended" or a FAIL line.
run_one() {
  local name=$1 limit=$2
  local out=$WORK/$name.$limit.out err=$WORK/$name.$limit.err status verdict
  # The limit applies to vorn alone: timeout itself could not start under
  # the smallest ones.
  timeout -k 5 $SECONDS_EACH sh -c 'ulimit -v "$1" || exit 2; exec "$2" "$3"' sh \
    "$limit" "$VORN" "$WORK/$name.vorn" >"$out" 2>"$err" </dev/null
  status=$?
  verdict=$(judge "$name" "$limit" "$status" "$out" "$err")
  rm -f "$out" "$err"
  echo "$name $limit $verdict"
}

# The smallest limit under which vorn starts: below it the C library cannot
# set the process up before vorn's own code runs. Found with a one-byte
# script, from 1 MiB up in steps of 16 KiB. (An empty file is read in
# chunks of a megabyte, not knowing its length.)
printf 0 >"$WORK/zero.vorn"
START_KB=
for ((limit = 1024; limit <= 32768; limit += 16)); do
  if { (ulimit -v $limit && exec "$VORN" "$WORK/zero.vorn" >/dev/null 2>&1 </dev/null); } 2>/dev/null; then
    START_KB=$limit
    break
  fi
done
if [[ -z $START_KB ]]; then
  fail "vorn does not run a script under a limit of 32 MiB"
  finish
fi
echo "vorn starts under a limit of $START_KB KiB"

# Limits: every 256 KiB for the first 16 MiB, where start-up and the first
# allocations of a run meet the limit; then every MiB to 96 MiB; then every
# 4 MiB to 320 MiB, past the memory the deepest nest needs. The scripts that
# grow start at a different offset each, so that together they meet more
# limits.
limits() {
  local offset=$1 limit
  for ((limit = START_KB + offset; limit < START_KB + 16384; limit += 256)); do echo $limit; done
  for ((limit = START_KB + 16384 + offset; limit < 98304; limit += 1024)); do echo $limit; done
  for ((limit = 98304 + offset * 4; limit <= 327680; limit += 4096)); do echo $limit; done
}

# A million levels deep under limits of gigabytes: the native stack is
# whole then (a gigabyte), and its pages are touched as deep as the nesting
# goes. These are the nests that ended by abort at such limits.
{
  repeat_byte '{' 1000000
  repeat_text '}!' 1000000
} >"$WORK/million.vorn"
: >"$WORK/million.full"
echo 0 >"$WORK/million.status"
{
  printf '0 println '
  repeat_byte '{' 1000000
  printf '1 println'
  repeat_text '}!' 1000000
  printf ' 2 println'
} >"$WORK/million_written.vorn"
printf '0\r\n1\r\n2\r\n' >"$WORK/million_written.full"
echo 0 >"$WORK/million_written.status"

{
  for name in "${NESTS[@]}"; do limits 0 | sed "s/^/$name /"; done
  offset=0
  for name in "${GROWS[@]}"; do
    offset=$((offset + 97))
    limits $offset | awk 'NR % 4 == 1' | sed "s/^/$name /"
  done
  for limit in 600000 700000 1000000 1500000 2200000; do
    echo "million $limit"
    echo "million_written $limit"
  done
} >"$WORK/runs"

started=$SECONDS
while read -r name limit; do
  while [[ $(jobs -rp | wc -l) -ge $JOBS ]]; do wait -n; done
  run_one "$name" "$limit" >>"$WORK/verdicts" &
done <"$WORK/runs"
wait

while read -r line; do
  [[ $line == *FAIL:* ]] && fail "${line#*FAIL: }"
done <"$WORK/verdicts"

# How each script ended across the sweep: a script that never stopped, or
# never ran to its end, did not test what it is here for.
for name in "${NESTS[@]}" "${GROWS[@]}" million million_written; do
  summary=$(awk -v n="$name" '$1 == n { print $3 }' "$WORK/verdicts" | sort | uniq -c | tr -s ' \n' ' ')
  echo "$name:$summary"
  if ! grep -qE "^$name [0-9]+ (memory|nesting)" "$WORK/verdicts"; then
    fail "$name never stopped for memory or nesting"
  fi
done
for name in "${NESTS[@]}"; do
  grep -qE "^$name [0-9]+ done" "$WORK/verdicts" || fail "$name never ran to its end"
done
echo "$(wc -l <"$WORK/verdicts") runs in $((SECONDS - started)) s"
[[ $failures -eq 0 ]] && pass "every run ended in order"
finish
