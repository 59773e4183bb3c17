// vornkit lsp on input that breaks the protocol: bodies that are no JSON,
// header parts without a usable Content-Length, messages that are no
// requests, parameters of the wrong shape, input that ends mid-message. Each
// gets the protocol's error response (id null where no id could be read),
// the server goes on, and its standard output holds nothing but messages.
'use strict';

const { describe, test } = require('node:test');
const assert = require('node:assert/strict');
const { startServer, framedMessages } = require('./lsp_session');

function frame(body) {
  const bytes = Buffer.isBuffer(body) ? body : Buffer.from(body);
  return Buffer.concat([Buffer.from(`Content-Length: ${bytes.length}\r\n\r\n`), bytes]);
}

const request = (id, method, params) => frame(JSON.stringify({ jsonrpc: '2.0', id, method, params }));
const notify = (method, params) => frame(JSON.stringify({ jsonrpc: '2.0', method, params }));
const initialize = request(0, 'initialize', { capabilities: {} });
const shutdownAndExit = Buffer.concat([request(99, 'shutdown'), notify('exit')]);
const textDocument = { uri: 'file:///a.vorn' };
const open = notify('textDocument/didOpen',
  { textDocument: { ...textDocument, languageId: 'vorn', version: 1, text: 'x $\n' } });

// Runs a whole session of these bytes between initialize and shutdown.
async function session(...pieces) {
  const server = startServer();
  server.child.stdin.on('error', () => {}); // the server may be gone before all is written
  server.child.stdin.end(Buffer.concat([initialize, ...pieces, shutdownAndExit]));
  const exited = await server.exited;
  const messages = framedMessages(Buffer.concat(server.output.stdout));
  return {
    exited,
    stderr: Buffer.concat(server.output.stderr).toString(),
    // [id, code] of every error response, in order.
    errors: messages.filter((m) => m.error).map((m) => [m.id, m.error.code]),
    answered: (id) => messages.some((m) => m.id === id && 'result' in m),
    logged: messages.filter((m) => m.method === 'window/logMessage').map((m) => m.params.message),
    published: messages.filter((m) => m.method === 'textDocument/publishDiagnostics'),
  };
}

const parseError = -32700;
const invalidRequest = -32600;
const invalidParams = -32602;

