// The output pane: draws only the lines in sight, whatever the number of
// lines kept (an OutputStore), at most once a frame. A sizer gives the pane
// its scrolling height and width; a window as high as the pane stays in
// sight at the top of it as it scrolls (sticky), and holds the lines drawn,
// so that they are placed by a few pixels at most. Lines scroll sideways
// instead of wrapping. While the pane is scrolled to its end it follows new
// output.
'use strict';

// Browsers lay out no element taller than some millions of pixels (Firefox
// about 17.9, Chromium about 33.5); past this, a pixel of scrolling stands
// for more than a line.
const kMostSizerPixels = 15000000;
// Bytes of a line drawn at most; a longer line ends in an ellipsis.
const kMostLineBytes = 10000;

// The text of a line as a terminal shows it, in pieces that are error
// messages or not: the line end is left out, and a carriage return sends
// the rest of the line back to its start, over what was written before.
function linePieces(bytes, marks, decoder) {
  let end = bytes.length;
  if (end > 0 && bytes[end - 1] === 10) --end;
  if (end > 0 && bytes[end - 1] === 13) --end;
  const cuts = [];
  for (const [start, stop] of marks) cuts.push([Math.min(start, end), Math.min(stop, end)]);
  const pieces = [];
  let at = 0;
  for (const [start, stop] of cuts) {
    if (start > at) pieces.push({ text: decoder.decode(bytes.subarray(at, start)), error: false });
    if (stop > start) pieces.push({ text: decoder.decode(bytes.subarray(start, stop)), error: true });
    at = Math.max(at, stop);
  }
  if (end > at) pieces.push({ text: decoder.decode(bytes.subarray(at, end)), error: false });
  if (!pieces.some((piece) => piece.text.includes('\r'))) return pieces;
  return overwrite(pieces);
}

function overwrite(pieces) {
  const cells = [];
  let column = 0;
  for (const piece of pieces) {
    for (const character of piece.text) {
      if (character === '\r') column = 0;
      else cells[column++] = { character, error: piece.error };
    }
  }
  const merged = [];
  for (const cell of cells) {
    const last = merged[merged.length - 1];
    if (last && last.error === cell.error) last.text += cell.character;
    else merged.push({ text: cell.character, error: cell.error });
  }
  return merged;
}

class OutputView {
  constructor(pane, store) {
    this.pane = pane;
    this.store = store;
    this.decoder = new TextDecoder('utf-8');
    this.sizer = document.createElement('div');
    this.sizer.className = 'output-sizer';
    this.window = document.createElement('div');
    this.window.className = 'output-window';
    this.lines = document.createElement('div');
    this.lines.className = 'output-lines';
    this.window.append(this.lines);
    this.sizer.append(this.window);
    pane.append(this.sizer);
    this.following = true;
    this.widest = 0;
    // New output came (or the run ended): drawn with the next frame.
    this.drawSoon = onceAFrame(() => this.draw());
    pane.addEventListener('scroll', () => {
      this.following = pane.scrollTop + pane.clientHeight >= pane.scrollHeight - this.rowHeight();
      this.drawSoon();
    });
    new ResizeObserver(() => this.drawSoon()).observe(pane);
    // Called with the number of an error message (in the run) clicked on.
    this.onErrorClick = null;
    pane.addEventListener('click', (event) => {
      const line = event.target.closest('.output-line[data-start]');
      if (line && this.onErrorClick) this.onErrorClick(this.store.markAfter(Number(line.dataset.start)));
    });
  }

  // For a new run: drawn at once, so that the scroll this causes finds the
  // pane empty, and following.
  reset() {
    this.following = true;
    this.widest = 0;
    this.draw();
  }

  rowHeight() {
    if (!this.row) this.row = parseFloat(getComputedStyle(this.lines).lineHeight) || 20;
    return this.row;
  }

  characterWidth() {
    if (!this.character) {
      const probe = document.createElement('span');
      probe.textContent = '0'.repeat(100);
      this.lines.append(probe);
      this.character = probe.getBoundingClientRect().width / 100 || 8;
      probe.remove();
    }
    return this.character;
  }

  // Scrolls so that `line` is in sight, near the top, and stops following.
  showLine(line) {
    const count = this.store.shownLines();
    const row = this.rowHeight();
    const sight = this.pane.clientHeight;
    this.following = false;
    this.pane.scrollTop = count * row <= kMostSizerPixels
      ? line * row
      : (line / Math.max(1, count - Math.floor(sight / row))) * (this.sizerHeight(count) - sight);
    this.draw();
  }

  sizerHeight(count) {
    return Math.min(count * this.rowHeight(), kMostSizerPixels);
  }

  rowsInSight() {
    return Math.ceil(this.pane.clientHeight / this.rowHeight()) + 1;
  }

  draw() {
    const count = this.store.shownLines();
    const row = this.rowHeight();
    const height = this.sizerHeight(count);
    const longest = Math.min(Math.max(this.store.longestLine, this.store.shownEnd - this.store.lineStart(this.store.lineEnds.length)), kMostLineBytes + 1);
    this.widest = Math.max(this.widest, longest * this.characterWidth());
    this.sizer.style.height = `${height}px`;
    this.sizer.style.width = `${this.widest}px`;
    if (this.following) this.pane.scrollTop = height;
    const top = this.pane.scrollTop;
    const sight = this.pane.clientHeight;
    // Where the first line drawn lies, from the top of the window.
    let first, offset;
    if (count * row <= kMostSizerPixels) {
      first = Math.floor(top / row);
      offset = first * row - top;
    } else {
      // As far down the lines as the pane is down its height; at the end
      // the last line ends at the pane's bottom.
      const fit = Math.floor(sight / row);
      const share = Math.min(1, top / Math.max(1, height - sight));
      first = Math.round(share * Math.max(0, count - fit));
      offset = share * (sight - fit * row);
    }
    this.window.style.height = `${sight}px`;
    this.lines.style.transform = `translateY(${offset}px)`;
    this.lines.replaceChildren(...this.drawLines(first, Math.min(count, first + this.rowsInSight())));
    // Lines wider than their bytes made them seem (tabs) widen the pane.
    if (this.lines.scrollWidth > this.widest) {
      this.widest = this.lines.scrollWidth;
      this.sizer.style.width = `${this.widest}px`;
    }
  }

  drawLines(first, last) {
    const drawn = [];
    for (let line = first; line < last; ++line) {
      const { start, bytes, whole } = this.store.lineBytes(line, kMostLineBytes);
      const marks = this.store.marksWithin(start, start + bytes.length);
      const element = document.createElement('div');
      element.className = 'output-line';
      if (marks.length) element.dataset.start = start;
      for (const piece of linePieces(bytes, marks, this.decoder)) {
        if (!piece.error) {
          element.append(piece.text);
          continue;
        }
        const span = document.createElement('span');
        span.className = 'error-message';
        span.textContent = piece.text;
        element.append(span);
      }
      if (whole > bytes.length) {
        const more = document.createElement('span');
        more.className = 'cut';
        more.textContent = ` … (${(whole - bytes.length).toLocaleString('en')} more bytes; the download has them)`;
        element.append(more);
      }
      drawn.push(element);
    }
    return drawn;
  }
}
