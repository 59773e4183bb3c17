// The playground page: ties the editor, the menu of examples, Run and Stop,
// share links, the output pane, the status line and the marks of problems
// together. Scripts run in web/worker.js (see interpreter.js), checks in
// web/check_worker.js (see checker.js).
'use strict';

const page = {
  source: document.getElementById('source'),
  highlight: document.getElementById('highlight'),
  menu: document.getElementById('examples'),
  run: document.getElementById('run'),
  runKeys: document.getElementById('run-keys'),
  stop: document.getElementById('stop'),
  share: document.getElementById('share'),
  shareBox: document.getElementById('share-box'),
  shareLink: document.getElementById('share-link'),
  shareClose: document.getElementById('share-close'),
  status: document.getElementById('status'),
  unavailable: document.getElementById('unavailable'),
  output: document.getElementById('output'),
  errors: document.getElementById('errors'),
  lineCount: document.getElementById('line-count'),
  download: document.getElementById('download'),
  notes: document.getElementById('notes'),
  marks: document.getElementById('marks'),
  markTip: document.getElementById('mark-tip'),
  problemCount: document.getElementById('problem-count'),
  problemList: document.getElementById('problem-list'),
};

const kGreeting = page.source.value;
const examples = self.vornExamples || [];
const memory = new ScriptMemory();
const problems = new ProblemMarks({
  layer: page.marks,
  textarea: page.source,
  count: page.problemCount,
  list: page.problemList,
  tip: page.markTip,
});
const checker = new Checker((text, diagnostics, milliseconds) => {
  problems.showChecked(text, diagnostics);
  // (For the test: what the last check found, and how long it took.)
  self.vornLastCheck = { length: text.length, problems: diagnostics.length, milliseconds };
});
const editor = new Editor(page.source, page.highlight, scriptChanged, textChanged);
// The text last put in the editor by the page (an example, a link, the
// greeting): the script counts as the user's own once it differs.
let loadedText = kGreeting;
// The interpreter's bounds, as it tells them when it is ready (no run
// starts before).
let limits = { keptBytes: 0, shownBytes: 0, nesting: 0, nativeLevels: 0 };
let store = new OutputStore(limits);
const view = new OutputView(page.output, store);
let startedAt = 0;
let infoPending = false;
// The text of the run last started, whose errors are marked when it ends.
let ranText = '';
view.onErrorClick = (number) => problems.goToRunError(number);

function megabytes(bytes) {
  return `${Math.round(bytes / (1 << 20))} MB`;
}

function count(number, noun) {
  return `${number.toLocaleString('en')} ${noun}${number === 1 ? '' : 's'}`;
}

function showStatus(text, kind = '') {
  page.status.textContent = text;
  page.status.className = kind;
}

function userEdited() {
  return editor.value !== loadedText;
}

// ---- the script: examples, links, what the browser kept

function load(text) {
  editor.set(text);
  loadedText = text;
  const example = examples.find((e) => e.script === text);
  page.menu.value = example ? example.name : '';
}

// A script of the page's replaces the user's own only when they agree.
function mayReplace(what) {
  return !userEdited() || confirm(`Replace your script with ${what}? Your script is not kept.`);
}

function forgetLink() {
  if (location.hash) history.replaceState(null, '', location.pathname + location.search);
}

// The text the page last heard of (the editor also tells of a redrawing).
let currentText = null;

function textChanged(text) {
  if (text === currentText) return;
  currentText = text;
  problems.textChanged(text);
  checker.check(text);
}

function scriptChanged() {
  if (userEdited()) page.menu.value = '';
  memory.keep(editor.value);
  forgetLink();
}

function fillMenu() {
  for (const example of examples) {
    const option = document.createElement('option');
    option.value = example.name;
    option.textContent = example.name;
    page.menu.appendChild(option);
  }
  let chosen = page.menu.value;
  page.menu.addEventListener('change', () => {
    const example = examples.find((e) => e.name === page.menu.value);
    if (!example || !mayReplace(`the example “${example.name}”`)) {
      page.menu.value = chosen;
      return;
    }
    load(example.script);
    chosen = page.menu.value;
    memory.keep(editor.value);
    forgetLink();
  });
}

async function openLink() {
  let script;
  try {
    script = await scriptFromFragment(location.hash);
  } catch (error) {
    showStatus(`the link's script could not be read: ${error.message}`, 'failed');
    return false;
  }
  if (script === null) return false;
  load(script);
  showStatus('the script from the link is in the editor: it runs when you press Run');
  return true;
}

async function share() {
  let link;
  try {
    link = await shareLink(editor.value);
  } catch (error) {
    showStatus(`no link could be made: ${error.message}`, 'failed');
    return;
  }
  history.replaceState(null, '', link);
  page.shareLink.value = link;
  page.shareBox.hidden = false;
  page.shareLink.select();
  try {
    await navigator.clipboard.writeText(link);
    showStatus('the link is copied');
  } catch {
    showStatus('copy the link from the box above the editor');
  }
}

// ---- runs

function setRunning(running) {
  page.run.disabled = running || !interpreter.ready;
  page.stop.disabled = !running;
  document.body.classList.toggle('running', running);
}

function run() {
  if (!interpreter.run(editor.value)) return;
  ranText = editor.value;
  problems.showRun(ranText, '');
  store.clear();
  view.reset();
  page.notes.replaceChildren();
  startedAt = performance.now();
  setRunning(true);
  showStatus('running…');
  showInfo();
}

function stop() {
  if (!interpreter.stop()) return;
  setRunning(false);
  showStatus(`stopped after ${((performance.now() - startedAt) / 1000).toFixed(2)} s`);
  view.drawSoon();
  showInfoSoon();
}

