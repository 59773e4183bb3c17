// Runs in the page: every example gives its exact bytes, the status line
// gives the exit status, error messages are told from output by the
// runtime's own reports (not by their text), output shows while a script
// runs, and the speed of the counting loop (reported, not judged).
'use strict';
const fs = require('fs');
const path = require('path');
const { execFileSync } = require('child_process');
const { Playground, check } = require('./page_session');
const { exampleCases } = require('./case_files');

const repo = path.resolve(__dirname, '../..');

async function checkExamples(playground) {
  for (const example of exampleCases(path.join(repo, 'examples'))) {
    await playground.chooseExample(example.name.replace(/\.vorn$/, ''));
    const status = await playground.run();
    const bytes = await playground.downloaded();
    check(`example ${example.name}: the download holds its exact output`, bytes.equals(example.out) && status.startsWith('exit status'),
      bytes.equals(example.out) ? '' : `got ${JSON.stringify(bytes.toString('latin1').slice(0, 120))}`);
  }
  // The pane itself: the first lines in sight, and the last ones once the
  // pane is scrolled to its end, are the example's.
  await playground.chooseExample('fizzbuzz');
  await playground.run();
  // The .out file holds the bytes vorn writes; the pane shows its lines.
  const expected = fs.readFileSync(path.join(repo, 'examples/fizzbuzz.out'), 'utf8').split('\r\n').slice(0, -1);
  const atEnd = await playground.visibleLines();
  await playground.page.$eval('#output', (pane) => { pane.scrollTop = 0; });
  await playground.settle();
  const atStart = await playground.visibleLines();
  check('the pane shows the first lines, and follows the output to its end',
    atStart.join('\n') === expected.slice(0, atStart.length).join('\n') && atEnd.join('\n') === expected.slice(-atEnd.length).join('\n') &&
    atStart.length > 10, `${atStart.length} lines in sight, from ${atStart[0]}; at the end, to ${atEnd[atEnd.length - 1]}`);
}

async function checkStatusAndErrors(playground) {
  const cases = [
    { script: '300', exit: 44, result: 300, lines: [], errors: [] },
    { script: '"before" println 1 0 / "never" println', exit: 0, result: 0,
      lines: ['before', 'MathError: Devide by zero'], errors: ['MathError: Devide by zero'] },
    // The same text written by the script is no error message.
    { script: '"MathError: Devide by zero" println "x" print 7 { 1 0 / } ! ;', exit: 0, result: 0,
      lines: ['MathError: Devide by zero', 'xMathError: Devide by zero'], errors: ['MathError: Devide by zero'] },
    { script: '7 "abc\\', exit: 7, result: 7,
      lines: ['TokenError: end of string was not found'], errors: ['TokenError: end of string was not found'] },
    { script: 'g { g $ ! } = ; 6 { g $ ! } 1 if', exit: 6, result: 6,
      lines: ['StackError: nesting too deep'], errors: ['StackError: nesting too deep'] },
  ];
  for (const c of cases) {
    const status = await playground.runScript(c.script);
    const lines = await playground.visibleLines();
    const errors = await playground.page.$$eval('#output .error-message', (spans) => spans.map((s) => s.textContent));
    const marked = await playground.page.isVisible('#errors');
    const exit = Playground.exitStatus(status);
    const ok = exit && exit.exit === c.exit && exit.result === c.result && JSON.stringify(lines) === JSON.stringify(c.lines) &&
      JSON.stringify(errors) === JSON.stringify(c.errors) && marked === c.errors.length > 0 &&
      (c.errors.length === 0 || (status.includes('error message') && (await playground.page.getAttribute('#status', 'class')) === 'errors'));
    check(`${JSON.stringify(c.script)}: status, lines and the error messages marked`, ok,
      `${status}; lines ${JSON.stringify(lines)}; marked ${JSON.stringify(errors)}`);
  }
}

