// The playground's Web Worker: runs scripts in the WebAssembly interpreter,
// off the page's thread, so that a script that never ends leaves the page
// responsive. Output is posted while the script runs, a line at a time (a
// line held back could wait for as long as the script computes silently;
// the page draws what came once a frame). The page stops a script by ending this worker
// and starting a fresh one: a run in WebAssembly cannot hear a message
// until it returns.
'use strict';
importScripts('generated/vorn.js');

const decoder = new TextDecoder('utf-8');

function postOutput(text) {
  if (text) self.postMessage({ type: 'output', text });
}

// Bytes of a character split between two lines wait for the rest.
function receiveOutput(bytes) {
  postOutput(decoder.decode(bytes, { stream: true }));
}

// The module's files lie beside vorn.js, not beside this worker.
// The browser first runs WebAssembly from quickly made code and makes the
// fast code in the background, to be used from the next call on; a script
// runs in one call. So a short loop runs a few times at the start, letting
// the worker's events through in between, and the first script the page
// sends already runs in the fast code.
const kWarmUpScript = 'i 0 = ; { i i $ 1 + = ; } { i $ 20000 < } while';
// Long enough for the browser to make the fast code of the engine's loop,
// a large function, on a busy machine.
const kWarmUpMilliseconds = 3000;

function warmUp(vorn, until) {
  if (self.vornScriptSent) return;
  if (performance.now() >= until) {
    self.postMessage({ type: 'warm' });
    return;
  }
  const script = new TextEncoder().encode(kWarmUpScript);
  const at = vorn._malloc(script.length);
  vorn.HEAPU8.set(script, at);
  vorn._vorn_run(at, script.length);
  vorn._free(at);
  setTimeout(() => warmUp(vorn, until), 0);
}

createVorn({ onOutput: receiveOutput, locateFile: (file) => `generated/${file}` }).then((vorn) => {
  const keywords = vorn.UTF8ToString(vorn._vorn_keywords()).split('\n').filter((word) => word);
  self.onmessage = (event) => {
    self.vornScriptSent = true;
    const script = new TextEncoder().encode(event.data.script);
    const at = vorn._malloc(script.length + 1);
    vorn.HEAPU8.set(script, at);
    const started = performance.now();
    try {
      const result = vorn._vorn_run(at, script.length);
      postOutput(decoder.decode());
      self.postMessage({ type: 'done', result, milliseconds: performance.now() - started });
    } catch (error) {
      // The engine's own call stack ran out (or the interpreter failed):
      // this instance is no longer sound, and the page replaces the worker.
      postOutput(decoder.decode());
      self.postMessage({ type: 'failed', message: String(error && error.message || error) });
      return;
    }
    vorn._free(at);
  };
  self.postMessage({ type: 'ready', keywords });
  warmUp(vorn, performance.now() + kWarmUpMilliseconds);
});