function finished(message) {
  setRunning(false);
  // The vorn command's exit status is the low 8 bits of the result.
  const exit = message.result & 255;
  const detail = exit === message.result ? '' : ` (result ${message.result})`;
  const errors = message.errors ? ` · ${count(message.errors, 'error message')}` : '';
  showStatus(`exit status ${exit}${detail} · ${message.milliseconds.toFixed(0)} ms${errors}`, message.errors ? 'errors' : '');
  problems.showRun(ranText, message.sites);
  if (message.nativeBound) {
    addNote('A block converted inside a word (as in f $ 1 + with a block in f) nested more than ' +
      `${limits.nativeLevels.toLocaleString('en')} deep: that is the playground's bound for such blocks, ` +
      `where the vorn command allows ${limits.nesting.toLocaleString('en')} nested runs of every kind. ` +
      'Runs through !, if, while and ? nest as deep in both.', 'limit', 'generated/language.html#the-nesting-bound');
  }
  view.drawSoon();
  showInfoSoon();
}

function failed(message) {
  setRunning(false);
  showStatus(message.stackRanOut ? 'the browser\'s call stack ran out' : 'the interpreter failed', 'failed');
  addNote(message.stackRanOut
    ? 'The run nested deeper than this browser\'s call stack allows and was ended; ' +
      'the output above is what it wrote until then. The interpreter has been started again.'
    : `The interpreter failed (${message.message}) and has been started again.`, 'failure');
  view.drawSoon();
  showInfoSoon();
}

function addNote(text, kind, link) {
  const note = document.createElement('p');
  note.className = `note ${kind}`;
  note.textContent = text;
  if (link) {
    const more = document.createElement('a');
    more.href = link;
    more.target = '_blank';
    more.textContent = ' More in the guide.';
    note.append(more);
  }
  page.notes.append(note);
}

// ---- what is said about the output: its lines, errors, truncation

function showInfoSoon() {
  if (infoPending) return;
  infoPending = true;
  requestAnimationFrame(() => {
    infoPending = false;
    showInfo();
  });
}

function showInfo() {
  const running = interpreter.running;
  page.lineCount.textContent = store.written ? count(store.lines, 'line') + (running ? '…' : '') : '';
  page.download.hidden = store.size === 0;
  page.download.textContent = store.written > limits.keptBytes ? `Download the first ${megabytes(limits.keptBytes)}` : 'Download';
  page.errors.hidden = store.errors === 0;
  page.errors.textContent = count(store.errors, 'error');
  page.errors.disabled = store.firstErrorLine() < 0;
  let truncation = page.notes.querySelector('.truncated');
  if (!store.truncated()) {
    if (truncation) truncation.remove();
    return;
  }
  if (!truncation) {
    truncation = document.createElement('p');
    truncation.className = 'note truncated';
    page.notes.prepend(truncation);
  }
  const kept = store.written > limits.keptBytes
    ? `the download holds its first ${megabytes(limits.keptBytes)}`
    : 'the download holds all of it';
  truncation.textContent = `Output truncated after ${count(store.shownLines(), 'line')}. ` +
    `The script wrote ${count(store.lines, 'line')} (${megabytes(store.written)})${running ? ' so far' : ''}; ${kept}.`;
}

function downloadOutput() {
  const link = document.createElement('a');
  link.href = URL.createObjectURL(store.blob());
  link.download = 'output.txt';
  link.click();
  setTimeout(() => URL.revokeObjectURL(link.href), 60000);
}

// ---- the interpreter

const interpreter = new Interpreter({
  ready: (message) => {
    limits = message.limits;
    store.limits = limits;
    editor.setKeywords(message.keywords);
    checker.start(interpreter.module);
    setRunning(interpreter.running);
    if (!page.status.textContent || page.status.textContent.startsWith('loading')) showStatus('ready');
    // (For the test: how long after the start of the page's loading.)
    if (!self.vornReadyAt) self.vornReadyAt = performance.now();
  },
  output: (batch) => {
    store.append(batch);
    view.drawSoon();
    showInfoSoon();
  },
  done: finished,
  failed,
  unavailable: (error) => {
    page.unavailable.textContent = error.message;
    page.unavailable.hidden = false;
    showStatus('the interpreter is not available', 'failed');
    setRunning(false);
  },
});

function bindKeys() {
  if (/Mac|iPhone|iPad/.test(navigator.platform)) page.runKeys.textContent = '⌘+Enter';
  document.addEventListener('keydown', (event) => {
    if (event.key === 'Enter' && (event.ctrlKey || event.metaKey)) {
      event.preventDefault();
      run();
    } else if (event.key === 'Escape' && interpreter.running) {
      event.preventDefault();
      stop();
    }
  });
  page.run.addEventListener('click', run);
  page.stop.addEventListener('click', stop);
  page.share.addEventListener('click', share);
  page.shareClose.addEventListener('click', () => {
    page.shareBox.hidden = true;
  });
  page.download.addEventListener('click', downloadOutput);
  page.errors.addEventListener('click', () => view.showLine(Math.max(0, store.firstErrorLine())));
  addEventListener('hashchange', async () => {
    if (!location.hash || !mayReplace('the script of the link')) return;
    await openLink();
    memory.keep(editor.value);
  });
}

async function start() {
  fillMenu();
  bindKeys();
  if (!(await openLink())) {
    const kept = memory.recall();
    load(kGreeting);
    if (kept !== null && kept !== kGreeting) {
      editor.set(kept);
      const example = examples.find((e) => e.script === kept);
      if (example) load(kept);
    }
  }
  interpreter.load();
}

start();
