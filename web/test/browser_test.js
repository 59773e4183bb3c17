// The playground in headless Chromium (Debian's, driven by playwright-core,
// which downloads no browser): serves web/ from a local static server, runs
// every example and compares its output with its .out file, runs a script
// that never ends and stops it while checking that the page stays
// responsive, and takes the screenshot the README shows. It also reports how
// long the page takes to load and the counting loop takes in the page and in
// the native build; the benchmarks in bench/ are where speed is judged, so
// neither is a check.
//
//   node browser_test.js [--native build/vorn] [--screenshot docs/playground.png]
'use strict';
const fs = require('fs');
const os = require('os');
const path = require('path');
const { execFileSync } = require('child_process');
const { chromium } = require('playwright-core');
const { serveFolder } = require('./static_server');

const repo = path.resolve(__dirname, '../..');
const options = { native: null, screenshot: null, chromium: '/usr/bin/chromium' };
for (let i = 2; i < process.argv.length; i += 2) options[process.argv[i].slice(2)] = process.argv[i + 1];

const results = { passed: 0, failed: 0 };
function check(name, ok, detail = '') {
  if (ok) ++results.passed;
  else ++results.failed;
  console.log(`${ok ? 'ok  ' : 'FAIL'} ${name}${detail ? `: ${detail}` : ''}`);
}

// Runs what the editor holds and waits for the run to end; gives the output
// pane's text and the status line.
async function runEditor(page, timeout = 30000) {
  await page.click('#run');
  await page.waitForFunction(() => /^exit status|failed/.test(document.getElementById('status').textContent), null, { timeout });
  return {
    output: await page.textContent('#output'),
    status: await page.textContent('#status'),
  };
}

async function setScript(page, script) {
  await page.fill('#source', script);
}

