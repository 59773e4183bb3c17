#!/usr/bin/env bash
# Deeply nested blocks cost memory in proportion to the script, and each
# level is compiled once however often it runs: a 10,000-deep nest of "if"
# bodies (240 KB of script) and a loop whose body is 2,500 nested "if"
# levels, run 2,500 times (6.25 million nested runs), both run under a
# 512 MiB address-space limit. Code that kept a copy of every level's text
# inside every level above it needed over half a gigabyte for the first.
#
# Usage: deep_blocks.sh VORN
# shellcheck source=lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

if vorn_is_sanitized; then
  echo "skipped: a sanitizer build cannot run under an address space limit"
  exit $SKIP
fi

LIMIT_KB=524288
wrapper=$WORK/vorn-limited
printf '#!/bin/sh\nulimit -v %d || exit 2\nexec "%s" "$@"\n' "$LIMIT_KB" "$VORN" >"$wrapper"
chmod +x "$wrapper"
VORN=$wrapper

# NESTED DEPTH: DEPTH levels of "{ c c $ 1 + = ; ... } 1 if".
nested() {
  local depth=$1 i
  for ((i = 0; i < depth; i++)); do printf '{ c c $ 1 + = ; '; done
  for ((i = 0; i < depth; i++)); do printf '} 1 if '; done
}

{ printf 'c 0 = ; '; nested 10000; printf 'c $ println'; } >"$WORK/nest.vorn"
expect_lines "$WORK/expected" 10000
check_run "a 10,000-deep nest of if bodies" 120 0 "$WORK/expected" -- "$WORK/nest.vorn"

{
  printf 'c 0 = ; i 0 = ; { '
  nested 2500
  printf 'i i $ 1 + = ; } { i $ 2500 < } while c $ println'
} >"$WORK/loop.vorn"
expect_lines "$WORK/expected" 6250000
check_run "a loop over 2,500 nested if bodies" 120 0 "$WORK/expected" -- "$WORK/loop.vorn"

finish
