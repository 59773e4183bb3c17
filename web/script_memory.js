// The script in the editor, kept in the browser's local storage so that a
// reload (or a crash of the tab) loses nothing. A storage that is full or
// switched off keeps nothing, and the page works on.
'use strict';

const kScriptKey = 'vorn-playground.script';
// Writes wait for a pause in typing.
const kSaveDelayMilliseconds = 300;

class ScriptMemory {
  constructor() {
    this.timer = 0;
    this.pending = null;
    addEventListener('pagehide', () => this.flush());
  }

  recall() {
    try {
      return localStorage.getItem(kScriptKey);
    } catch {
      return null;
    }
  }

  keep(script) {
    this.pending = script;
    clearTimeout(this.timer);
    this.timer = setTimeout(() => this.flush(), kSaveDelayMilliseconds);
  }

  flush() {
    clearTimeout(this.timer);
    if (this.pending === null) return;
    try {
      localStorage.setItem(kScriptKey, this.pending);
    } catch {
      // Full or not allowed.
    }
    this.pending = null;
  }
}
