#!/usr/bin/env bash
# What compiling costs when values pile up on the stack: N literals, then a
# block run beneath them (it needs every literal on the stack first), and N
# statements that each leave a value and run a block. The time per piled
# value must stay flat as N grows (compiling is linear in the text).
#
# Usage: bench/compile/piled_values.sh [VORN]   (default: build/vorn)
set -eu -o pipefail
vorn=${1:-build/vorn}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
printf '%-10s %-28s %10s %14s\n' "values" "script" "seconds" "ns per value"
for n in 50000 100000 200000 400000 800000; do
  awk -v n="$n" 'BEGIN { for (i = 0; i < n; ++i) printf "v "; print "{ 1 } ! println" }' \
    >"$work/literals.vorn"
  awk -v n="$n" 'BEGIN { for (i = 0; i < n; ++i) printf "x { 1 } print " }' >"$work/statements.vorn"
  for script in literals statements; do
    start=$(date +%s%N)
    "$vorn" "$work/$script.vorn" >/dev/null
    elapsed=$(($(date +%s%N) - start))
    printf '%-10s %-28s %10.3f %14.1f\n' "$n" "$script" "$(echo "$elapsed / 1000000000" | bc -l)" \
      "$(echo "$elapsed / $n" | bc -l)"
  done
done
