// The playground's Web Worker: runs scripts in the WebAssembly interpreter,
// off the page's thread, so that a script that never ends leaves the page
// responsive. The page stops a script by ending this worker and starting a
// fresh one: a run in WebAssembly cannot hear a message until it returns.
//
// The page compiles the interpreter once and hands the compiled module to
// every worker it starts, so that the browser's optimised code, made while
// earlier runs went on, is there from a new worker's first run on.
//
// Messages from the page: { type: 'start', module, prime } once, then
// { type: 'run', script } for each run. To the page: 'ready' (with the
// keywords and the interpreter's bounds), 'output' batches while a script
// runs (see src/web/page_output.hpp), then 'done' (with the places of the
// run's errors, see src/web/error_sites.hpp) or 'failed'; 'unavailable'
// when the interpreter cannot be loaded at all.
'use strict';

// The browser makes its optimised code for a function once the function has
// run for a while, in the background, and uses it from the next call on. A
// loop of a few hundred passes, run once when the page loads, is enough to
// start that for the engine's loop (it takes about 2 ms); without it the
// first script the user runs would start it, and run all through in the
// slower code.
const kPrimingScript = 'i 0 = ; { i i $ 1 + = ; } { i $ 500 < } while';

let vorn = null;
// While the priming loop runs, nothing goes to the page.
let priming = false;
let ending = null;

function post(message, transfer = []) {
  if (!priming) self.postMessage(message, transfer);
}

function runBytes(bytes) {
  const at = vorn._malloc(bytes.length + 1);
  vorn.HEAPU8.set(bytes, at);
  const result = vorn._vorn_run(at, bytes.length);
  vorn._free(at);
  return result;
}

function prime() {
  priming = true;
  try {
    runBytes(new TextEncoder().encode(kPrimingScript));
  } finally {
    priming = false;
  }
}

function start(module, primeFirst) {
  self.createVorn({
    // The module the page compiled, instead of fetching and compiling our own.
    instantiateWasm: (imports, receive) => {
      WebAssembly.instantiate(module, imports).then((instance) => receive(instance, module));
      return {};
    },
    onBatch: (bytes, marks, written, lines, errors) => {
      post({ type: 'output', bytes, marks, written, lines, errors }, [bytes.buffer, marks.buffer]);
    },
    onEnd: (facts) => {
      ending = facts;
    },
  }).then((instance) => {
    vorn = instance;
    if (primeFirst) prime();
    const keywords = vorn.UTF8ToString(vorn._vorn_keywords()).split('\n').filter((word) => word);
    const limits = JSON.parse(vorn.UTF8ToString(vorn._vorn_limits()));
    post({ type: 'ready', keywords, limits });
  }, (error) => {
    post({ type: 'unavailable', reason: 'failed', message: String((error && error.message) || error) });
  });
}

function run(script) {
  const bytes = new TextEncoder().encode(script);
  ending = null;
  const started = performance.now();
  try {
    const result = runBytes(bytes);
    post({ type: 'done', result, milliseconds: performance.now() - started, ...ending });
  } catch (error) {
    // The browser's call stack ran out, or the interpreter failed: this
    // instance is no longer sound, and the page replaces the worker.
    post({
      type: 'failed',
      stackRanOut: error instanceof RangeError,
      message: String((error && error.message) || error),
      milliseconds: performance.now() - started,
    });
  }
}

try {
  importScripts('generated/vorn.js');
  self.onmessage = (event) => {
    const message = event.data;
    if (message.type === 'start') start(message.module, message.prime);
    else if (message.type === 'run') run(message.script);
  };
} catch (error) {
  // Before web/build.sh has run, generated/ holds no interpreter.
  self.postMessage({ type: 'unavailable', reason: 'unbuilt', message: String((error && error.message) || error) });
}
