// Runs script test files (tests/scripts/*.vt) and the examples against the
// WebAssembly build under node, and compares output bytes and exit status
// with what the native build must give. Cases that need files or arguments
// are skipped: the playground has neither.
//
//   node web/test/wasm_cases.js web/generated/vorn.js tests/scripts/float_rounding.vt examples
'use strict';
const fs = require('fs');
const path = require('path');

const { parseCaseFile, exampleCases } = require('./case_files');

async function makeInterpreter(modulePath) {
  const createVorn = require(path.resolve(modulePath));
  const chunks = [];
  // The wasm file is handed over: this emscripten's loader fetches by URL
  // under node, which a file path is not.
  const module = await createVorn({
    wasmBinary: fs.readFileSync(modulePath.replace(/\.js$/, '.wasm')),
    onBatch: (bytes) => chunks.push(Buffer.from(bytes)),
    onEnd: () => {},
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
