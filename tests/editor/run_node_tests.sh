#!/bin/sh
# Runs test files of this folder with node's test runner. Exits 77, which
# ctest counts as skipped, when node or the packages of package.json are
# not installed (npm ci in tests/editor installs them).
#   run_node_tests.sh [VORNKIT] FILE...
here=$(cd "$(dirname "$0")" && pwd)
case $1 in *.js) ;; *) VORNKIT=$1; export VORNKIT; shift ;; esac

if ! command -v node >/dev/null 2>&1; then
  echo "node is not installed"
  exit 77
fi
if [ ! -d "$here/node_modules/vscode-jsonrpc" ] || [ ! -d "$here/node_modules/vscode-textmate" ]; then
  echo "the packages are not installed: (cd tests/editor && npm ci)"
  exit 77
fi
cd "$here" && exec node --test "$@"
