// The problems of the script in the editor: the checker's diagnostics and
// the places of the last run's errors, drawn as wavy marks under the text
// (in the #marks layer, a copy of the lines in sight in transparent letters,
// see text_layer.js), a tip with their messages while the pointer
// is over one, a count, and a list whose entries move the caret there.
//
// A mark is { from, to, kind, message }, from and to indexing the editor's
// text; kind is 'error' or 'warning' (with the check's name in `check`) or
// 'run' (with `times`, how often the run met it).
'use strict';

// Problems listed at most: a text with thousands of them is no less
// readable with the first of them.
const kMostListed = 500;

// The marks kept through an edit from `before` to `after`: those before the
// change stay, those after it move with the text, those it touched go until
// the next check.
function marksThroughEdit(marks, before, after) {
  const shortest = Math.min(before.length, after.length);
  let prefix = 0;
  while (prefix < shortest && before.charCodeAt(prefix) === after.charCodeAt(prefix)) ++prefix;
  let suffix = 0;
  while (suffix < shortest - prefix &&
    before.charCodeAt(before.length - 1 - suffix) === after.charCodeAt(after.length - 1 - suffix)) ++suffix;
  const changedEnd = before.length - suffix;
  const moved = after.length - before.length;
  return marks.filter((mark) => mark.to <= prefix || mark.from >= changedEnd)
    .map((mark) => (mark.from >= changedEnd ? { ...mark, from: mark.from + moved, to: mark.to + moved } : mark));
}

// Where the run's error at byte `offset` is marked: the token that starts
// there, up to the next whitespace.
function runMarkAt(text, index) {
  let end = index;
  while (end < text.length && !/\s/.test(text[end])) ++end;
  return { from: index, to: Math.max(end, index + 1) };
}

// The marks of a run's errors in `text`, from the worker's lines (see
// src/web/error_sites.hpp): one per place, however often the run met it;
// and, for each error message in turn, the index of its place (or -1).
function runMarks(text, lines) {
  const entries = lines.split('\n').filter((line) => line).map((line) => {
    const tab = line.indexOf('\t');
    return { offset: tab > 0 ? Number(line.slice(0, tab)) : -1, message: line.slice(tab + 1) };
  });
  const placed = entries.filter((entry) => entry.offset >= 0);
  const indices = indicesOfBytes(text, placed.map((entry) => entry.offset));
  placed.forEach((entry, i) => {
    entry.index = indices[i];
  });
  const byPlace = new Map();
  for (const entry of placed) {
    const mark = byPlace.get(entry.index);
    if (mark) ++mark.times;
    else byPlace.set(entry.index, { ...runMarkAt(text, entry.index), kind: 'run', message: entry.message, times: 1 });
  }
  return {
    marks: [...byPlace.values()],
    places: entries.map((entry) => (entry.offset >= 0 ? entry.index : -1)),
  };
}

function markLabel(mark) {
  if (mark.kind === 'run') return `run error: ${mark.message}${mark.times > 1 ? ` (${mark.times.toLocaleString('en')} times)` : ''}`;
  return `${mark.kind}: ${mark.message} [${mark.check}]`;
}

class ProblemMarks {
  // layer: the #marks element; count: a button; list: an ol; tip: a
  // tooltip box inside the editor.
  constructor({ layer, textarea, count, list, tip }) {
    Object.assign(this, { textarea, count, list, tip });
    this.frame = layer.parentElement;
    this.layer = new TextLayer(layer, textarea);
    this.text = textarea.value;
    this.lineStarts = lineStartsOf(this.text);
    this.checked = [];
    this.run = [];
    // The editor's place of each error message of the last run, or -1.
    this.runPlaces = [];
    this.shown = [];
    this.drawSoon = onceAFrame(() => this.draw());
    this.textarea.addEventListener('scroll', () => this.scrolled());
    new ResizeObserver(() => this.scrolled()).observe(textarea);
    this.textarea.addEventListener('mousemove', (event) => this.pointAt(event.clientX, event.clientY));
    this.textarea.addEventListener('mouseleave', () => this.hideTip());
    this.count.addEventListener('click', () => {
      this.list.hidden = !this.list.hidden;
      this.count.setAttribute('aria-expanded', String(!this.list.hidden));
    });
    this.list.addEventListener('click', (event) => {
      const entry = event.target.closest('button[data-mark]');
      if (entry) this.go(this.shown[Number(entry.dataset.mark)]);
    });
  }

  // The editor's text changed: the run's marks are of the text that ran and
  // go; the checker's move with the text until its next answer.
  textChanged(text) {
    if (text === this.text) return;
    this.checked = marksThroughEdit(this.checked, this.text, text);
    this.run = [];
    this.runPlaces = [];
    this.text = text;
    this.lineStarts = lineStartsOf(text);
    this.drawSoon();
  }

  // The checker's answer for `text`.
  showChecked(text, diagnostics) {
    if (text !== this.text) return;
    this.checked = diagnostics.map((d) => ({ from: d.from, to: d.to, kind: d.severity, check: d.check, message: d.message }));
    this.drawSoon();
  }

  // The errors of a run of `text` (the worker's lines of their places).
  showRun(text, lines) {
    this.run = [];
    this.runPlaces = [];
    if (text === this.text && lines) ({ marks: this.run, places: this.runPlaces } = runMarks(text, lines));
    this.drawSoon();
  }

