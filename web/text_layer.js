// A layer under the editor's text area that draws a copy of the lines in
// sight only (and some lines around them), placed where the text area shows
// them: the highlighted text and the marks of problems are such layers.
// The text area does not wrap lines and every line is one line high, so
// line n lies n lines below the first; a layer draws some hundred lines,
// however long the script, and typing in 10,000 lines costs what it costs
// in a hundred.
'use strict';

// Lines drawn above and below those in sight, so that scrolling by a few
// lines needs no drawing.
const kSpareLines = 40;

// Where each line of `text` starts.
function lineStartsOf(text) {
  const starts = [0];
  for (let at = text.indexOf('\n'); at >= 0; at = text.indexOf('\n', at + 1)) starts.push(at + 1);
  return starts;
}

class TextLayer {
  constructor(element, textarea) {
    this.textarea = textarea;
    this.inner = document.createElement('div');
    this.inner.className = 'layer-text';
    element.replaceChildren(this.inner);
    this.first = 0;
    this.last = 0;
    this.lineHeight = 0;
  }

  // Draws the lines in sight of a text of `length` characters, with lines
  // starting at `lineStarts`; markup(from, to) gives the markup of its
  // characters [from, to).
  draw(lineStarts, length, markup) {
    this.lineHeight = parseFloat(getComputedStyle(this.textarea).lineHeight) || 20;
    const [first, last] = this.linesInSight(lineStarts.length);
    this.first = Math.max(0, first - kSpareLines);
    this.last = Math.min(lineStarts.length, last + kSpareLines);
    const from = lineStarts[this.first];
    const to = this.last < lineStarts.length ? lineStarts[this.last] : length;
    this.inner.innerHTML = markup(from, to);
    // (For the test: where the copy starts in the text.)
    this.inner.dataset.from = from;
    this.align();
  }

  // Whether the lines in sight are drawn; else draw them again.
  covers(lineCount) {
    const [first, last] = this.linesInSight(lineCount);
    return first >= this.first && last <= this.last;
  }

  linesInSight(lineCount) {
    const { scrollTop, clientHeight } = this.textarea;
    const height = this.lineHeight || 20;
    const first = Math.min(lineCount, Math.floor(scrollTop / height));
    return [first, Math.min(lineCount, Math.ceil((scrollTop + clientHeight) / height) + 1)];
  }

  align() {
    const { scrollTop, scrollLeft } = this.textarea;
    this.inner.style.transform = `translate(${-scrollLeft}px, ${this.first * this.lineHeight - scrollTop}px)`;
  }
}
