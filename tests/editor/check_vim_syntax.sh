#!/bin/sh
# Loads the vim syntax file into a headless vim and checks how it highlights
# a few lines (vim_highlight.vim). Exits 77, which ctest counts as skipped,
# when vim is not installed.
source_dir=$1
case $0 in */*) here=${0%/*} ;; *) here=. ;; esac

if ! command -v vim >/dev/null 2>&1; then
  echo "vim is not installed"
  exit 77
fi

result=$(mktemp) || exit 1
trap 'rm -f "$result"' EXIT
echo "not run" >"$result"
VORN_SOURCE_DIR=$source_dir VORN_RESULT=$result \
  vim -u NONE -i NONE -N -es -S "$here/vim_highlight.vim" </dev/null >/dev/null 2>&1
if [ -s "$result" ]; then
  cat "$result"
  exit 1
fi
echo "the vim syntax highlights as expected"