  // Moves the caret to the place of the run's `number`th error message.
  goToRunError(number) {
    const index = this.runPlaces[number];
    const mark = index === undefined || index < 0 ? null : this.run.find((m) => m.from === index);
    if (mark) this.go(mark);
  }

  go(mark) {
    const area = this.textarea;
    area.focus();
    area.setSelectionRange(mark.from, mark.to);
    const lineHeight = parseFloat(getComputedStyle(area).lineHeight) || 20;
    const top = lineAndColumn(this.text, mark.from, this.lineStarts).line * lineHeight;
    if (top - lineHeight < area.scrollTop || top > area.scrollTop + area.clientHeight) {
      area.scrollTop = Math.max(0, top - area.clientHeight / 3);
    }
  }

  draw() {
    this.shown = [...this.run, ...this.checked].sort((a, b) => a.from - b.from || a.to - b.to);
    this.drawLayer();
    this.drawCount();
    this.drawList();
    this.hideTip();
  }

  drawLayer() {
    this.layer.draw(this.lineStarts, this.text.length, (from, to) => this.layerHtml(from, to));
  }

  scrolled() {
    if (this.layer.covers(this.lineStarts.length)) this.layer.align();
    else this.drawLayer();
    this.hideTip();
  }

  // The text [from, to) in spans where marks lie: one span for each stretch
  // covered by the same marks, named by their indices in `shown`.
  layerHtml(from, to) {
    const edges = [];
    this.shown.forEach((mark, i) => {
      if (mark.to <= from || mark.from >= to) return;
      edges.push([Math.max(mark.from, from), 1, i], [Math.min(mark.to, to), -1, i]);
    });
    edges.sort((a, b) => a[0] - b[0] || a[1] - b[1]);
    const covering = new Set();
    let html = '';
    let at = from;
    for (const [place, change, i] of edges) {
      if (place > at) {
        html += this.stretchHtml(at, place, covering);
        at = place;
      }
      if (change > 0) covering.add(i);
      else covering.delete(i);
    }
    return html;
  }

  stretchHtml(from, to, covering) {
    const text = escapeHtml(this.text.slice(from, to));
    if (covering.size === 0) return text;
    const kinds = new Set([...covering].map((i) => this.shown[i].kind));
    const kind = kinds.has('run') ? 'run' : kinds.has('error') ? 'error' : 'warning';
    return `<span class="mark ${kind}" data-marks="${[...covering].join(' ')}">${text}</span>`;
  }

  drawCount() {
    const total = this.shown.length;
    this.count.hidden = total === 0;
    this.count.textContent = `${total.toLocaleString('en')} problem${total === 1 ? '' : 's'}`;
    this.count.classList.toggle('has-errors', this.shown.some((mark) => mark.kind !== 'warning'));
    this.count.setAttribute('aria-expanded', String(!this.list.hidden));
  }

  drawList() {
    const entries = this.shown.slice(0, kMostListed).map((mark, i) => {
      const { line, column } = lineAndColumn(this.text, mark.from, this.lineStarts);
      const item = document.createElement('li');
      const button = document.createElement('button');
      button.type = 'button';
      button.className = `problem ${mark.kind}`;
      button.dataset.mark = i;
      button.dataset.place = `${line}:${column}`;
      button.textContent = `${line}:${column} ${markLabel(mark)}`;
      button.title = button.textContent;
      item.append(button);
      return item;
    });
    if (this.shown.length > kMostListed) {
      const more = document.createElement('li');
      more.className = 'more';
      more.textContent = `… and ${(this.shown.length - kMostListed).toLocaleString('en')} more`;
      entries.push(more);
    }
    this.list.replaceChildren(...entries);
    this.list.classList.toggle('empty', entries.length === 0);
  }

  // The tip of the marks under the pointer, below their stretch of text.
  pointAt(x, y) {
    for (const span of this.layer.inner.querySelectorAll('.mark')) {
      for (const box of span.getClientRects()) {
        if (x < box.left || x > box.right || y < box.top || y > box.bottom) continue;
        this.showTip(span, box);
        return;
      }
    }
    this.hideTip();
  }

  showTip(span, box) {
    if (this.tipFor === span) return;
    this.tipFor = span;
    const marks = span.dataset.marks.split(' ').map((i) => this.shown[Number(i)]);
    this.tip.replaceChildren(...marks.map((mark) => {
      const line = document.createElement('div');
      line.className = mark.kind;
      line.textContent = markLabel(mark);
      return line;
    }));
    // Below the stretch, or above it where the editor ends.
    const frame = this.frame.getBoundingClientRect();
    this.tip.hidden = false;
    const below = box.bottom - frame.top + 2;
    const fits = below + this.tip.offsetHeight <= frame.height;
    this.tip.style.left = `${Math.max(0, Math.min(box.left - frame.left, frame.width - this.tip.offsetWidth))}px`;
    this.tip.style.top = `${fits ? below : Math.max(0, box.top - frame.top - 2 - this.tip.offsetHeight)}px`;
  }

  hideTip() {
    this.tipFor = null;
    this.tip.hidden = true;
  }
}
