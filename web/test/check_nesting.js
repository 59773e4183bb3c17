// Deep nesting in the page: the nesting cases of the script tests give the
// native bytes and exit statuses, and so do recursions through block
// conversions within the playground's own bound for them; past that bound
// the page says that it is its own, as the guide does.
'use strict';
const fs = require('fs');
const os = require('os');
const path = require('path');
const { execFileSync } = require('child_process');
const { Playground, check } = require('./page_session');
const { parseCaseFile } = require('./case_files');

const repo = path.resolve(__dirname, '../..');

function deepCases() {
  const nesting = parseCaseFile(path.join(repo, 'tests/scripts/nesting.vt'));
  const delivered = parseCaseFile(path.join(repo, 'tests/scripts/delivered.vt'))
    .filter((c) => c.out.toString('latin1').includes('nesting too deep'));
  return [...nesting, ...delivered].filter((c) => !c.skip);
}

async function runCase(playground, script) {
  const status = await playground.runScript(script, 60000);
  return { status, out: await playground.downloaded(), note: await playground.page.textContent('#notes') };
}

async function checkScriptCases(playground) {
  for (const c of deepCases()) {
    const got = await runCase(playground, c.script.toString('utf8'));
    const exit = Playground.exitStatus(got.status);
    check(`nesting case "${c.name}"`, got.out.equals(c.out) && exit && exit.exit === c.status,
      `${got.status}; ${JSON.stringify(got.out.toString('latin1').slice(0, 80))}`);
  }
}

// The native build's output and exit status for a script.
function native(vorn, script) {
  const file = path.join(fs.mkdtempSync(path.join(os.tmpdir(), 'vorn-case-')), 'case.vorn');
  fs.writeFileSync(file, script);
  try {
    return { out: execFileSync(vorn, [file]), exit: 0 };
  } catch (failure) {
    return { out: failure.stdout, exit: failure.status };
  } finally {
    fs.rmSync(path.dirname(file), { recursive: true });
  }
}

// Recursion through "+" converting a block: depth levels of it.
function recursion(depth) {
  return `n 0 = ; f { n n $ 1 + = ; { 0 } { f $ 1 + } n $ ${depth} > ? } = ; f $ ! println n $ println`;
}

async function checkConversionBound(playground, vorn) {
  const bound = await playground.page.evaluate(() => limits.nativeLevels);
  const within = await runCase(playground, recursion(bound - 8));
  const expected = `${bound - 8}\r\n${bound - 7}\r\n`;
  const nativeWithin = vorn ? native(vorn, recursion(bound - 8)) : { out: Buffer.from(expected), exit: 0 };
  check(`block conversions ${bound - 8} deep give the native result`,
    within.out.equals(nativeWithin.out) && within.out.toString() === expected && within.status.startsWith(`exit status ${nativeWithin.exit}`) && !within.note,
    `${within.status}; ${JSON.stringify(within.out.toString())}`);
  for (const script of [recursion(100000), 'f { f $ 1 + } = ; f $ ! println']) {
    const beyond = await runCase(playground, script);
    check(`past ${bound} block conversions the run stops in order and the page names its bound: ${script}`,
      beyond.out.toString() === 'StackError: nesting too deep\r\n' && beyond.status.startsWith('exit status') &&
      beyond.note.includes(`more than ${bound} deep`) && beyond.note.includes('1,000,000'), `${beyond.status}; ${beyond.note.slice(0, 90)}`);
  }
}

module.exports = { checkScriptCases, checkConversionBound };
