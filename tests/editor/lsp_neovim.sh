#!/bin/sh
# vornkit lsp in a headless Neovim (lsp_neovim.lua), on a copy of the
# fixture with mistakes. Exits 77, which ctest counts as skipped, when
# Neovim is not installed.
vornkit=$1
here=$(cd "$(dirname "$0")" && pwd)

if ! command -v nvim >/dev/null 2>&1; then
  echo "nvim is not installed"
  exit 77
fi

work=$(mktemp -d) || exit 1
trap 'rm -rf "$work"' EXIT
cp "$here/fixtures/mistakes.vorn" "$work/mistakes.vorn"
# A home of its own: no user's configuration, shada or swap file is read.
HOME=$work XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data XDG_STATE_HOME=$work/state \
  VORNKIT=$vornkit SCRIPT=$work/mistakes.vorn \
  timeout 60 nvim --headless -u NONE -i NONE -n -c "luafile $here/lsp_neovim.lua" </dev/null
status=$?
[ "$status" -eq 0 ] || echo "nvim ended with status $status"
exit "$status"
