#!/bin/sh
# Indents the fixtures of indent/ from scratch in Vim and in Neovim (each
# where installed) with editor/vim's indent file, and compares the result
# with the fixture's own indentation. Exits 77, which ctest counts as
# skipped, when neither is installed.
source_dir=$1
here=$(cd "$(dirname "$0")" && pwd)
result=$(mktemp) || exit 1
trap 'rm -f "$result"' EXIT
editors=
command -v vim >/dev/null 2>&1 && editors="$editors vim"
command -v nvim >/dev/null 2>&1 && editors="$editors nvim"
if [ -z "$editors" ]; then
  echo "neither vim nor nvim is installed"
  exit 77
fi
status=0
for editor in $editors; do
  for fixture in "$here"/indent/*.vorn; do
    : >"$result"
    VORN_SOURCE_DIR=$source_dir VORN_FIXTURE=$fixture VORN_RESULT=$result \
      "$editor" -u NONE -i NONE -N -es -S "$here/vim_indent.vim" </dev/null >/dev/null 2>&1
    if ! diff -u "$fixture" "$result"; then
      echo "$editor indents ${fixture##*/} otherwise (above: + is what it did)"
      status=1
    fi
  done
done
[ "$status" -eq 0 ] && echo "blocks indent as expected in:$editors"
exit "$status"
