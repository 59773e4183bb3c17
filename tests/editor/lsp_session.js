// A session with `vornkit lsp` as an editor has it: the server started as a
// child process, spoken to through vscode-jsonrpc, the JSON-RPC layer of
// VS Code's own language client.
'use strict';

const { spawn } = require('node:child_process');
const path = require('node:path');
const rpc = require('vscode-jsonrpc/node');

const repository = path.resolve(__dirname, '..', '..');
// The server to test: VORNKIT, or the one of the build folder.
const vornkit = process.env.VORNKIT || path.join(repository, 'build', 'vornkit');

// The server as a process, with everything it writes kept: its standard
// output must hold nothing but protocol messages.
function startServer() {
  const child = spawn(vornkit, ['lsp'], { stdio: ['pipe', 'pipe', 'pipe'] });
  const output = { stdout: [], stderr: [] };
  child.stdout.on('data', (chunk) => output.stdout.push(chunk));
  child.stderr.on('data', (chunk) => output.stderr.push(chunk));
  const exited = new Promise((resolve) => {
    child.on('exit', (code, signal) => resolve({ code, signal }));
  });
  return { child, output, exited };
}

// A connection over the server's standard input and output, with every
// notification it sends kept by method.
function connect(server) {
  const connection = rpc.createMessageConnection(
    new rpc.StreamMessageReader(server.child.stdout),
    new rpc.StreamMessageWriter(server.child.stdin),
  );
  const notifications = [];
  const waiting = [];
  connection.onNotification((method, params) => {
    notifications.push({ method, params });
    for (const waiter of waiting.slice()) {
      if (waiter.test(method, params)) {
        waiting.splice(waiting.indexOf(waiter), 1);
        waiter.resolve(params);
      }
    }
  });
  connection.listen();
  return {
    connection,
    notifications,
    // The next notification of `method` for which `test` holds (or one
    // already received).
    next(method, test = () => true, timeoutMs = 10000) {
      const seen = notifications.find((n) => n.method === method && test(n.params));
      if (seen) {
        notifications.splice(notifications.indexOf(seen), 1);
        return Promise.resolve(seen.params);
      }
      return new Promise((resolve, reject) => {
        const timer = setTimeout(() => reject(new Error(`no ${method} within ${timeoutMs} ms`)),
          timeoutMs);
        waiting.push({
          test: (m, p) => m === method && test(p),
          resolve: (p) => {
            clearTimeout(timer);
            const index = notifications.findIndex((n) => n.params === p);
            if (index >= 0) notifications.splice(index, 1);
            resolve(p);
          },
        });
      });
    },
  };
}

// What an editor sends at the start, in the protocol's words.
const clientCapabilities = {
  general: { positionEncodings: ['utf-16'] },
  textDocument: {
    hover: { contentFormat: ['markdown', 'plaintext'] },
    completion: { completionItem: { documentationFormat: ['markdown'] } },
    documentSymbol: { hierarchicalDocumentSymbolSupport: true },
    publishDiagnostics: { versionSupport: true, tagSupport: { valueSet: [1, 2] } },
  },
};

async function initialize(client, capabilities = clientCapabilities) {
  const result = await client.connection.sendRequest('initialize', {
    processId: process.pid, rootUri: null, capabilities,
  });
  await client.connection.sendNotification('initialized', {});
  return result;
}

// Bytes of messages framed by the protocol, read back out of a server's
// whole standard output; throws if anything else is there.
function framedMessages(buffer) {
  const messages = [];
  let at = 0;
  while (at < buffer.length) {
    const end = buffer.indexOf('\r\n\r\n', at);
    if (end < 0) throw new Error(`bytes after the last message: ${buffer.subarray(at)}`);
    const header = buffer.subarray(at, end).toString('ascii');
    const match = /^Content-Length: (\d+)$/.exec(header);
    if (!match) throw new Error(`no header part of a message: ${JSON.stringify(header)}`);
    const length = Number(match[1]);
    const body = buffer.subarray(end + 4, end + 4 + length);
    if (body.length !== length) throw new Error('a message cut short');
    messages.push(JSON.parse(body.toString('utf8')));
    at = end + 4 + length;
  }
  return messages;
}

module.exports = {
  vornkit, repository, startServer, connect, initialize, framedMessages, clientCapabilities,
};