async function checkHighlighting(playground) {
  await playground.setScript('x 5 = ; { "s" println } 1 if');
  const classes = await playground.page.$$eval('#highlight span', (spans) => spans.map((s) => `${s.className}:${s.textContent}`));
  const want = ['number:5', 'keyword:=', 'keyword:;', 'brace:{', 'string:"s"', 'keyword:println', 'brace:}', 'number:1', 'keyword:if'];
  check('keywords, strings, numbers and braces are highlighted', JSON.stringify(classes) === JSON.stringify(want), JSON.stringify(classes));
  // Only the lines in sight are highlighted: a string that starts far above
  // them is still one.
  await playground.setScript(`"${'a string of many lines\n'.repeat(300)}" println`);
  await playground.page.$eval('#source', (area) => { area.scrollTop = area.scrollHeight / 2; });
  await playground.settle();
  const inSight = await playground.page.$eval('#highlight .layer-text', (layer) => [layer.firstChild.className,
    Number(layer.dataset.from) > 0]);
  check('a string begun far above the lines in sight is highlighted as one', inSight[0] === 'string' && inSight[1],
    JSON.stringify(inSight));
}

// A script that writes a line and never ends: the line shows while it
// runs, the editor takes typing, and Stop ends it; the next run works.
async function checkStreaming(playground) {
  const { page } = playground;
  // A table of twenty lines written at once, then a computation that never
  // ends: all of the table shows while it runs.
  await playground.setScript('i 0 = ; { i $ println i i $ 1 + = ; } { i $ 20 < } while\n{ 1 } { 1 } while');
  await page.click('#run');
  const streamed = await page.waitForFunction(() => document.querySelectorAll('#output .output-line')[19]?.textContent === '19', null, { timeout: 5000 })
    .then(() => true, () => false);
  check('output shows while the script runs, every line written before it computes', streamed,
    JSON.stringify(await playground.visibleLines()));
  await page.type('#source', ' "typed"');
  check('the editor takes typing while a script runs', await page.$eval('#highlight', (e) => e.textContent.includes('"typed"')));
  await page.click('#stop');
  check('Stop ends a script that never ends, and says after how long', /^stopped after \d+\.\d\d s$/.test(await playground.status()), await playground.status());
  const again = await playground.runScript('"again" println 3');
  check('a script runs after a stop', again.startsWith('exit status 3') && (await playground.visibleLines()).join() === 'again', again);
}

// The native build's time for a script, best of three, from the start of
// the process to its end.
function nativeMilliseconds(vorn, script) {
  let best = Infinity;
  for (let i = 0; i < 3; ++i) {
    const start = process.hrtime.bigint();
    execFileSync(vorn, [script], { stdio: ['ignore', 'ignore', 'inherit'] });
    best = Math.min(best, Number(process.hrtime.bigint() - start) / 1e6);
  }
  return best;
}

const kLoop = path.join(repo, 'bench/programs/loop.vorn');

// The counting loop, run as soon as the page is ready.
async function timeLoop(playground) {
  await playground.setScript(fs.readFileSync(kLoop, 'utf8'));
  return Playground.milliseconds(await playground.run(60000));
}

// The counting loop: `firstVisit` is its time at once after the page's
// first load (the browser's optimised code comes about a second later);
// then at once after a reload, which finds the optimised code in the
// browser's cache, and after a pause. No warm-up runs beside them.
async function reportSpeed(playground, native, firstVisit) {
  await playground.open();
  const times = [await timeLoop(playground)];
  await playground.page.waitForTimeout(1000);
  for (let i = 0; i < 3; ++i) times.push(Playground.milliseconds(await playground.run(60000)));
  let line = `counting loop (bench/programs/loop.vorn) in the page: ${firstVisit} ms at once after the first load, ` +
    `${times[0]} ms at once after a reload, then ${times.slice(1).join(', ')} ms`;
  if (native) {
    const nativeTime = nativeMilliseconds(native, kLoop);
    line += `; ${nativeTime.toFixed(0)} ms native (${(Math.min(...times) / nativeTime).toFixed(2)}x)`;
  }
  console.log(`speed: ${line}`);
}

module.exports = { checkExamples, checkStatusAndErrors, checkHighlighting, checkStreaming, timeLoop, reportSpeed };
