#!/usr/bin/env bash
# Output that cannot be written does not stop a script: with standard output
# closed, full, or read by a process that goes away, vorn runs the script to
# its end, writes nothing to standard error, and ends with the script's own
# exit status.
#
# Usage: output_faults.sh VORN
# shellcheck source=lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

LIMIT=60

# Writes about 8 MB in 100000 lines, then leaves 7 on top, computed from the
# counter so that the status shows the loop ran to its end.
script=$WORK/chatty.vorn
printf '%s' 'i 0 = { "0123456789012345678901234567890123456789012345678901234567890123456789" println
i i $ 1 + = } { i $ 100000 < } while i $ 99993 -' >"$script"
expected_status=7
err=$WORK/err

check_status() {
  local name=$1 status=$2
  if [[ $status -ne $expected_status ]]; then
    fail "$name: $(describe_end "$status"), expected status $expected_status"
  elif [[ -s $err ]]; then
    fail "$name: wrote to standard error:"
    head -c 500 "$err"
  else
    pass "$name"
  fi
}

# Each fault with the script named on the command line and on standard input.
for source in file stdin; do
  if [[ $source == file ]]; then
    args=("$script")
    input=/dev/null
  else
    args=()
    input=$script
  fi

  timeout -k 5 $LIMIT "$VORN" "${args[@]}" <"$input" 2>"$err" >&-
  check_status "standard output closed, script from $source" $?

  if [[ -w /dev/full ]]; then
    timeout -k 5 $LIMIT "$VORN" "${args[@]}" <"$input" 2>"$err" >/dev/full
    check_status "standard output full, script from $source" $?
  fi

  timeout -k 5 $LIMIT "$VORN" "${args[@]}" <"$input" 2>"$err" | head -c 1 >/dev/null
  check_status "reader of standard output gone, script from $source" "${PIPESTATUS[0]}"
done

# A reader that goes away between two flushes: the script's first output got
# through, everything after it is dropped, and the status is unchanged.
timeout -k 5 $LIMIT "$VORN" "$script" 2>"$err" | head -c 100000 >"$WORK/head"
check_status "reader gone after 100000 bytes" "${PIPESTATUS[0]}"
if [[ $(wc -c <"$WORK/head") -ne 100000 ]]; then
  fail "reader gone after 100000 bytes: the reader got $(wc -c <"$WORK/head") bytes"
fi

# A failed write of the message of the host is not reported either.
timeout -k 5 $LIMIT "$VORN" "$WORK/missing.vorn" 2>"$err" >/dev/full
status=$?
if [[ $status -ne 1 || -s $err ]]; then
  fail "missing script with standard output full: $(describe_end $status), expected status 1 and no standard error"
else
  pass "missing script with standard output full"
fi

finish
