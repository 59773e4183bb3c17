// Runs script test files (tests/scripts/*.vt) and the examples against the
// WebAssembly build under node, and compares output bytes and exit status
// with what the native build must give. Cases that need files or arguments
// are skipped: the playground has neither.
//
//   node web/test/wasm_cases.js web/generated/vorn.js tests/scripts/float_rounding.vt examples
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

async function makeInterpreter(modulePath) {
  const createVorn = require(path.resolve(modulePath));
  const chunks = [];
  // The wasm file is handed over: this emscripten's loader fetches by URL
  // under node, which a file path is not.
  const module = await createVorn({
    wasmBinary: fs.readFileSync(modulePath.replace(/\.js$/, '.wasm')),
    onOutput: (bytes) => chunks.push(Buffer.from(bytes)),
  });
  return (script) => {
    chunks.length = 0;
    const at = module._malloc(script.length + 1);
    module.HEAPU8.set(script, at);
    const result = module._vorn_run(at, script.length);
    module._free(at);
    return { out: Buffer.concat(chunks), status: result & 255 };
  };
}

async function main() {
  const [modulePath, ...sources] = process.argv.slice(2);
  if (!modulePath || sources.length === 0) {
    console.error('usage: wasm_cases.js <vorn.js> <case file or examples folder>...');
    process.exit(2);
  }
  let run = await makeInterpreter(modulePath);
  let passed = 0, failed = 0, skipped = 0;
  for (const source of sources) {
    const cases = fs.statSync(source).isDirectory() ? exampleCases(source) : parseCaseFile(source);
    for (const c of cases) {
      if (c.skip) {
        ++skipped;
        continue;
      }
      let got;
      try {
        got = run(c.script);
      } catch (error) {
        got = { out: Buffer.from(`(the interpreter failed: ${error})`), status: -1 };
        run = await makeInterpreter(modulePath);
      }
      if (got.out.equals(c.out) && (c.anyStatus || got.status === c.status)) {
        ++passed;
      } else {
        ++failed;
        console.log(`FAIL ${path.basename(source)}: ${c.name}`);
        console.log(`  expected ${JSON.stringify(c.out.toString('latin1'))} status ${c.status}`);
        console.log(`  got      ${JSON.stringify(got.out.toString('latin1'))} status ${got.status}`);
      }
    }
  }
  console.log(`${passed} passed, ${failed} failed, ${skipped} skipped`);
  process.exit(failed ? 1 : 0);
}

main();