function milliseconds(status) {
  const found = status.match(/· (\d+) ms/);
  return found ? Number(found[1]) : NaN;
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

async function checkExamples(page) {
  const folder = path.join(repo, 'examples');
  const names = fs.readdirSync(folder).filter((n) => n.endsWith('.vorn')).sort();
  for (const name of names) {
    await page.selectOption('#examples', name.replace(/\.vorn$/, ''));
    const { output, status } = await runEditor(page);
    // The .out file holds the bytes vorn writes; the page shows its lines.
    const expected = fs
      .readFileSync(path.join(folder, name.replace(/\.vorn$/, '.out')), 'utf8')
      .replace(/\r\n/g, '\n');
    check(`example ${name}`, output === expected && status.startsWith('exit status'),
      output === expected ? '' : `got ${JSON.stringify(output.slice(0, 200))}`);
  }
}

// A script that writes a line and never ends: the line shows while it runs,
// the page answers at once, and Stop ends the run; the next run works.
async function checkStop(page) {
  await setScript(page, '"started" println\n{ 1 } { 1 } while');
  await page.click('#run');
  const streamed = await page
    .waitForFunction(() => document.getElementById('output').textContent === 'started\n', null, { timeout: 5000 })
    .then(() => true, () => false);
  check('output shows while the script runs', streamed, JSON.stringify(await page.textContent('#output')));
  // Frames keep coming and the editor takes typing while the script runs.
  const frames = await page.evaluate(() => new Promise((resolve) => {
    let count = 0;
    const start = performance.now();
    const tick = () => (performance.now() - start < 500 ? (++count, requestAnimationFrame(tick)) : resolve(count));
    requestAnimationFrame(tick);
  }));
  check('the page draws frames while a script runs', frames >= 10, `${frames} frames in 500 ms`);
  const started = Date.now();
  await page.type('#source', ' "typed"');
  const typed = await page.$eval('#highlight', (e) => e.textContent.includes('"typed"'));
  check('the editor takes typing while a script runs', typed, `${Date.now() - started} ms to type 8 keys`);
  check('the status says running', (await page.textContent('#status')).startsWith('running'));
  await page.click('#stop');
  const stopped = await page.waitForFunction(() => document.getElementById('status').textContent === 'stopped', null, { timeout: 2000 })
    .then(() => true, () => false);
  check('Stop ends a script that never ends', stopped);
  await page.waitForFunction(() => !document.getElementById('run').disabled, null, { timeout: 10000 });
  await setScript(page, '"again" println 3');
  const again = await runEditor(page);
  check('a script runs after a stop', again.output === 'again\n' && again.status.startsWith('exit status 3'), again.status);
}

async function checkMessagesAndStatus(page) {
  await setScript(page, '"before" println 1 0 / "never" println');
  const division = await runEditor(page);
  check('an error message shows in the output', division.output === 'before\nMathError: Devide by zero\n', JSON.stringify(division.output));
  await setScript(page, '300');
  const status = await runEditor(page);
  check('the exit status is the low 8 bits of the result', status.status.startsWith('exit status 44 (result 300)'), status.status);
  await setScript(page, 'g { g $ 1 + } = ; 6 { g $ ! } 1 if');
  const deep = await runEditor(page);
  check('block conversions nested too deep stop in order', deep.output === 'StackError: nesting too deep\n' && deep.status.startsWith('exit status 6'), deep.status);
}

async function checkHighlighting(page) {
  await setScript(page, 'x 5 = ; { "s" println } 1 if');
  const classes = await page.$$eval('#highlight span', (spans) => spans.map((s) => `${s.className}:${s.textContent}`));
  const want = ['number:5', 'keyword:=', 'keyword:;', 'brace:{', 'string:"s"', 'keyword:println', 'brace:}', 'number:1', 'keyword:if'];
  check('keywords, strings, numbers and braces are highlighted', JSON.stringify(classes) === JSON.stringify(want), JSON.stringify(classes));
}

async function measureLoop(page) {
  const loop = path.join(repo, 'bench/programs/loop.vorn');
  // A fresh worker first runs a short loop until the browser has made its
  // fast code; a script sent earlier runs in the quickly made code. The
  // page is loaded again for a fresh worker.
  await page.reload();
  await page.waitForFunction(() => self.vornReadyAt, null, { timeout: 10000 });
  console.log(`load again (files cached): interpreter ready ${(await page.evaluate(() => self.vornReadyAt)).toFixed(0)} ms`);
  await page.waitForFunction(() => document.body.dataset.warm === 'yes', null, { timeout: 20000 });
  await setScript(page, fs.readFileSync(loop, 'utf8'));
  const times = [];
  for (let i = 0; i < 5; ++i) times.push(milliseconds((await runEditor(page, 60000)).status));
  const browser = Math.min(...times);
  let line = `counting loop (bench/programs/loop.vorn): ${browser} ms in the page (runs: ${times.join(', ')} ms)`;
  if (options.native) {
    const native = nativeMilliseconds(options.native, loop);
    line += `, ${native.toFixed(0)} ms native: ${(browser / native).toFixed(2)}x`;
  }
  console.log(`speed: ${line}`);
}

async function main() {
  const server = await serveFolder(path.join(repo, 'web'));
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'vorn-chromium-'));
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: options.chromium,
    headless: true,
    viewport: { width: 1200, height: 720 },
    args: ['--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
      '--disable-background-networking', '--disable-component-update', '--disable-sync'],
  });
  try {
    const page = context.pages()[0] || (await context.newPage());
    page.on('pageerror', (error) => check('no error on the page', false, String(error)));
    await page.goto(`${server.url}/index.html`);
    await page.waitForFunction(() => document.getElementById('status').textContent === 'ready', null, { timeout: 10000 });
    // From the start of the navigation, as the page measures it.
    const timing = await page.evaluate(() => ({
      loaded: performance.getEntriesByType('navigation')[0].loadEventEnd,
      ready: self.vornReadyAt,
      worker: self.vornWorkerAt,
    }));
    console.log(`load: page ${timing.loaded.toFixed(0)} ms, worker started ${timing.worker.toFixed(0)} ms, interpreter ready ${timing.ready.toFixed(0)} ms`);
    await checkHighlighting(page);
    await checkExamples(page);
    await checkMessagesAndStatus(page);
    await checkStop(page);
    await measureLoop(page);
    if (options.screenshot) {
      await page.selectOption('#examples', 'fizzbuzz');
      await runEditor(page);
      await page.screenshot({ path: options.screenshot });
      console.log(`screenshot: ${options.screenshot}`);
    }
  } finally {
    await context.close();
    server.close();
    fs.rmSync(profile, { recursive: true, force: true });
  }
  console.log(`${results.passed} passed, ${results.failed} failed`);
  process.exit(results.failed ? 1 : 0);
}

main().catch((error) => {
  console.error(error);
  process.exit(1);
});
