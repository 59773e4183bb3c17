// The interpreter and the checker count places in bytes of the script's
// UTF-8; the editor counts UTF-16 units of its text. These turn the one into
// the other, for the checking worker and the page alike.
'use strict';

function utf8Bytes(codePoint) {
  return codePoint < 0x80 ? 1 : codePoint < 0x800 ? 2 : codePoint < 0x10000 ? 3 : 4;
}

// The index in `text` of each byte offset of `offsets` (in any order), in one
// walk over the text. A lone surrogate counts as the three bytes of U+FFFD,
// which is what TextEncoder makes of it.
function indicesOfBytes(text, offsets) {
  const order = offsets.map((_, i) => i).sort((a, b) => offsets[a] - offsets[b]);
  const indices = new Array(offsets.length);
  let index = 0;
  let byte = 0;
  for (const k of order) {
    while (byte < offsets[k] && index < text.length) {
      const codePoint = text.codePointAt(index);
      byte += utf8Bytes(codePoint);
      index += codePoint > 0xffff ? 2 : 1;
    }
    indices[k] = index;
  }
  return indices;
}

// The 1-based line and column (in characters) of `index` in `text`.
function lineAndColumn(text, index, lineStarts) {
  let low = 0;
  let high = lineStarts.length;
  while (high - low > 1) {
    const middle = (low + high) >> 1;
    if (lineStarts[middle] <= index) low = middle;
    else high = middle;
  }
  let column = 1;
  for (let at = lineStarts[low]; at < index; ++column) at += text.codePointAt(at) > 0xffff ? 2 : 1;
  return { line: low + 1, column };
}
