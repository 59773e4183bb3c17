// The playground in headless Chromium (Debian's, driven by playwright-core,
// which downloads no browser), as a user drives it: serves web/ from a
// local static server and checks the runs (every example's exact output,
// statuses, error messages), output floods (Stop, memory, a million lines),
// deep nesting, the checker's marks in the editor and those of a run's
// errors, share links, the script kept across reloads, the keys, the
// phone and desktop layouts, the guide, and the messages of a page that
// cannot run. It reports the speed of the counting loop (the benchmarks in
// bench/ are where speed is judged) and can write the screenshots the docs
// show.
//
//   node browser_test.js [--native build/vorn] [--screenshots docs] [--chromium PATH]
'use strict';
const fs = require('fs');
const os = require('os');
const path = require('path');
const { chromium } = require('playwright-core');
const { serveFolder } = require('./static_server');
const { Playground, check, results } = require('./page_session');
const runs = require('./check_runs');
const floods = require('./check_floods');
const nesting = require('./check_nesting');
const around = require('./check_page');
const diagnostics = require('./check_diagnostics');

const repo = path.resolve(__dirname, '../..');

function parseOptions() {
  const options = { native: null, screenshots: null, chromium: null };
  for (let i = 2; i < process.argv.length; i += 2) options[process.argv[i].slice(2)] = process.argv[i + 1];
  if (options.native) options.native = path.resolve(options.native);
  return options;
}

// Chromium from the options, or the first on PATH.
function findChromium(given) {
  if (given) return given;
  for (const folder of (process.env.PATH || '').split(path.delimiter)) {
    for (const name of ['chromium', 'chromium-browser']) {
      const candidate = path.join(folder, name);
      if (fs.existsSync(candidate)) return candidate;
    }
  }
  throw new Error('no chromium on PATH (apt-get install chromium), and no --chromium given');
}

async function main() {
  const options = parseOptions();
  const server = await serveFolder(path.join(repo, 'web'));
  const unbuilt = await serveFolder(path.join(repo, 'web'), { hidden: ['generated'] });
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'vorn-chromium-'));
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: findChromium(options.chromium),
    headless: true,
    acceptDownloads: true,
    viewport: { width: 1280, height: 800 },
    args: ['--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
      '--disable-component-update', '--disable-sync'],
  });
  const started = Date.now();
  try {
    const page = context.pages()[0] || (await context.newPage());
    page.on('pageerror', (error) => check('no error on the page', false, String(error)));
    const playground = new Playground(page, server.url);
    await playground.open();
    const timing = await page.evaluate(() => ({
      loaded: performance.getEntriesByType('navigation')[0].loadEventEnd,
      ready: self.vornReadyAt,
    }));
    console.log(`load: page ${timing.loaded.toFixed(0)} ms, interpreter ready ${timing.ready.toFixed(0)} ms`);
    const firstVisit = await runs.timeLoop(playground);
    await runs.checkHighlighting(playground);
    await runs.checkExamples(playground);
    await runs.checkStatusAndErrors(playground);
    await runs.checkStreaming(playground);
    for (const flood of floods.kFloods) await floods.checkFlood(playground, profile, flood);
    await floods.checkMillionLines(playground);
    await nesting.checkScriptCases(playground);
    await nesting.checkConversionBound(playground, options.native);
    await diagnostics.checkMarksWhileTyping(playground, options.native);
    await diagnostics.checkWhileRunning(playground);
    await diagnostics.checkRunErrors(playground, options.native);
    await diagnostics.checkLongScript(playground);
    await around.checkShareLinks(playground, context);
    await around.checkKeptScript(playground);
    await around.checkKeys(playground);
    await around.checkLayouts(playground, options.screenshots);
    await around.checkGuide(playground);
    await around.checkUnavailable(context, unbuilt.url);
    await runs.reportSpeed(playground, options.native, firstVisit);
  } finally {
    await context.close();
    server.close();
    unbuilt.close();
    fs.rmSync(profile, { recursive: true, force: true });
  }
  console.log(`browser test: ${((Date.now() - started) / 1000).toFixed(0)} s`);
  console.log(`${results.passed} passed, ${results.failed} failed`);
  process.exit(results.failed ? 1 : 0);
}

main().catch((error) => {
  console.error(error);
  process.exit(1);
});
