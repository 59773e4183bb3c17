// Syntax highlighting for the editor: splits a script into the tokens the
// tokenizer sees (whitespace-separated words, string literals with their
// escapes, braces) and marks the keywords the interpreter itself reports.
'use strict';

function escapeHtml(text) {
  return text.replace(/[&<>]/g, (c) => ({ '&': '&amp;', '<': '&lt;', '>': '&gt;' })[c]);
}

function isBlank(text, i) {
  const code = text.charCodeAt(i);
  if (code < 0x80) return code === 32 || (code >= 9 && code <= 13);
  return /\s/.test(text[i]);
}

// A string literal runs from its quote to the next quote not escaped by a
// backslash (or to the end of the text when none closes it).
function stringEnd(text, start) {
  let i = start + 1;
  while (i < text.length && text[i] !== '"') i += text[i] === '\\' ? 2 : 1;
  return Math.min(i + 1, text.length);
}

// The token at `i` as the highlighting reads it, and where it ends: a run of
// blanks, a string, a brace, or a word (up to a blank or a brace).
function tokenAt(text, i) {
  let j = i + 1;
  if (isBlank(text, i)) {
    while (j < text.length && isBlank(text, j)) ++j;
    return ['blank', j];
  }
  if (text[i] === '"') return ['string', stringEnd(text, i)];
  if (text[i] === '{' || text[i] === '}') return ['brace', j];
  while (j < text.length && !isBlank(text, j) && text[j] !== '{' && text[j] !== '}') ++j;
  return ['word', j];
}

// Where the token that holds `from` starts (only a string, or the blanks
// before a line, go on from one line to the next).
function tokenStartAt(text, from) {
  let i = 0;
  while (i < from) {
    const end = tokenAt(text, i)[1];
    if (end > from) return i;
    i = end;
  }
  return i;
}

function wordClass(word, keywords) {
  if (keywords.has(word)) return 'keyword';
  return /^-?\d+(\.\d+)?([eE][-+]?\d+)?$/.test(word) ? 'number' : '';
}

// The markup of the characters [from, to) of a script (the whole of it by
// default); `from` starts a line.
function highlightScript(text, keywords, from = 0, to = text.length) {
  let html = '';
  const piece = (start, end) => escapeHtml(text.slice(Math.max(start, from), Math.min(end, to)));
  for (let i = tokenStartAt(text, from); i < to;) {
    const [kind, end] = tokenAt(text, i);
    const shown = piece(i, end);
    if (kind === 'blank') html += shown;
    else if (kind === 'word') {
      const word = wordClass(text.slice(i, end), keywords);
      html += word ? `<span class="${word}">${shown}</span>` : shown;
    } else html += `<span class="${kind}">${shown}</span>`;
    i = end;
  }
  return html;
}
