// The interpreter as the page sees it: the WebAssembly module, compiled
// once for the page and shared by every worker it starts (web/worker.js),
// one worker at a time that runs scripts, and Stop, which ends that worker
// and starts the next at once.
'use strict';

// Why the interpreter cannot be had, in words for the page.
class InterpreterUnavailable extends Error {
  constructor(reason, detail = '') {
    super(InterpreterUnavailable.explain(reason, detail));
    this.reason = reason;
  }

  static explain(reason, detail) {
    if (reason === 'file') {
      return 'This page was opened as a file, and browsers run no worker from files. ' +
        'Serve the web folder instead (for example: cd web && python3 -m http.server 8000) ' +
        'and open http://localhost:8000/.';
    }
    if (reason === 'unbuilt') {
      return 'The interpreter is not built yet: run bash web/build.sh, then reload this page.';
    }
    return `The interpreter could not start${detail ? `: ${detail}` : '.'}`;
  }
}

async function compileInterpreter() {
  if (location.protocol === 'file:') throw new InterpreterUnavailable('file');
  let response;
  try {
    response = await fetch('generated/vorn.wasm');
  } catch (error) {
    throw new InterpreterUnavailable('failed', String(error.message || error));
  }
  if (response.status === 404) throw new InterpreterUnavailable('unbuilt');
  if (!response.ok) throw new InterpreterUnavailable('failed', `generated/vorn.wasm: HTTP ${response.status}`);
  // Compiling while the bytes arrive needs the WebAssembly type, which not
  // every static server sends.
  if ((response.headers.get('Content-Type') || '').startsWith('application/wasm')) {
    return WebAssembly.compileStreaming(response);
  }
  return WebAssembly.compile(await response.arrayBuffer());
}

// events: ready(info), output(batch), done(result), failed(failure),
// unavailable(InterpreterUnavailable). info: { keywords, limits }.
class Interpreter {
  constructor(events) {
    this.events = events;
    this.module = null;
    this.worker = null;
    this.ready = false;
    this.running = false;
  }

  async load() {
    try {
      this.module = await compileInterpreter();
    } catch (error) {
      this.events.unavailable(error instanceof InterpreterUnavailable ? error : new InterpreterUnavailable('failed', String(error)));
      return;
    }
    this.startWorker(true);
  }

  run(script) {
    if (!this.ready || this.running) return false;
    this.running = true;
    this.worker.postMessage({ type: 'run', script });
    return true;
  }

  // Ends the run at once: the worker goes, with whatever it had not sent.
  stop() {
    if (!this.running) return false;
    this.running = false;
    this.replaceWorker();
    return true;
  }

  replaceWorker() {
    this.worker.terminate();
    this.startWorker(false);
  }

  startWorker(prime) {
    this.ready = false;
    let worker;
    try {
      worker = new Worker('worker.js');
    } catch (error) {
      this.events.unavailable(new InterpreterUnavailable('failed', String(error.message || error)));
      return;
    }
    this.worker = worker;
    // Messages of a worker that was replaced are not heard.
    worker.onmessage = (event) => {
      if (worker === this.worker) this.receive(event.data);
    };
    worker.onerror = (event) => {
      if (worker !== this.worker) return;
      this.events.unavailable(new InterpreterUnavailable('failed', event.message || 'the worker failed'));
    };
    worker.postMessage({ type: 'start', module: this.module, prime });
  }

  receive(message) {
    if (message.type === 'ready') {
      this.ready = true;
      this.events.ready(message);
    } else if (message.type === 'output') {
      this.events.output(message);
    } else if (message.type === 'done') {
      this.running = false;
      this.events.done(message);
    } else if (message.type === 'failed') {
      this.running = false;
      this.replaceWorker();
      this.events.failed(message);
    } else if (message.type === 'unavailable') {
      this.events.unavailable(new InterpreterUnavailable(message.reason, message.message));
    }
  }
}
