// Before packaging (npm's vscode:prepublish): the grammar and the licence
// come from the repository, which keeps one copy of each; the extension's
// copies are made here and never committed.
'use strict';

const fs = require('node:fs');
const path = require('node:path');

const repository = path.resolve(__dirname, '..', '..');
fs.mkdirSync(path.join(__dirname, 'syntaxes'), { recursive: true });
fs.copyFileSync(path.join(repository, 'editor', 'textmate', 'vorn.tmLanguage.json'),
  path.join(__dirname, 'syntaxes', 'vorn.tmLanguage.json'));
fs.copyFileSync(path.join(repository, 'LICENSE'), path.join(__dirname, 'LICENSE'));
