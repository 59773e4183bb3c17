#!/usr/bin/env bash
# Builds the playground into web/generated/: the interpreter compiled with
# Emscripten (Debian's emscripten package), vorn.js and vorn.wasm; the menu
# of the programs in examples/; and the language guide as a page, rendered
# with markdown-it (npm, as web/tools/package-lock.json pins it). Then serve
# web/ from any static server:
#
#   bash web/build.sh && (cd web && python3 -m http.server 8000)
set -euo pipefail
cd "$(dirname "$0")/.."
# Emscripten's JavaScript tools need Debian's node modules (acorn) also
# under a node that is not Debian's own.
export NODE_PATH="${NODE_PATH:-/usr/share/nodejs}"
build="${VORN_WEB_BUILD_DIR:-build-wasm}"
emcmake cmake -B "$build" -DCMAKE_BUILD_TYPE=Release -DVORN_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" -j2 --target vorn_web
mkdir -p web/generated
cp "$build/vorn.js" "$build/vorn.wasm" web/generated/
(cd web/tools && npm ci --no-audit --no-fund --loglevel=error)
node web/tools/list_examples.js examples web/generated/examples.js
node web/tools/guide_page.js docs/language.md web/generated/language.html
echo "built web/generated: $(du -b web/generated/vorn.wasm | cut -f1) bytes of WebAssembly"
