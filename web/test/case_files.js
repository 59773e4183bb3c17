// The script tests' case files (tests/scripts/*.vt, see its README.md) and
// the examples, read as cases for the WebAssembly build: the script as
// bytes, the exact output bytes (line feeds as CR LF, as written) and the
// exit status. Cases that need files or arguments are marked to skip: the
// playground has neither.
'use strict';
const fs = require('fs');
const path = require('path');

// The escapes of case files: \n \r \t \\ \xHH.
function unescape(text) {
  const bytes = [];
  for (let i = 0; i < text.length; ++i) {
    if (text[i] !== '\\' || i + 1 >= text.length) {
      bytes.push(...Buffer.from(text[i], 'utf8'));
      continue;
    }
    const next = text[++i];
    if (next === 'n') bytes.push(10);
    else if (next === 'r') bytes.push(13);
    else if (next === 't') bytes.push(9);
    else if (next === 'x') {
      bytes.push(parseInt(text.substr(i + 1, 2), 16));
      i += 2;
    } else bytes.push(...Buffer.from(next, 'utf8'));
  }
  return Buffer.from(bytes);
}

// Each line feed the script writes arrives as CR LF.
function asWritten(expected) {
  const bytes = [];
  for (const byte of expected) {
    if (byte === 10) bytes.push(13);
    bytes.push(byte);
  }
  return Buffer.from(bytes);
}

function parseCaseFile(file) {
  const cases = [];
  let current = null;
  let inScript = false;
  for (const line of fs.readFileSync(file, 'utf8').split('\n')) {
    if (line.startsWith('=== ')) {
      current = { name: line.slice(4), script: [], out: [], status: 0, directives: [] };
      cases.push(current);
      inScript = true;
    } else if (!current) {
      continue;
    } else if (line.startsWith('--- ')) {
      inScript = false;
      const out = line.match(/^--- out:(?: (.*))?$/);
      const status = line.match(/^--- status: (\d+)$/);
      if (out) current.out.push(out[1] || '');
      else if (status) current.status = Number(status[1]);
    } else if (inScript) {
      if (current.script.length === 0 && line.startsWith('@')) current.directives.push(line);
      else current.script.push(line);
    }
  }
  return cases.map((c) => {
    const escaped = c.directives.some((d) => d === '@escaped');
    const needsFiles = c.directives.some((d) => /^@(file|args|path)\b/.test(d));
    const text = c.script.join('\n');
    return {
      name: c.name,
      skip: needsFiles,
      script: escaped ? unescape(text) : Buffer.from(text, 'utf8'),
      out: asWritten(unescape(c.out.join(''))),
      status: c.status,
    };
  });
}

function exampleCases(folder) {
  return fs
    .readdirSync(folder)
    .filter((name) => name.endsWith('.vorn'))
    .sort()
    .map((name) => ({
      name,
      skip: false,
      script: fs.readFileSync(path.join(folder, name)),
      // The .out files hold the bytes vorn writes, CR LF line ends and all.
      out: fs.readFileSync(path.join(folder, name.replace(/\.vorn$/, '.out'))),
      status: 0,
      anyStatus: true,
    }));
}

module.exports = { parseCaseFile, exampleCases };