describe('malformed input gets the protocol\'s errors and ends nothing', () => {
  const cases = [
    ['a body that is no JSON', [frame('{"jsonrpc": "2.0", "id": 1, "method": ')],
      [[null, parseError]]],
    ['a body that is no UTF-8', [frame(Buffer.from('{"jsonrpc":"2.0","id":1,"method":"\xff"}',
      'latin1'))], [[null, parseError]]],
    ['a header part without Content-Length',
      [Buffer.from('Content-Type: application/vscode-jsonrpc\r\n\r\n' +
        '{"jsonrpc":"2.0","id":1,"method":"shutdown"}')], [[null, parseError]]],
    ['a Content-Length that is no number',
      [Buffer.from('Content-Length: twelve\r\n\r\n{}')], [[null, parseError]]],
    ['a Content-Length too short: the body is cut, its rest begins no header',
      [Buffer.from('Content-Length: 5\r\n\r\n{"jsonrpc":"2.0","id":1,"method":"shutdown"}')],
      [[null, parseError], [null, parseError]]],
    ['a Content-Length too long: the body takes the next message\'s start',
      [Buffer.from('Content-Length: 60\r\n\r\n{"jsonrpc":"2.0","method":"initialized"}'),
        notify('$/lost', { padding: 'x'.repeat(40) })],
      [[null, parseError], [null, parseError]]],
    ['a body with no header part', [Buffer.from('{"jsonrpc":"2.0","id":1,"method":"shutdown"}')],
      [[null, parseError]]],
    ['a message that is no object', [frame('[1, 2]'), frame('42'), frame('null')],
      [[null, invalidRequest], [null, invalidRequest], [null, invalidRequest]]],
    ['JSON nested a hundred thousand deep, or of a million small values and more',
      [frame('['.repeat(100000) + ']'.repeat(100000)), frame(`[${'0,'.repeat(1000000)}0]`),
        frame(`{"jsonrpc":"2.0","id":1,"method":"shutdown","params":${'['.repeat(300)}`)],
      [[null, invalidRequest], [null, invalidRequest], [null, invalidRequest]]],
    ['no "jsonrpc": "2.0"', [frame('{"id":1,"method":"shutdown"}'),
      frame('{"jsonrpc":"1.0","id":2,"method":"shutdown"}')],
      [[1, invalidRequest], [2, invalidRequest]]],
    ['an id that is no number or string',
      [frame('{"jsonrpc":"2.0","id":{"n":1},"method":"shutdown"}'),
        frame('{"jsonrpc":"2.0","id":1.5,"method":"shutdown"}')],
      [[null, invalidRequest], [null, invalidRequest]]],
    ['a method that is no string, or none', [frame('{"jsonrpc":"2.0","id":1,"method":7}'),
      frame('{"jsonrpc":"2.0","id":2}')], [[1, invalidRequest], [2, invalidRequest]]],
    ['params that are no object or array',
      [frame('{"jsonrpc":"2.0","id":1,"method":"textDocument/hover","params":3}')],
      [[1, invalidRequest]]],
    ['params without what a request needs', [open,
      request(1, 'textDocument/hover', { textDocument }),
      request(2, 'textDocument/hover', { textDocument, position: { line: -1, character: 0 } }),
      request(3, 'textDocument/hover', { textDocument, position: { line: '1', character: 0 } }),
      request(4, 'textDocument/definition', { position: { line: 0, character: 0 } }),
      request(5, 'textDocument/references', { textDocument: { uri: 7 },
        position: { line: 0, character: 0 } })],
      [[1, invalidParams], [2, invalidParams], [3, invalidParams], [4, invalidParams],
        [5, invalidParams]]],
    ['procedures nested a hundred thousand deep', [notify('textDocument/didOpen',
    { textDocument: { ...textDocument, languageId: 'vorn', version: 1, text:
      Array.from({ length: 100000 }, (_, i) => `p${i} { `).join('') + ' } ='.repeat(100000) } }),
  request(1, 'textDocument/documentSymbol', { textDocument }),
  request(2, 'textDocument/foldingRange', { textDocument }),
  request(3, 'textDocument/semanticTokens/full', { textDocument })], []],
    ['a position past the text is its end', [open,
      request(1, 'textDocument/hover', { textDocument, position: { line: 99, character: 99 } }),
      request(2, 'textDocument/completion',
        { textDocument, position: { line: 0, character: 2 ** 40 } })], []],
  ];
  for (const [name, pieces, errors] of cases) {
    test(name, async () => {
      const result = await session(...pieces);
      assert.deepEqual(result.errors, errors);
      assert.ok(result.answered(99), 'the server answers the shutdown after it');
      assert.deepEqual(result.exited, { code: 0, signal: null });
      assert.equal(result.stderr, '');
    });
  }

  test('a notification that cannot be carried out is told to the log', async () => {
    const result = await session(
      notify('textDocument/didOpen', { textDocument: { uri: 'file:///b.vorn' } }),
      notify('textDocument/didChange', { textDocument: { uri: 'file:///none.vorn', version: 2 },
        contentChanges: [{ text: '' }] }),
      open,
      notify('textDocument/didChange', { textDocument: { ...textDocument, version: 2 },
        contentChanges: [{ range: { start: { line: 0 } }, text: 'y' }] }));
    assert.deepEqual(result.errors, []);
    assert.deepEqual(result.logged, [
      'vornkit lsp: textDocument/didOpen: "version" is missing',
      'vornkit lsp: textDocument/didChange: the document file:///none.vorn is not open',
      'vornkit lsp: textDocument/didChange: "character" is missing',
    ]);
    assert.ok(result.answered(99));
  });

  test('notifications before initialize are dropped, and exit then ends with status 1',
    async () => {
      const server = startServer();
      server.child.stdin.end(Buffer.concat([open, notify('exit')]));
      assert.deepEqual(await server.exited, { code: 1, signal: null });
      assert.deepEqual(framedMessages(Buffer.concat(server.output.stdout)), []);
    });

  test('input that ends inside a message ends the server, which says nothing more',
    async () => {
      for (const cut of ['Content-Length: 100\r\n\r\n{"jsonrpc"', 'Content-Len', '\r\n']) {
        const server = startServer();
        server.child.stdin.end(Buffer.concat([initialize, Buffer.from(cut)]));
        assert.deepEqual(await server.exited, { code: 1, signal: null }, cut);
        const messages = framedMessages(Buffer.concat(server.output.stdout));
        assert.deepEqual(messages.map((m) => m.id), [0], cut);
      }
    });
});
