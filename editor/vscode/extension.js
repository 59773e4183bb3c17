// The vorn extension: starts `vornkit lsp` for vorn documents, through
// VS Code's own language client, and starts it again when its settings
// change. The syntax colours and the editing rules come from package.json.
'use strict';

const vscode = require('vscode');
const { LanguageClient } = require('vscode-languageclient/node');

let client;

function serverCommand() {
  // A machine setting (see package.json): no workspace chooses the program.
  return vscode.workspace.getConfiguration('vorn').get('server.path') || 'vornkit';
}

async function start() {
  if (!vscode.workspace.getConfiguration('vorn').get('server.enabled', true)) return;
  const command = serverCommand();
  client = new LanguageClient('vorn', 'vorn (vornkit lsp)', { command, args: ['lsp'] }, {
    documentSelector: [{ scheme: 'file', language: 'vorn' }, { scheme: 'untitled', language: 'vorn' }],
  });
  try {
    await client.start();
  } catch (error) {
    client = undefined;
    vscode.window.showErrorMessage(`vorn: the language server "${command} lsp" did not start ` +
      `(${error.message}). Install vornkit, or set vorn.server.path in your user settings.`);
  }
}

async function stop() {
  if (!client) return;
  const running = client;
  client = undefined;
  await running.stop();
}

async function activate(context) {
  context.subscriptions.push(vscode.workspace.onDidChangeConfiguration(async (event) => {
    if (!event.affectsConfiguration('vorn.server')) return;
    await stop();
    await start();
  }));
  await start();
}

function deactivate() {
  return stop();
}

module.exports = { activate, deactivate };
