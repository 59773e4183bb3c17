#!/bin/sh
# Checks the packaged VS Code extension (npm run package in editor/vscode):
# it holds what VS Code loads, its grammar is the repository's one grammar,
# every file its manifest names is in it, and its code, bundled with the
# language client, loads from the package alone. (VS Code itself is not run here: the
# vscode module, which only VS Code provides, is a stand-in whose members
# are empty classes, enough for the modules to load.)
#   check_vsix.sh VSIX
set -eu
vsix=$1
repository=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
unzip -q "$vsix" -d "$work"
extension=$work/extension
for file in package.json dist/extension.js language-configuration.json readme.md LICENSE.txt \
  syntaxes/vorn.tmLanguage.json; do
  [ -f "$extension/$file" ] || { echo "$vsix lacks extension/$file" >&2; exit 1; }
done
cmp "$extension/syntaxes/vorn.tmLanguage.json" "$repository/editor/textmate/vorn.tmLanguage.json"
node - "$extension" <<'SCRIPT'
const fs = require('node:fs');
const path = require('node:path');
const Module = require('node:module');
const extension = process.argv[2];
const manifest = JSON.parse(fs.readFileSync(path.join(extension, 'package.json'), 'utf8'));
const named = [manifest.main,
  ...manifest.contributes.languages.map((language) => language.configuration),
  ...manifest.contributes.grammars.map((grammar) => grammar.path)];
for (const file of named) {
  if (!fs.existsSync(path.join(extension, file))) throw new Error(`the manifest names ${file}, which is not packed`);
}
for (const file of manifest.contributes.languages.map((language) => language.configuration)) {
  JSON.parse(fs.readFileSync(path.join(extension, file), 'utf8'));
}
const standIn = new Proxy({}, { get: (_, key) => (key === '__esModule' ? false : class {}) });
const load = Module._load;
Module._load = function (request, ...rest) {
  return request === 'vscode' ? standIn : load.call(this, request, ...rest);
};
const code = require(path.join(extension, manifest.main));
if (typeof code.activate !== 'function' || typeof code.deactivate !== 'function') {
  throw new Error('the extension has no activate and deactivate');
}
console.log(`${manifest.publisher}.${manifest.name} ${manifest.version}: ` +
  `${named.length} files named, all packed; the code loads with its language client`);
SCRIPT
