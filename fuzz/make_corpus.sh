#!/usr/bin/env bash
# Seed corpus for the fuzz targets: the script of every case in
# tests/scripts/*.vt, one file each, exactly as the script runner feeds it to
# vorn (lines joined by line feeds, no line feed after the last one, escapes
# decoded for @escaped cases). Cases with @path have no script and are left out.
#
# Usage: fuzz/make_corpus.sh OUTPUT_DIR [CASE_FILE...]
#   CASE_FILE...   default: every tests/scripts/*.vt
set -eu -o pipefail

FUZZ_DIR=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
REPO_DIR=$(cd "$FUZZ_DIR/.." && pwd)

if [[ $# -lt 1 ]]; then
  echo "usage: $0 OUTPUT_DIR [CASE_FILE...]" >&2
  exit 2
fi
out_dir=$1
shift
case_files=("$@")
if [[ ${#case_files[@]} -eq 0 ]]; then
  case_files=("$REPO_DIR"/tests/scripts/*.vt)
fi
mkdir -p "$out_dir"

# Writes one case's script; the escapes of case files are a subset of what
# printf %b decodes (\n \r \t \\ \xHH), with the same meaning.
write_case() {
  local file=$1 escaped=$2 script=$3
  if [[ $escaped -eq 1 ]]; then
    printf '%b' "$script" >"$file"
  else
    printf '%s' "$script" >"$file"
  fi
}

count=0
for case_file in "${case_files[@]}"; do
  area=$(basename "$case_file" .vt)
  state=outside # outside | directives | script
  name="" script="" escaped=0 has_script=1
  while IFS= read -r line || [[ -n $line ]]; do
    if [[ $state != script && $line == "=== "* ]]; then
      name=${line#=== }
      state=directives script="" escaped=0 has_script=1
      continue
    fi
    if [[ $state == directives && $line == @* ]]; then
      [[ $line == @escaped* ]] && escaped=1
      [[ $line == @path* ]] && has_script=0
      continue
    fi
    [[ $state == directives ]] && state=script first=1
    [[ $state == script ]] || continue
    if [[ $line == "--- "* ]]; then
      if [[ $has_script -eq 1 ]]; then
        count=$((count + 1))
        safe_name=$(printf '%s' "$name" | tr -c 'A-Za-z0-9' '_' | cut -c1-60)
        write_case "$out_dir/$(printf %03d "$count").$area.$safe_name" "$escaped" "$script"
      fi
      state=outside
      continue
    fi
    if [[ $first -eq 1 ]]; then
      script=$line
      first=0
    else
      script+=$'\n'$line
    fi
  done <"$case_file"
done
echo "make_corpus: $count scripts in $out_dir"
