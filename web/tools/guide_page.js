// Writes the language guide as a page of its own for the playground, so that
// its link works offline and from any static server: the guide's Markdown
// text, shown as it is.
//
//   node web/tools/guide_page.js docs/language.md web/generated/language.html
'use strict';
const fs = require('fs');

const [input, output] = process.argv.slice(2);
const text = fs.readFileSync(input, 'utf8');
const escaped = text.replace(/[&<>]/g, (c) => ({ '&': '&amp;', '<': '&lt;', '>': '&gt;' })[c]);
fs.writeFileSync(
  output,
  `<!DOCTYPE html>
<html lang="en"><head><meta charset="utf-8"><title>The vorn language</title>
<style>body{max-width:52rem;margin:2rem auto;padding:0 1rem}
pre{white-space:pre-wrap;font:14px/1.5 "DejaVu Sans Mono",Menlo,Consolas,monospace}</style>
</head><body><pre>${escaped}</pre></body></html>
`);
