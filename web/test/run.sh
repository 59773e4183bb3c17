#!/usr/bin/env bash
# The playground's tests: builds the WebAssembly interpreter, runs the script
# tests and the examples against it under node (the same bytes and exit
# statuses as the native build), then the page in headless Chromium.
#
#   bash web/test/run.sh [--native build/vorn] [--screenshots docs]
#
# --native gives the native vorn to compare results and the speed of the
# counting loop with; --screenshots writes the docs' pictures of the page
# (playground.png at 1280x800, playground-phone.png at 390x844).
set -euo pipefail
cd "$(dirname "$0")/../.."

bash web/build.sh

echo "== the script tests and the examples against the WebAssembly build (node)"
node web/test/wasm_cases.js web/generated/vorn.js tests/scripts/*.vt examples

echo "== the page in headless Chromium"
(cd web/test && npm ci --no-audit --no-fund --loglevel=error)
node web/test/browser_test.js "$@"
