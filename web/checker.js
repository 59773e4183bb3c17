// The checker as the page sees it: web/check_worker.js, started with the
// module the interpreter compiled, and asked to check the editor's text a
// little after the user stops typing. One check at a time: a text that
// changes while one is made is checked next, and only the answer for the
// text the editor holds is shown.
'use strict';

// Milliseconds without typing before the text is checked.
const kCheckDelay = 150;

class Checker {
  // onChecked(text, diagnostics, milliseconds) is called with each answer
  // for the editor's current text.
  constructor(onChecked) {
    this.onChecked = onChecked;
    this.worker = null;
    this.ready = false;
    this.text = null; // the text to check, or null when it was sent
    this.sent = null; // the text of the check in progress
    this.version = 0;
    this.timer = 0;
  }

  start(module) {
    if (this.worker) return;
    try {
      this.worker = new Worker('check_worker.js');
    } catch {
      return; // the page runs scripts still; it only has no marks
    }
    this.worker.onmessage = (event) => this.receive(event.data);
    this.worker.postMessage({ type: 'start', module });
  }

  // The editor's text changed (or is there for the first time).
  check(text) {
    this.text = text;
    ++this.version;
    clearTimeout(this.timer);
    this.timer = setTimeout(() => this.send(), kCheckDelay);
  }

  send() {
    if (!this.ready || this.sent !== null || this.text === null) return;
    this.sent = this.text;
    this.text = null;
    this.worker.postMessage({ type: 'check', id: this.version, text: this.sent });
  }

  receive(message) {
    if (message.type === 'ready') {
      this.ready = true;
      this.send();
    } else if (message.type === 'checked') {
      const text = this.sent;
      this.sent = null;
      if (message.id === this.version && !message.failed) this.onChecked(text, message.diagnostics, message.milliseconds);
      this.send();
    }
  }
}
