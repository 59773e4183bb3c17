// The checking worker: vornkit's checker, compiled into the same module as
// the interpreter, reads the editor's text while the user types. It is a
// worker of its own, so that a script that runs (or never ends) in the
// other delays no check, and Stop, which ends that one, leaves this one be.
//
// Messages from the page: { type: 'start', module } once, then
// { type: 'check', id, text }. To the page: 'ready', then for each check
// { type: 'checked', id, diagnostics, milliseconds }; 'unavailable' when the
// module cannot be had.
'use strict';

let vorn = null;
let checkNames = [];

function start(module) {
  self.createVorn({
    instantiateWasm: (imports, receive) => {
      WebAssembly.instantiate(module, imports).then((instance) => receive(instance, module));
      return {};
    },
  }).then((instance) => {
    vorn = instance;
    checkNames = vorn.UTF8ToString(vorn._vorn_check_names()).split('\n');
    self.postMessage({ type: 'ready' });
  }, (error) => {
    self.postMessage({ type: 'unavailable', message: String((error && error.message) || error) });
  });
}

// The checker's rows (see src/web/page_check.hpp) as diagnostics with
// places in `text`: from and to index it.
function readRows(text, ascii, count, rowsAt, messagesAt) {
  const kFields = 10;
  const rows = vorn.HEAPU32.subarray(rowsAt >> 2, (rowsAt >> 2) + count * kFields);
  const decoder = new TextDecoder('utf-8');
  const offsets = [];
  for (let i = 0; i < count; ++i) offsets.push(rows[i * kFields], rows[i * kFields + 1]);
  const indices = ascii ? offsets : indicesOfBytes(text, offsets);
  const diagnostics = [];
  for (let i = 0; i < count; ++i) {
    const row = rows.subarray(i * kFields, (i + 1) * kFields);
    const from = indices[2 * i];
    const to = Math.max(indices[2 * i + 1], from + 1);
    const messageAt = messagesAt + row[8];
    diagnostics.push({
      from,
      to,
      severity: row[6] ? 'warning' : 'error',
      check: checkNames[row[7]] || '',
      message: decoder.decode(vorn.HEAPU8.subarray(messageAt, messageAt + row[9])),
    });
  }
  return diagnostics;
}

// The diagnostics of `text`, or null when the checker could not give them
// (memory ran out).
function diagnosticsOf(text) {
  const bytes = new TextEncoder().encode(text);
  const at = vorn._malloc(bytes.length + 1);
  if (!at) return null;
  vorn.HEAPU8.set(bytes, at);
  const table = vorn._vorn_check(at, bytes.length);
  vorn._free(at);
  if (!table) return null;
  const [count, rowsAt, messagesAt] = vorn.HEAPU32.subarray(table >> 2, (table >> 2) + 4);
  return readRows(text, bytes.length === text.length, count, rowsAt, messagesAt);
}

// Every check is answered, so that the page goes on asking.
function check(id, text) {
  const started = performance.now();
  let diagnostics = null;
  try {
    diagnostics = diagnosticsOf(text);
  } catch {
    // (The page shows the marks of the last check that worked.)
  }
  const milliseconds = performance.now() - started;
  self.postMessage({ type: 'checked', id, diagnostics: diagnostics || [], failed: !diagnostics, milliseconds });
}

try {
  importScripts('byte_places.js', 'generated/vorn.js');
  self.onmessage = (event) => {
    const message = event.data;
    if (message.type === 'start') start(message.module);
    else if (message.type === 'check' && vorn) check(message.id, message.text);
  };
} catch (error) {
  self.postMessage({ type: 'unavailable', message: String((error && error.message) || error) });
}
