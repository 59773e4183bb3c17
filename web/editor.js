// The script editor: a text area over a highlighted copy of the lines in
// sight (see highlight.js and text_layer.js), with Tab and Shift+Tab to
// indent and outdent. Escape and then Tab leaves the editor, as in other
// code editors, so that the page can still be used from the keyboard alone.
'use strict';

const kIndent = '  ';

class Editor {
  // onEdit is called after every change the user makes (not after `set`);
  // onText after every change of the text, the user's or the page's.
  constructor(textarea, highlight, onEdit, onText = () => {}) {
    this.textarea = textarea;
    this.highlight = new TextLayer(highlight, textarea);
    this.lineStarts = [0];
    this.onText = onText;
    this.keywords = new Set();
    this.tabLeaves = false;
    textarea.addEventListener('input', () => {
      this.refresh();
      onEdit();
    });
    textarea.addEventListener('scroll', () => this.scrolled());
    new ResizeObserver(() => this.scrolled()).observe(textarea);
    textarea.addEventListener('blur', () => {
      this.tabLeaves = false;
    });
    textarea.addEventListener('keydown', (event) => this.key(event));
  }

  get value() {
    return this.textarea.value;
  }

  set(text) {
    this.textarea.value = text;
    this.textarea.setSelectionRange(0, 0);
    this.textarea.scrollTop = 0;
    this.textarea.scrollLeft = 0;
    this.refresh();
  }

  setKeywords(keywords) {
    this.keywords = new Set(keywords);
    this.refresh();
  }

  refresh() {
    const text = this.textarea.value;
    this.lineStarts = lineStartsOf(text);
    this.drawHighlight();
    this.onText(text);
  }

  drawHighlight() {
    const text = this.textarea.value;
    this.highlight.draw(this.lineStarts, text.length, (from, to) => highlightScript(text, this.keywords, from, to));
  }

  scrolled() {
    if (this.highlight.covers(this.lineStarts.length)) this.highlight.align();
    else this.drawHighlight();
  }

  key(event) {
    if (event.key === 'Escape') {
      this.tabLeaves = true;
      return;
    }
    if (event.key === 'Tab' && !this.tabLeaves && !event.ctrlKey && !event.altKey && !event.metaKey) {
      event.preventDefault();
      this.indent(event.shiftKey);
    }
    this.tabLeaves = false;
  }

  // Tab at a caret inserts an indent; with lines selected, or with Shift,
  // the lines touched are indented or outdented as a whole.
  indent(outdent) {
    const area = this.textarea;
    const { selectionStart: start, selectionEnd: end, value } = area;
    if (start === end && !outdent) {
      this.replace(start, end, kIndent);
      return;
    }
    const first = value.lastIndexOf('\n', start - 1) + 1;
    const last = end > start && value[end - 1] === '\n' ? end - 1 : end;
    const lineEnd = value.indexOf('\n', last) < 0 ? value.length : value.indexOf('\n', last);
    const lines = value.slice(first, lineEnd).split('\n');
    const changed = lines.map((line) => (outdent ? line.replace(/^( {1,2}|\t)/, '') : kIndent + line)).join('\n');
    this.replace(first, lineEnd, changed);
    area.setSelectionRange(first, first + changed.length);
  }

  // Through the browser's own editing, so that undo takes it back.
  replace(start, end, text) {
    const area = this.textarea;
    area.setSelectionRange(start, end);
    if (!document.execCommand('insertText', false, text)) {
      area.setRangeText(text, start, end, 'end');
      area.dispatchEvent(new Event('input'));
    }
  }
}
