// Output that floods the page: Stop takes effect at once however the script
// writes and however Stop is given, the tab's memory stays bounded, and
// while a script writes a million lines the page answers input at once and
// shows the whole output soon after the run.
//
// The page's targets are 100 ms for Stop and for the longest task of its
// thread, and 300 MB for the tab's memory. The checks allow twice the
// times, for a loaded machine, and report what was measured.
'use strict';
const { Playground, check } = require('./page_session');
const { tabMemory } = require('./process_memory');

const kStopMilliseconds = 200;
const kLongestTaskMilliseconds = 200;
const kInputMilliseconds = 200;
const kTabMegabytes = 300;

const kFloods = [
  { name: 'numbers, a line each', script: 'i 0 = ; { i $ println i i $ 1 + = ; } { 1 } while', seconds: 5, stop: 'click' },
  { name: 'error messages', script: '{ { 1 0 / } ! } { 1 } while', seconds: 2, stop: 'script' },
  { name: 'one endless line', script: 'x "abcdefghijklmnopqrstuvwxyz0123456789" = ; { x $ print } { 1 } while', seconds: 2, stop: 'Escape' },
];

// In the page: when a click on Stop (or Escape) came, and when the page
// had drawn the stop.
function watchStop(page) {
  return page.evaluate(() => {
    const probe = (self.stopProbe = {});
    const heard = (event) => {
      if (probe.givenAt === undefined) probe.givenAt = event.timeStamp;
    };
    document.getElementById('stop').addEventListener('click', heard, { once: true });
    document.addEventListener('keydown', heard, { once: true, capture: true });
    new MutationObserver((_, observer) => {
      if (!document.getElementById('status').textContent.startsWith('stopped')) return;
      observer.disconnect();
      requestAnimationFrame(() => { probe.drawnAt = performance.now(); });
    }).observe(document.getElementById('status'), { childList: true, characterData: true, subtree: true });
  });
}

async function giveStop(page, how) {
  if (how === 'click') await page.click('#stop');
  else if (how === 'script') await page.evaluate(() => document.getElementById('stop').click());
  else await page.keyboard.press(how);
}

async function checkFlood(playground, profile, flood) {
  const { page } = playground;
  await playground.setScript(flood.script);
  const before = tabMemory(profile);
  await page.click('#run');
  let most = { owned: 0, share: 0 };
  const end = Date.now() + flood.seconds * 1000;
  while (Date.now() < end) {
    const now = tabMemory(profile);
    most = { owned: Math.max(most.owned, now.owned), share: Math.max(most.share, now.share) };
    await page.waitForTimeout(200);
  }
  await watchStop(page);
  await giveStop(page, flood.stop);
  await page.waitForFunction(() => self.stopProbe.drawnAt !== undefined, null, { timeout: 10000 });
  const latency = await page.evaluate(() => self.stopProbe.drawnAt - self.stopProbe.givenAt);
  await playground.settle();
  const counted = await page.textContent('#line-count');
  await page.waitForTimeout(500);
  const later = await page.textContent('#line-count');
  check(`flood of ${flood.name}: Stop (${flood.stop}) after ${flood.seconds} s is drawn within ${kStopMilliseconds} ms, and no output comes after it`,
    latency < kStopMilliseconds && counted === later, `${latency.toFixed(0)} ms; ${counted}`);
  check(`flood of ${flood.name}: the tab stays under ${kTabMegabytes} MB`, most.owned < kTabMegabytes,
    `at most ${most.owned.toFixed(0)} MB of its own (${before.owned.toFixed(0)} MB before the run), ` +
    `${most.share.toFixed(0)} MB with its share of the browser's shared pages`);
  await playground.ready();
}

// In the page: the longest task of its thread, and the longest time from
// an input to the frame that showed it, from now on.
function watchResponsiveness(page) {
  return page.evaluate(() => {
    const probe = (self.responsiveness = { longestTask: 0, longestInput: 0, inputs: 0 });
    new PerformanceObserver((list) => {
      for (const entry of list.getEntries()) probe.longestTask = Math.max(probe.longestTask, entry.duration);
    }).observe({ type: 'longtask' });
    new PerformanceObserver((list) => {
      for (const entry of list.getEntries()) {
        if (!['keydown', 'keypress', 'keyup', 'input', 'beforeinput'].includes(entry.name)) continue;
        ++probe.inputs;
        probe.longestInput = Math.max(probe.longestInput, entry.duration);
      }
    }).observe({ type: 'event', durationThreshold: 16 });
    document.getElementById('run').addEventListener('click', (event) => { probe.clickedAt = event.timeStamp; }, { once: true });
  });
}

async function checkMillionLines(playground) {
  const { page } = playground;
  const million = 1000000;
  await playground.setScript(`i 0 = ; { i $ println i i $ 1 + = ; } { i $ ${million} < } while`);
  await watchResponsiveness(page);
  await page.click('#run');
  // Typing goes on while the script runs and while its output is drawn.
  await page.focus('#source');
  let typed = 0;
  let ended = false;
  const waiting = playground.waitForEnd(60000).then((status) => { ended = true; return status; });
  while (!ended && typed < 400) {
    await page.keyboard.press('x');
    ++typed;
    await page.waitForTimeout(20);
  }
  const status = await waiting;
  // The whole output is shown once the last line is in sight.
  await page.waitForFunction((last) => {
    const lines = [...document.querySelectorAll('#output .output-line')];
    if (lines.length && lines[lines.length - 1].textContent === last) self.responsiveness.shownAt = performance.now();
    return self.responsiveness.shownAt !== undefined;
  }, String(million - 1), { polling: 'raf', timeout: 30000 });
  const probe = await page.evaluate(() => self.responsiveness);
  const run = Playground.milliseconds(status);
  const shown = probe.shownAt - probe.clickedAt;
  const lineCount = await page.textContent('#line-count');
  console.log(`a million lines: the run took ${run} ms in the worker, shown whole ${shown.toFixed(0)} ms after the click; ` +
    `longest task ${probe.longestTask.toFixed(0)} ms, longest input to frame ${probe.longestInput.toFixed(0)} ms (${typed} keys typed)`);
  check(`a million lines: the page's longest task stays under ${kLongestTaskMilliseconds} ms`, probe.longestTask < kLongestTaskMilliseconds,
    `${probe.longestTask.toFixed(0)} ms`);
  check(`a million lines: typing shows within ${kInputMilliseconds} ms throughout`, probe.longestInput < kInputMilliseconds && typed >= 3,
    `${probe.longestInput.toFixed(0)} ms over ${typed} keys`);
  check('a million lines: all are shown within twice the run plus a second', shown <= 2 * run + 1000 && lineCount === '1,000,000 lines',
    `${shown.toFixed(0)} ms for a run of ${run} ms; ${lineCount}`);
}

module.exports = { kFloods, checkFlood, checkMillionLines, watchResponsiveness, kInputMilliseconds, kLongestTaskMilliseconds };
