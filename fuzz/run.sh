#!/usr/bin/env bash
# Builds the fuzz targets, makes the seed corpus from the script tests, and
# runs each target for a while.
#
# Usage: fuzz/run.sh [SECONDS] [TARGET...]
#   SECONDS    how long each target runs (default 60; an hour: fuzz/run.sh 3600)
#   TARGET...  tokenizer_fuzz, script_fuzz, differential_fuzz, lsp_fuzz
#              (default: all, one after the other)
#
# Environment:
#   VORN_FUZZ_BUILD_DIR  build directory (default: build-fuzz at the repository
#                        root, which git ignores). Inside it, corpus/TARGET
#                        keeps what the fuzzer learned between runs, and
#                        findings/TARGET and logs/TARGET.log hold the results.
#   VORN_FUZZ_CXX        the clang++ to build with (default: clang++-14, else
#                        clang++)
#
# Exit status: 0 when no target found anything, 1 otherwise. A finding is a
# file findings/TARGET/crash-*, timeout-*, oom-* or leak-*; rerun it with
#   BUILD/TARGET FILE
set -u -o pipefail

FUZZ_DIR=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
REPO_DIR=$(cd "$FUZZ_DIR/.." && pwd)
ALL_TARGETS=(tokenizer_fuzz script_fuzz differential_fuzz lsp_fuzz)

seconds=${1:-60}
shift $(($# > 0 ? 1 : 0))
targets=("$@")
[[ ${#targets[@]} -gt 0 ]] || targets=("${ALL_TARGETS[@]}")
if ! [[ $seconds =~ ^[0-9]+$ ]] || [[ $seconds -eq 0 ]]; then
  echo "usage: $0 [SECONDS] [TARGET...]" >&2
  exit 2
fi

build_dir=${VORN_FUZZ_BUILD_DIR:-$REPO_DIR/build-fuzz}
compiler=${VORN_FUZZ_CXX:-$(command -v clang++-14 || command -v clang++ || true)}
if [[ -z $compiler ]]; then
  echo "run.sh: no clang++ found (apt-get install clang-14 libclang-rt-14-dev)" >&2
  exit 2
fi

cmake -S "$FUZZ_DIR" -B "$build_dir" -DCMAKE_CXX_COMPILER="$compiler" >/dev/null || exit 2
cmake --build "$build_dir" -j2 >/dev/null || exit 2

# Seeds are made afresh for every run, in a directory of its own, so that two
# runs (of different targets) can share the build directory.
seeds=$(mktemp -d "$build_dir/seeds.XXXXXX") || exit 2
trap 'rm -rf "$seeds"' EXIT
"$FUZZ_DIR/make_corpus.sh" "$seeds/scripts" || exit 2

# differential_fuzz reads an input as the script generator's decisions, one
# byte each, unless its first byte is 0: then the rest is a script. Its seeds
# are the same scripts behind a 0 byte, and byte strings of a few lengths
# (never starting with 0) from a fixed-seed generator.
mkdir -p "$seeds/differential"
for script in "$seeds/scripts"/*; do
  { printf '\0'; cat "$script"; } >"$seeds/differential/${script##*/}"
done
for i in $(seq 1 64); do
  LC_ALL=C awk -v seed="$i" 'BEGIN { srand(seed); n = 16 + seed * 8
    for (j = 0; j < n; ++j) printf "%c", 1 + int(rand() * 255) }' \
    >"$seeds/differential/decisions.$i"
done

seeds_of() {
  if [[ $1 == differential_fuzz ]]; then echo "$seeds/differential"; else echo "$seeds/scripts"; fi
}

# Texts that would need more than this fail like any refused allocation (the
# script sees "MemoryError"), instead of counting as an out-of-memory finding.
export ASAN_OPTIONS=${ASAN_OPTIONS:-allocator_may_return_null=1:max_allocation_size_mb=512}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

status=0
for target in "${targets[@]}"; do
  corpus=$build_dir/corpus/$target
  findings=$build_dir/findings/$target
  log=$build_dir/logs/$target.log
  mkdir -p "$corpus" "$findings" "$(dirname "$log")"
  echo "== $target: ${seconds} s, log in $log"
  "$build_dir/$target" -max_total_time="$seconds" -timeout=30 -rss_limit_mb=4096 \
    -dict="$FUZZ_DIR/vorn.dict" -artifact_prefix="$findings/" -print_final_stats=1 \
    "$corpus" "$(seeds_of "$target")" >"$log" 2>&1
  result=$?
  grep -E '^stat::(number_of_executed_units|new_units_added|peak_rss_mb):' "$log" | sed 's/^/   /'
  if [[ $result -ne 0 ]]; then
    status=1
    echo "   FOUND a fault (exit $result); artifacts in $findings:"
    grep -E '^(==[0-9]+==ERROR|SUMMARY|.*runtime error)' "$log" | head -5 | sed 's/^/   /'
  fi
done
exit $status
