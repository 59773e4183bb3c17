// Syntax highlighting for the editor: splits a script into the tokens the
// tokenizer sees (whitespace-separated words, string literals with their
// escapes, braces) and marks the keywords the interpreter itself reports.
'use strict';

function escapeHtml(text) {
  return text.replace(/[&<>]/g, (c) => ({ '&': '&amp;', '<': '&lt;', '>': '&gt;' })[c]);
}

// A string literal runs from its quote to the next quote not escaped by a
// backslash (or to the end of the text when none closes it).
function stringEnd(text, start) {
  let i = start + 1;
  while (i < text.length && text[i] !== '"') i += text[i] === '\\' ? 2 : 1;
  return Math.min(i + 1, text.length);
}

function highlightScript(text, keywords) {
  let html = '';
  let i = 0;
  while (i < text.length) {
    const c = text[i];
    if (/\s/.test(c)) {
      let j = i;
      while (j < text.length && /\s/.test(text[j])) ++j;
      html += escapeHtml(text.slice(i, j));
      i = j;
    } else if (c === '"') {
      const j = stringEnd(text, i);
      html += `<span class="string">${escapeHtml(text.slice(i, j))}</span>`;
      i = j;
    } else if (c === '{' || c === '}') {
      html += `<span class="brace">${c}</span>`;
      ++i;
    } else {
      let j = i;
      while (j < text.length && !/\s/.test(text[j]) && text[j] !== '{' && text[j] !== '}') ++j;
      const word = text.slice(i, j);
      const kind = keywords.has(word) ? 'keyword' : /^-?\d+(\.\d+)?([eE][-+]?\d+)?$/.test(word) ? 'number' : '';
      html += kind ? `<span class="${kind}">${escapeHtml(word)}</span>` : escapeHtml(word);
      i = j;
    }
  }
  // A final line feed needs a line of its own to keep both layers aligned.
  return html + '\n';
}
