#!/usr/bin/env bash
# Checks the Windows package that `cpack -G ZIP` makes: vorn.exe imports
# nothing beyond the DLLs of Windows itself (no MinGW runtime DLL has to come
# along), the README, the licence (when the tree has one), the manual page as
# text and every example with its expected output are in it, and the unpacked
# vorn.exe runs an example under Wine with the expected bytes.
#
# Usage: check_zip.sh ZIP SOURCE_DIR WINE   (with WINEPREFIX set to a ready prefix)
set -euo pipefail
zip=$(realpath "$1")
source_dir=$(realpath "$2")
wine=$3

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

(cd "$work" && cmake -E tar xf "$zip")
top=("$work"/vorn-*-win64)
[[ -d ${top[0]} ]] || {
  echo "FAIL: $zip holds no vorn-<version>-win64 folder" >&2
  exit 1
}
top=${top[0]}

expected=(vorn.exe README.md vorn.txt)
[[ -f $source_dir/LICENSE ]] && expected+=(LICENSE)
for example in "$source_dir"/examples/*.vorn; do
  name=$(basename "$example" .vorn)
  expected+=("examples/$name.vorn" "examples/$name.out")
done
for file in "${expected[@]}"; do
  [[ -s $top/$file ]] || fail "$file is missing or empty"
done
grep -q "vorn" "$top/vorn.txt" || fail "vorn.txt holds no manual"

# Windows' own DLLs only: kernel32 and the system C runtime.
imports=$(x86_64-w64-mingw32-objdump -p "$top/vorn.exe" | sed -n 's/^\s*DLL Name: //p' |
  tr 'A-Z' 'a-z' | sort -u | tr '\n' ' ')
[[ $imports == "kernel32.dll msvcrt.dll " ]] || fail "vorn.exe imports $imports"

# The example's output, byte for byte as examples/hello.out holds it.
(cd "$top" && "$wine" vorn.exe examples/hello.vorn >"$work/hello.actual" 2>"$work/hello.err") ||
  fail "vorn.exe examples/hello.vorn ended with status $?"
cmp -s "$top/examples/hello.out" "$work/hello.actual" ||
  fail "vorn.exe examples/hello.vorn wrote other bytes than examples/hello.out"
[[ -s $work/hello.err ]] && fail "standard error: $(head -c 300 "$work/hello.err")"

if ((failures > 0)); then
  echo "$failures check(s) of $zip failed" >&2
  exit 1
fi
echo "$zip: the ${#expected[@]} files are there, and the unpacked vorn.exe runs"
