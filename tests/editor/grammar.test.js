// The TextMate grammar (editor/textmate/vorn.tmLanguage.json), tokenized by
// the engine of VS Code: vscode-textmate with the Oniguruma regular
// expressions of vscode-oniguruma. Every sample in grammar/ must get exactly
// the scopes its .scopes file lists, one line per token:
//   LINE:COLUMN "TEXT" SCOPE...
// (the scope of the whole file, source.vorn, left out; tokens that are only
// blanks and have no other scope too). UPDATE=1 writes the files anew, for a
// change to the grammar that is meant; read the difference before keeping it.
'use strict';

const { test } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const textmate = require('vscode-textmate');
const oniguruma = require('vscode-oniguruma');

const grammarFile = path.resolve(__dirname, '..', '..', 'editor', 'textmate',
  'vorn.tmLanguage.json');
const samples = path.join(__dirname, 'grammar');

async function loadGrammar() {
  const wasm = fs.readFileSync(path.join(path.dirname(require.resolve('vscode-oniguruma')),
    'onig.wasm'));
  await oniguruma.loadWASM(wasm.buffer.slice(wasm.byteOffset, wasm.byteOffset + wasm.length));
  const registry = new textmate.Registry({
    onigLib: Promise.resolve({
      createOnigScanner: (patterns) => new oniguruma.OnigScanner(patterns),
      createOnigString: (text) => new oniguruma.OnigString(text),
    }),
    loadGrammar: async (scopeName) => (scopeName === 'source.vorn'
      ? textmate.parseRawGrammar(fs.readFileSync(grammarFile, 'utf8'), grammarFile)
      : null),
  });
  return registry.loadGrammar('source.vorn');
}

function scopesOf(grammar, text) {
  const out = [];
  let state = textmate.INITIAL;
  text.replace(/\n$/, '').split('\n').forEach((line, index) => {
    const result = grammar.tokenizeLine(line, state);
    for (const token of result.tokens) {
      const piece = line.slice(token.startIndex, token.endIndex);
      const scopes = token.scopes.filter((scope) => scope !== 'source.vorn');
      if (scopes.length === 0 && piece.trim() === '') continue;
      out.push(`${index + 1}:${token.startIndex + 1} ${JSON.stringify(piece)} ${scopes.join(' ')}`
        .trimEnd());
    }
    state = result.ruleStack;
  });
  return out.join('\n') + '\n';
}

test('the grammar gives every sample the scopes it should', async () => {
  const grammar = await loadGrammar();
  assert.ok(grammar, 'the grammar did not load');
  const names = fs.readdirSync(samples).filter((name) => name.endsWith('.vorn')).sort();
  assert.ok(names.length > 0);
  for (const name of names) {
    const actual = scopesOf(grammar, fs.readFileSync(path.join(samples, name), 'utf8'));
    const expectedFile = path.join(samples, name.replace(/\.vorn$/, '.scopes'));
    if (process.env.UPDATE) fs.writeFileSync(expectedFile, actual);
    assert.equal(actual, fs.readFileSync(expectedFile, 'utf8'), name);
  }
});
