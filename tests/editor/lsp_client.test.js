// vornkit lsp through a real client: vscode-jsonrpc, the JSON-RPC layer of
// VS Code's language client, starts the server and sends what an editor
// sends: open a script with mistakes, hover, definition, references,
// completion, symbols, folding, semantic tokens, a change, and the end of
// the session.
'use strict';

const { describe, test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { startServer, connect, initialize } = require('./lsp_session');

const mistakesUri = 'file:///fixtures/mistakes.vorn';
const mistakes = fs.readFileSync(path.join(__dirname, 'fixtures', 'mistakes.vorn'), 'utf8');
const blocksUri = 'file:///blocks.vorn';
const blocks = 'greet {\n  "hi" println\n} = ;\n{ not run\n  at all } 0 if\ngreet $ !\n';

function range(line, start, end, endLine = line) {
  return { start: { line, character: start }, end: { line: endLine, character: end } };
}

function open(client, uri, text, version = 1) {
  return client.connection.sendNotification('textDocument/didOpen', {
    textDocument: { uri, languageId: 'vorn', version, text },
  });
}

function at(uri, line, character) {
  return { textDocument: { uri }, position: { line, character } };
}

// The protocol's semantic tokens as [line, character, length, type, modifiers].
function decodeTokens(data, legend) {
  const tokens = [];
  let line = 0;
  let character = 0;
  for (let i = 0; i < data.length; i += 5) {
    line += data[i];
    character = data[i] === 0 ? character + data[i + 1] : data[i + 1];
    const modifiers = legend.tokenModifiers.filter((_, bit) => data[i + 4] & (1 << bit));
    tokens.push([line, character, data[i + 2], legend.tokenTypes[data[i + 3]], ...modifiers]);
  }
  return tokens;
}

describe('a session as an editor has it', () => {
  let server;
  let client;
  let capabilities;
  before(() => {
    server = startServer();
    client = connect(server);
  });
  after(() => server.child.kill());

  test('a request before initialize is refused as the protocol says', async () => {
    await assert.rejects(client.connection.sendRequest('textDocument/hover', at(mistakesUri, 0, 0)),
      { code: -32002 });
  });

  test('initialize tells what the server offers', async () => {
    const result = await initialize(client);
    capabilities = result.capabilities;
    assert.equal(result.serverInfo.name, 'vornkit');
    assert.equal(capabilities.positionEncoding, 'utf-16');
    assert.deepEqual(capabilities.textDocumentSync, { openClose: true, change: 2 });
    for (const feature of ['hoverProvider', 'definitionProvider', 'referencesProvider',
      'documentSymbolProvider', 'foldingRangeProvider']) {
      assert.equal(capabilities[feature], true, feature);
    }
    assert.deepEqual(capabilities.semanticTokensProvider.legend.tokenTypes,
      ['keyword', 'operator', 'string', 'variable', 'function', 'comment']);
    await assert.rejects(client.connection.sendRequest('initialize', { capabilities: {} }),
      { code: -32600 }, 'a second initialize');
  });

  test('opening a script with mistakes brings its diagnostics, with ranges', async () => {
    await open(client, mistakesUri, mistakes);
    const published = await client.next('textDocument/publishDiagnostics',
      (p) => p.uri === mistakesUri);
    assert.equal(published.version, 1);
    const seen = published.diagnostics.map((d) => [d.code, d.severity, d.range, d.tags]);
    assert.deepEqual(seen, [
      ['misspelt-keyword', 2, range(2, 11, 17), undefined],
      ['unused-variable', 2, range(3, 0, 5), [1]],
      ['unknown-variable', 2, range(4, 0, 5), undefined],
      ['empty-stack', 2, range(5, 4, 11), undefined],
      ['open-string', 1, range(6, 0, 1), undefined],
    ]);
    assert.equal(published.diagnostics[0].message,
      '"prinln" is no keyword, so it is pushed as a string; did you mean "println"?');
    assert.ok(published.diagnostics.every((d) => d.source === 'vornkit'));
  });

  test('hover on a keyword gives its effect and what it does, from the table of words',
    async () => {
      const hover = await client.connection.sendRequest('textDocument/hover',
        at(mistakesUri, 4, 9));
      assert.deepEqual(hover, {
        contents: {
          kind: 'markdown',
          value: '`println` keyword: takes 1 value, pushes nothing\n\n' +
            "writes the value's text and a line feed",
        },
        range: range(4, 8, 15),
      });
      const set = await client.connection.sendRequest('textDocument/hover',
        at(mistakesUri, 0, 5));
      assert.equal(set.contents.value, '`=` keyword: takes 2 values, pushes the value it took ' +
        'from the top\n\nstores the top in the variable named below it, and pushes it');
    });

  test('hover on a variable tells where it is stored and read, and shows its block',
    async () => {
      const square = await client.connection.sendRequest('textDocument/hover',
        at(mistakesUri, 2, 3));
      assert.equal(square.contents.value, '`square` variable holding a block: stored on line 2; ' +
        'read on line 3\n\n```vorn\n{ n $ n $ * }\n```');
      assert.deepEqual(square.range, range(2, 0, 6));
      const n = await client.connection.sendRequest('textDocument/hover', at(mistakesUri, 1, 9));
      assert.equal(n.contents.value, '`n` variable: stored on line 1; read on line 2');
      const cuont = await client.connection.sendRequest('textDocument/hover',
        at(mistakesUri, 4, 1));
      assert.match(cuont.contents.value, /stored nowhere in this file/);
      assert.equal(await client.connection.sendRequest('textDocument/hover',
        at(mistakesUri, 0, 2)), null, 'a plain word');
    });

  test('definition goes to the stores, references to every site', async () => {
    assert.deepEqual(
      await client.connection.sendRequest('textDocument/definition', at(mistakesUri, 2, 0)),
      [{ uri: mistakesUri, range: range(1, 0, 6) }]);
    assert.equal(
      await client.connection.sendRequest('textDocument/definition', at(mistakesUri, 4, 0)),
      null, 'a variable stored nowhere');
    const withStores = await client.connection.sendRequest('textDocument/references',
      { ...at(mistakesUri, 1, 9), context: { includeDeclaration: true } });
    assert.deepEqual(withStores.map((l) => l.range),
      [range(0, 0, 1), range(1, 9, 10), range(1, 13, 14)]);
    const readsOnly = await client.connection.sendRequest('textDocument/references',
      { ...at(mistakesUri, 1, 9), context: { includeDeclaration: false } });
    assert.deepEqual(readsOnly.map((l) => l.range), [range(1, 9, 10), range(1, 13, 14)]);
  });

  test('completion offers the keywords and the variables, replacing the word typed',
    async () => {
      const items = await client.connection.sendRequest('textDocument/completion',
        at(mistakesUri, 2, 17));
      const println = items.find((i) => i.label === 'println');
      assert.equal(println.kind, 14);
      assert.equal(println.detail, 'takes 1 value, pushes nothing');
      assert.deepEqual(println.textEdit, { range: range(2, 11, 17), newText: 'println' });
      const square = items.find((i) => i.label === 'square');
      assert.equal(square.kind, 3);
      assert.equal(square.detail, 'variable holding a block');
      // A variable's documentation comes when the client shows the item.
      assert.equal(square.documentation, undefined);
      const resolved = await client.connection.sendRequest('completionItem/resolve', square);
      assert.equal(resolved.documentation.value, '`square` variable holding a block: stored on ' +
        'line 2; read on line 3\n\n```vorn\n{ n $ n $ * }\n```');
      assert.ok(items.find((i) => i.label === 'cuont' && i.kind === 6));
      assert.equal(items.filter((i) => i.kind === 14).length, 27, 'every keyword one writes');
      assert.equal(items.find((i) => i.label === 'return').detail, 'keyword');
      assert.deepEqual(await client.connection.sendRequest('textDocument/completion',
        at(mistakesUri, 6, 5)), [], 'inside a string');
    });

  test('document symbols: procedures as functions, the other variables as variables',
    async () => {
      const symbols = await client.connection.sendRequest('textDocument/documentSymbol',
        { textDocument: { uri: mistakesUri } });
      assert.deepEqual(symbols.map((s) => [s.name, s.kind, s.range, s.selectionRange]), [
        ['n', 13, range(0, 0, 6), range(0, 0, 1)],
        ['square', 12, range(1, 0, 22), range(1, 0, 6)],
        ['count', 13, range(3, 0, 9), range(3, 0, 5)],
      ]);
    });

  test('a block over lines: hover shows it, it folds, semantic tokens mark it',
    async () => {
      await open(client, blocksUri, blocks);
      const published = await client.next('textDocument/publishDiagnostics',
        (p) => p.uri === blocksUri);
      assert.deepEqual(published.diagnostics, []);
      const greet = await client.connection.sendRequest('textDocument/hover', at(blocksUri, 5, 1));
      assert.equal(greet.contents.value, '`greet` variable holding a block: stored on line 1; ' +
        'read on line 6\n\n```vorn\n{\n  "hi" println\n}\n```');
      assert.deepEqual(
        await client.connection.sendRequest('textDocument/foldingRange',
          { textDocument: { uri: blocksUri } }),
        [{ startLine: 0, endLine: 1 }, { startLine: 3, endLine: 4, kind: 'comment' }]);
      const tokens = await client.connection.sendRequest('textDocument/semanticTokens/full',
        { textDocument: { uri: blocksUri } });
      assert.deepEqual(decodeTokens(tokens.data, capabilities.semanticTokensProvider.legend), [
        [0, 0, 5, 'function', 'declaration'],
        [1, 2, 4, 'string'],
        [1, 7, 7, 'keyword'],
        [2, 2, 1, 'operator'],
        [2, 4, 1, 'operator'],
        [3, 0, 9, 'comment'],
        [4, 0, 10, 'comment'],
        [4, 11, 1, 'comment'],
        [4, 13, 2, 'comment'],
        [5, 0, 5, 'function'],
        [5, 6, 1, 'operator'],
        [5, 8, 1, 'operator'],
      ]);
    });

  test('a change brings the diagnostics of the new text', async () => {
    await client.connection.sendNotification('textDocument/didChange', {
      textDocument: { uri: mistakesUri, version: 2 },
      contentChanges: [{ range: range(2, 11, 17), text: 'println' }],
    });
    const published = await client.next('textDocument/publishDiagnostics',
      (p) => p.uri === mistakesUri && p.version === 2);
    assert.deepEqual(published.diagnostics.map((d) => d.code),
      ['unused-variable', 'unknown-variable', 'empty-stack', 'open-string']);
    // The whole text at once, as a client without incremental changes sends.
    await client.connection.sendNotification('textDocument/didChange', {
      textDocument: { uri: mistakesUri, version: 3 },
      contentChanges: [{ text: 'x 1 = ; x $ println\n' }],
    });
    const clean = await client.next('textDocument/publishDiagnostics',
      (p) => p.uri === mistakesUri && p.version === 3);
    assert.deepEqual(clean.diagnostics, []);
  });

  test('closing a document clears its diagnostics, and requests on it fail', async () => {
    await client.connection.sendNotification('textDocument/didClose',
      { textDocument: { uri: blocksUri } });
    const cleared = await client.next('textDocument/publishDiagnostics',
      (p) => p.uri === blocksUri && p.diagnostics.length === 0);
    assert.equal(cleared.version, undefined);
    await assert.rejects(client.connection.sendRequest('textDocument/hover', at(blocksUri, 0, 0)),
      { code: -32803 });
  });

  test('an unknown method is no method, and an unknown notification changes nothing',
    async () => {
      await assert.rejects(client.connection.sendRequest('textDocument/rename', {}),
        { code: -32601 });
      await assert.rejects(client.connection.sendRequest('$/unknown', {}), { code: -32601 });
      await client.connection.sendNotification('$/cancelRequest', { id: 1 });
      await client.connection.sendNotification('workspace/didChangeConfiguration',
        { settings: {} });
      assert.ok(await client.connection.sendRequest('textDocument/hover', at(mistakesUri, 0, 0)));
    });

  test('after shutdown only exit is left, and the server ends with status 0', async () => {
    assert.equal(await client.connection.sendRequest('shutdown'), null);
    await assert.rejects(client.connection.sendRequest('textDocument/hover',
      at(mistakesUri, 0, 0)), { code: -32600 });
    await client.connection.sendNotification('exit');
    assert.deepEqual(await server.exited, { code: 0, signal: null });
    assert.equal(Buffer.concat(server.output.stderr).length, 0, 'nothing on standard error');
  });
});

describe('positions in the encoding agreed', () => {
  const text = '"\u00e9\u{1d11e}" x $ println\n';

  for (const [offered, agreed, column] of [[undefined, 'utf-16', 6], [['utf-8', 'utf-16'],
    'utf-8', 9], [['utf-32'], 'utf-32', 5]]) {
    test(`a client offering ${offered ?? 'nothing'} counts in ${agreed}`, async () => {
      const server = startServer();
      const client = connect(server);
      try {
        const capabilities = offered ? { general: { positionEncodings: offered } } : {};
        const result = await initialize(client, capabilities);
        assert.equal(result.capabilities.positionEncoding, agreed);
        await open(client, 'file:///utf.vorn', text);
        const published = await client.next('textDocument/publishDiagnostics');
        assert.deepEqual(published.diagnostics.map((d) => d.range), [range(0, column, column + 1)]);
        const hover = await client.connection.sendRequest('textDocument/hover',
          at('file:///utf.vorn', 0, column + 6));
        assert.match(hover.contents.value, /^println keyword/, 'plain text without markdown');
      } finally {
        server.child.kill();
      }
    });
  }
});

test('a client that takes one edit range for all gets a completion list with it', async () => {
  const server = startServer();
  const client = connect(server);
  try {
    await initialize(client,
      { textDocument: { completion: { completionList: { itemDefaults: ['editRange'] } } } });
    await open(client, 'file:///d.vorn', 'total 1 = ; to');
    const list = await client.connection.sendRequest('textDocument/completion',
      at('file:///d.vorn', 0, 14));
    assert.deepEqual(list.itemDefaults, { editRange: range(0, 12, 14) });
    assert.equal(list.isIncomplete, false);
    assert.ok(list.items.every((item) => item.textEdit === undefined));
    assert.ok(list.items.find((item) => item.label === 'total'));
  } finally {
    server.child.kill();
  }
});

describe('the end of a session', () => {
  test('exit without shutdown ends the server with status 1', async () => {
    const server = startServer();
    const client = connect(server);
    await initialize(client);
    await client.connection.sendNotification('exit');
    assert.deepEqual(await server.exited, { code: 1, signal: null });
  });

  test('the end of the input ends the server, with status 0 after shutdown only', async () => {
    for (const [shutDown, status] of [[false, 1], [true, 0]]) {
      const server = startServer();
      const client = connect(server);
      await initialize(client);
      if (shutDown) await client.connection.sendRequest('shutdown');
      server.child.stdin.end();
      assert.deepEqual(await server.exited, { code: status, signal: null });
    }
  });
});
