// The output of one run as the page keeps it, apart from how it is drawn:
// the bytes the worker sent (at most limits.keptBytes; the worker sends no
// more), the ends of the lines shown (those within the first
// limits.shownBytes, and at most kShownLines of them), and the marks of the
// runtime's error messages among them.
'use strict';

const kStorePageBytes = 1 << 20;
// Lines shown at most, whatever their length: the index costs 4 bytes a line.
const kShownLines = 2000000;

// A growable array of 32-bit numbers.
class NumberList {
  constructor() {
    this.items = new Uint32Array(1024);
    this.length = 0;
  }

  // Empties the list and keeps its room.
  clear() {
    this.length = 0;
  }

  push(value) {
    if (this.length === this.items.length) {
      const grown = new Uint32Array(this.items.length * 2);
      grown.set(this.items);
      this.items = grown;
    }
    this.items[this.length++] = value;
  }

  // The first index whose number is greater than `value` (the list is sorted).
  upperBound(value, from = 0, to = this.length) {
    let low = from, high = to;
    while (low < high) {
      const middle = (low + high) >>> 1;
      if (this.items[middle] <= value) low = middle + 1;
      else high = middle;
    }
    return low;
  }
}

// The pages and lists of one run serve the next: a flood of output after
// another leaves no garbage the size of the first behind.
class OutputStore {
  constructor(limits) {
    this.limits = limits;
    this.pages = [];
    // Offset after each shown line's line feed.
    this.lineEnds = new NumberList();
    // Error marks: start and end offsets, in turn.
    this.marks = new NumberList();
    this.clear();
  }

  clear() {
    this.size = 0;
    this.lineEnds.clear();
    this.marks.clear();
    // Where the scan for line feeds goes on; it stops at the shown part's end.
    this.scanned = 0;
    this.shownEnd = 0;
    this.longestLine = 0;
    // The totals the worker counted, sent or not.
    this.written = 0;
    this.lines = 0;
    this.errors = 0;
  }

  append(batch) {
    this.keep(batch.bytes);
    this.index();
    for (const offset of batch.marks) this.marks.push(offset);
    this.written = batch.written;
    this.lines = batch.lines;
    this.errors = batch.errors;
  }

  keep(bytes) {
    let from = 0;
    while (from < bytes.length) {
      const index = Math.floor(this.size / kStorePageBytes);
      if (index === this.pages.length) this.pages.push(new Uint8Array(kStorePageBytes));
      const page = this.pages[index];
      const at = this.size % kStorePageBytes;
      const part = Math.min(bytes.length - from, kStorePageBytes - at);
      page.set(bytes.subarray(from, from + part), at);
      from += part;
      this.size += part;
    }
  }

  // Finds the line feeds of the bytes not yet scanned, within the shown part.
  index() {
    const limit = Math.min(this.size, this.limits.shownBytes);
    while (this.scanned < limit && this.lineEnds.length < kShownLines) {
      const page = this.pages[Math.floor(this.scanned / kStorePageBytes)];
      const pageStart = this.scanned - (this.scanned % kStorePageBytes);
      const pageLimit = Math.min(limit - pageStart, kStorePageBytes);
      const found = page.indexOf(10, this.scanned - pageStart);
      if (found < 0 || found >= pageLimit) {
        this.scanned = pageStart + pageLimit;
        continue;
      }
      const end = pageStart + found + 1;
      this.longestLine = Math.max(this.longestLine, end - this.lineStart(this.lineEnds.length));
      this.lineEnds.push(end);
      this.scanned = end;
    }
    const full = this.lineEnds.length === kShownLines;
    this.shownEnd = full ? this.lineEnds.items[kShownLines - 1] : limit;
  }

  lineStart(line) {
    return line === 0 ? 0 : this.lineEnds.items[line - 1];
  }

  // Lines shown: the complete ones, and the line still being written.
  shownLines() {
    const complete = this.lineEnds.length;
    return this.lineStart(complete) < this.shownEnd ? complete + 1 : complete;
  }

  // Whether the output goes on past what is shown.
  truncated() {
    return this.written > this.shownEnd;
  }

  // The bytes of a shown line with its line end; at most `most` of them.
  lineBytes(line, most) {
    const start = this.lineStart(line);
    const end = line < this.lineEnds.length ? this.lineEnds.items[line] : this.shownEnd;
    return { start, bytes: this.slice(start, Math.min(end, start + most)), whole: end - start };
  }

  slice(start, end) {
    const first = Math.floor(start / kStorePageBytes);
    if (first === Math.floor((end - 1) / kStorePageBytes) || end <= start) {
      const at = start % kStorePageBytes;
      return this.pages[first] ? this.pages[first].subarray(at, at + (end - start)) : new Uint8Array(0);
    }
    const joined = new Uint8Array(end - start);
    for (let offset = start; offset < end;) {
      const at = offset % kStorePageBytes;
      const part = Math.min(end - offset, kStorePageBytes - at);
      joined.set(this.pages[Math.floor(offset / kStorePageBytes)].subarray(at, at + part), offset - start);
      offset += part;
    }
    return joined;
  }

  // The number of the first mark whose end lies after `offset` (mark ends
  // are sorted too): the mark of the error message at `offset`, which is
  // the number of that message in the run.
  markAfter(offset) {
    let pair = 0, high = this.marks.length / 2;
    while (pair < high) {
      const middle = (pair + high) >>> 1;
      if (this.marks.items[2 * middle + 1] <= offset) pair = middle + 1;
      else high = middle;
    }
    return pair;
  }

  // The marks that overlap [start, end), clipped to it, as offsets in it.
  marksWithin(start, end) {
    const found = [];
    for (let pair = this.markAfter(start); pair < this.marks.length / 2 && this.marks.items[2 * pair] < end; ++pair) {
      found.push([Math.max(this.marks.items[2 * pair], start) - start, Math.min(this.marks.items[2 * pair + 1], end) - start]);
    }
    return found;
  }

  // The shown line where the first error message is, or -1.
  firstErrorLine() {
    if (this.marks.length === 0) return -1;
    return this.lineEnds.upperBound(this.marks.items[0]);
  }

  // Everything kept, as a file to download.
  blob() {
    const parts = [];
    for (let at = 0; at < this.size; at += kStorePageBytes) {
      parts.push(this.pages[at / kStorePageBytes].subarray(0, Math.min(kStorePageBytes, this.size - at)));
    }
    return new Blob(parts, { type: 'text/plain' });
  }
}
