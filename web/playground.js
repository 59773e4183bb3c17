// The playground page: the editor with its highlighting, the menu of
// examples, Run and Stop, the output pane and the exit status. Scripts run
// in web/worker.js.
'use strict';

const source = document.getElementById('source');
const highlight = document.getElementById('highlight');
const output = document.getElementById('output');
const status = document.getElementById('status');
const runButton = document.getElementById('run');
const stopButton = document.getElementById('stop');
const menu = document.getElementById('examples');

let keywords = new Set();
let worker = null;
// The worker has loaded the interpreter and takes scripts.
let ready = false;
let running = false;
// Output that came since the pane was last drawn: drawn once a frame, so
// that a script writing many lines costs one change of the page per frame.
let unshown = [];

function showStatus(text, failed = false) {
  status.textContent = text;
  status.classList.toggle('failed', failed);
}

function refreshHighlight() {
  highlight.innerHTML = highlightScript(source.value, keywords);
  highlight.scrollTop = source.scrollTop;
  highlight.scrollLeft = source.scrollLeft;
}

// The interpreter writes every line feed as CR LF; the pane shows lines.
function drawOutput() {
  if (unshown.length === 0) return;
  output.append(unshown.join('').replace(/\r\n/g, '\n'));
  unshown = [];
  output.scrollTop = output.scrollHeight;
}

function appendOutput(text) {
  if (unshown.length === 0) requestAnimationFrame(drawOutput);
  unshown.push(text);
}

function clearOutput() {
  unshown = [];
  output.textContent = '';
}

function setRunning(now) {
  running = now;
  runButton.disabled = now || !ready;
  stopButton.disabled = !now;
}

function startWorker() {
  if (!self.vornWorkerAt) self.vornWorkerAt = performance.now();
  worker = new Worker('worker.js');
  ready = false;
  delete document.body.dataset.warm;
  runButton.disabled = true;
  worker.onmessage = (event) => {
    const message = event.data;
    if (message.type === 'ready') {
      ready = true;
      // (For the test: how long after the start of the page's loading.)
      if (!self.vornReadyAt) self.vornReadyAt = performance.now();
      keywords = new Set(message.keywords);
      refreshHighlight();
      runButton.disabled = running;
      if (!running && !status.textContent.startsWith('stopped')) showStatus('ready');
    } else if (message.type === 'warm') {
      // (Only for the test, which times scripts in the fast code.)
      document.body.dataset.warm = 'yes';
    } else if (message.type === 'output') {
      appendOutput(message.text);
    } else if (message.type === 'done') {
      drawOutput();
      setRunning(false);
      // The vorn command's exit status is the low 8 bits of the result.
      const exit = message.result & 255;
      const detail = exit === message.result ? '' : ` (result ${message.result})`;
      showStatus(`exit status ${exit}${detail} · ${message.milliseconds.toFixed(0)} ms`);
    } else if (message.type === 'failed') {
      drawOutput();
      replaceWorker();
      setRunning(false);
      showStatus(`the interpreter failed: ${message.message}`, true);
    }
  };
  worker.onerror = (event) => {
    showStatus(`the interpreter could not start: ${event.message || 'unknown error'}`, true);
  };
}

function replaceWorker() {
  if (worker) worker.terminate();
  worker = null;
  startWorker();
}

function run() {
  if (running || !ready) return;
  clearOutput();
  setRunning(true);
  showStatus('running…');
  worker.postMessage({ script: source.value });
}

function stop() {
  if (!running) return;
  replaceWorker();
  drawOutput();
  setRunning(false);
  showStatus('stopped');
}

function fillMenu() {
  for (const example of self.vornExamples || []) {
    const option = document.createElement('option');
    option.value = example.name;
    option.textContent = example.name;
    menu.appendChild(option);
  }
  menu.addEventListener('change', () => {
    const example = (self.vornExamples || []).find((e) => e.name === menu.value);
    if (!example) return;
    source.value = example.script;
    refreshHighlight();
  });
}

source.addEventListener('input', () => {
  menu.value = '';
  refreshHighlight();
});
source.addEventListener('scroll', () => {
  highlight.scrollTop = source.scrollTop;
  highlight.scrollLeft = source.scrollLeft;
});
source.addEventListener('keydown', (event) => {
  if (event.key === 'Enter' && (event.ctrlKey || event.metaKey)) {
    event.preventDefault();
    run();
  }
});
runButton.addEventListener('click', run);
stopButton.addEventListener('click', stop);

fillMenu();
refreshHighlight();
startWorker();
