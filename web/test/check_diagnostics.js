// The problems in the editor: vornkit's checker marks the mistakes of a
// script as it is typed, at the places and with the messages of the native
// `vornkit check` (when the native build is given), in characters where the
// text is no ASCII; the marks lie under their text as it scrolls, a tip and
// the list give their messages, the list leads to them, and they go when
// the text is mended. Checks go on while a script runs. After a run, the
// places of its errors are marked where `vornkit run` says they are, and a
// click on an error message in the output leads there. A script of 10,000
// lines is checked without making typing lag.
'use strict';
const path = require('path');
const { spawnSync } = require('child_process');
const { check } = require('./page_session');
const { watchResponsiveness, kInputMilliseconds, kLongestTaskMilliseconds } = require('./check_floods');

// Mistakes a script writer makes: a misspelt keyword, a misspelt
// variable, a variable never read, and a string left open; with letters of
// two and three UTF-8 bytes before them on their lines.
const kMistakes = '"héllo wörld" prinln\ncount 0 =\n"€" print cuont $ println\n"unclosed';
const kMended = '"héllo wörld" println\ncount 0 =\n"€" print count $ println\n"closed"';
// Without the native vornkit: what it says of kMistakes (line, byte column,
// check).
const kExpectedWithout = [[1, 16, 'misspelt-keyword'], [2, 1, 'unused-variable'], [3, 11, 'unknown-variable'],
  [4, 1, 'open-string']];

function vornkit(vorn) {
  return vorn ? path.join(path.dirname(vorn), 'vornkit') : null;
}

// The native checker's diagnostics of `script`, as [line, byte column,
// severity, check, message].
function nativeDiagnostics(kit, script) {
  const ran = spawnSync(kit, ['check', '--format=json', '-'], { input: script });
  return JSON.parse(ran.stdout.toString()).map((d) => [d.line, d.column, d.severity, d.check, d.message]);
}

// The column in characters of a byte column of a line of `script`.
function characterColumn(script, line, byteColumn) {
  const bytes = Buffer.from(script.split('\n')[line - 1]);
  return Array.from(bytes.subarray(0, byteColumn - 1).toString()).length + 1;
}

// The places `vornkit run` gives the errors of `script`: "line:column"
// in bytes, one per message.
function nativeErrorPlaces(kit, script) {
  const ran = spawnSync(kit, ['run', '-'], { input: script });
  return ran.stderr.toString().split('\n').map((line) => line.match(/^<stdin>:(\d+):(\d+): (\w+Error: .*)$/))
    .filter((found) => found).map((found) => ({ line: Number(found[1]), column: Number(found[2]), message: found[3] }));
}

// The problems as the list shows them, and the marks as drawn: each mark's
// text, kind, and whether it lies where the highlighted copy of the text
// has the same characters.
function shownProblems(page) {
  return page.evaluate(() => {
    // Both layers copy the lines in sight, from the text's character `from`.
    const inner = document.querySelector('#marks .layer-text');
    const highlight = document.querySelector('#highlight .layer-text');
    // The box of characters [from, to) of the highlighted copy.
    const boxOf = (from, to) => {
      const walker = document.createTreeWalker(highlight, NodeFilter.SHOW_TEXT);
      const range = document.createRange();
      let at = Number(highlight.dataset.from);
      for (let node = walker.nextNode(); node; node = walker.nextNode()) {
        const end = at + node.length;
        if (from >= at && from < end) range.setStart(node, from - at);
        if (to > at && to <= end) range.setEnd(node, to - at);
        at = end;
      }
      return range.getClientRects()[0];
    };
    const marks = [];
    let at = Number(inner.dataset.from);
    for (const node of inner.childNodes) {
      const length = node.textContent.length;
      if (node.nodeType === Node.ELEMENT_NODE) {
        const mine = node.getClientRects()[0];
        const there = boxOf(at, at + length);
        const aligned = !!there && Math.abs(mine.left - there.left) < 1 && Math.abs(mine.top - there.top) < 1;
        marks.push({ text: node.textContent, kind: node.className.replace('mark ', ''), aligned });
      }
      at += length;
    }
    const count = document.getElementById('problem-count');
    return {
      list: [...document.querySelectorAll('#problem-list .problem')].map((b) => b.textContent),
      count: count.hidden ? '' : count.textContent,
      marks,
    };
  });
}

async function waitForCheckOf(page, text) {
  await page.waitForFunction((length) => self.vornLastCheck && self.vornLastCheck.length === length, text.length,
    { timeout: 15000 });
  await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve))));
}

// Types `text` in place of the editor's, key by key at its end.
async function typeScript(playground, text) {
  await playground.setScript('');
  await playground.page.focus('#source');
  await playground.page.keyboard.type(text);
}

async function checkMarksWhileTyping(playground, vorn) {
  const { page } = playground;
  const kit = vornkit(vorn);
  await typeScript(playground, kMistakes);
  await waitForCheckOf(page, kMistakes);
  const shown = await shownProblems(page);
  const expected = kit
    ? nativeDiagnostics(kit, kMistakes).map(([line, column, severity, name, message]) =>
      `${line}:${characterColumn(kMistakes, line, column)} ${severity}: ${message} [${name}]`)
    : null;
  const places = shown.list.map((entry) => entry.split(' ')[0]);
  const placesWithout = kExpectedWithout.map(([line, column]) => `${line}:${characterColumn(kMistakes, line, column)}`);
  check('typed mistakes are listed with the places and messages of vornkit check, in characters',
    kit ? JSON.stringify(shown.list) === JSON.stringify(expected) : JSON.stringify(places) === JSON.stringify(placesWithout),
    JSON.stringify(shown.list));
  check('the marks lie under the mistakes themselves', JSON.stringify(shown.marks.map((m) => `${m.kind} ${m.text}`)) ===
    JSON.stringify(['warning prinln', 'warning count', 'warning cuont', 'error "']) && shown.marks.every((m) => m.aligned) &&
    shown.count === '4 problems', `${JSON.stringify(shown.marks)}; ${shown.count}`);

  // The tip of a mark under the pointer.
  const mark = await page.$('#marks .mark.warning');
  const box = await mark.boundingBox();
  await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2);
  await page.waitForSelector('#mark-tip:not([hidden])', { timeout: 2000 }).catch(() => null);
  const tip = await page.textContent('#mark-tip');
  check('the tip over a mark gives its message', tip.includes('"prinln" is no keyword') && (await page.isVisible('#mark-tip')), tip);
  await page.mouse.move(1, 1);

  // An entry of the list puts the caret on its mistake.
  await page.click('#problem-list .problem >> text=cuont');
  const selected = await page.$eval('#source', (area) => area.value.slice(area.selectionStart, area.selectionEnd));
  check('an entry of the list selects its mistake', selected === 'cuont', JSON.stringify(selected));

  // Scrolled: the marks move with the text.
  const many = `${'\n'.repeat(60)}${kMistakes}`;
  await playground.setScript(many);
  await waitForCheckOf(page, many);
  await page.$eval('#source', (area) => { area.scrollTop = area.scrollHeight; });
  await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve))));
  const scrolled = await shownProblems(page);
  check('scrolled, the marks stay under their text', scrolled.marks.length === 4 && scrolled.marks.every((m) => m.aligned),
    JSON.stringify(scrolled.marks));

  // Lines put in above move the marks at once, before the next check.
  await page.$eval('#source', (area) => {
    area.scrollTop = 0;
    area.focus();
    area.setSelectionRange(0, 0);
    document.execCommand('insertText', false, '\n\n');
  });
  await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve))));
  const moved = await shownProblems(page);
  const checkedSince = await page.evaluate(() => self.vornLastCheck.length);
  check('marks move with the lines put in above them, before the next check',
    checkedSince === many.length && moved.marks.length === 4 && moved.marks.every((m) => m.aligned), JSON.stringify(moved.marks));

  await playground.setScript(kMended);
  await waitForCheckOf(page, kMended);
  const mended = await shownProblems(page);
  const nativeMended = kit ? nativeDiagnostics(kit, kMended) : [];
  check('mended, the marks and the count go', mended.marks.length === 0 && mended.count === '' && mended.list.length === 0 &&
    nativeMended.length === 0, JSON.stringify(mended));
}

// A script that never ends runs in the other worker: checks go on.
async function checkWhileRunning(playground) {
  const { page } = playground;
  await playground.setScript('{ } { 1 } while');
  await page.click('#run');
  const typed = '{ } { 1 } while prinln';
  await page.focus('#source');
  await page.keyboard.press('End');
  await page.keyboard.type(' prinln');
  await waitForCheckOf(page, typed);
  const shown = await shownProblems(page);
  check('the text is checked while a script runs', shown.list.length === 1 && shown.list[0].includes('prinln'),
    JSON.stringify(shown.list));
  await page.click('#stop');
  await playground.ready();
}

// The places of a run's errors: `vornkit run`'s, once each however often
// the run met them, and reached from the output.
async function checkRunErrors(playground, vorn) {
  const { page } = playground;
  const kit = vornkit(vorn);
  const cases = [
    { script: '1 0 /', marks: ['/'], places: ['1:5'], times: [1] },
    // Three passes divide by zero in the body, and then the string is cut.
    { script: '"ü" print i 0 = ;\n{ i i $ 1 + = ; 7 0 / } { i $ 3 < } while\n"cut\\', marks: ['/', '"cut\\'],
      places: ['2:21', '3:1'], times: [3, 1] },
  ];
  for (const c of cases) {
    await playground.runScript(c.script);
    await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve))));
    const shown = await shownProblems(page);
    const runs = shown.list.filter((entry) => entry.includes('run error'));
    const places = runs.map((entry) => entry.split(' ')[0]);
    const nativePlaces = kit
      ? [...new Set(nativeErrorPlaces(kit, c.script).map((e) => `${e.line}:${characterColumn(c.script, e.line, e.column)}`))]
      : c.places;
    const times = runs.map((entry) => Number((entry.match(/\((\d+) times\)/) || [0, 1])[1]));
    check(`a run's errors are marked where vornkit run places them: ${JSON.stringify(c.script)}`,
      JSON.stringify(places) === JSON.stringify(c.places) && JSON.stringify(nativePlaces) === JSON.stringify(c.places) &&
      JSON.stringify(shown.marks.filter((m) => m.kind === 'run').map((m) => m.text)) === JSON.stringify(c.marks) &&
      JSON.stringify(times) === JSON.stringify(c.times), `${JSON.stringify(runs)}; native ${JSON.stringify(nativePlaces)}`);
  }
  // The last error message of the output leads to the cut string.
  await page.click('#output .error-message >> nth=-1');
  const selected = await page.$eval('#source', (area) => area.value.slice(area.selectionStart, area.selectionEnd));
  check('a click on an error message in the output selects its place', selected === '"cut\\', JSON.stringify(selected));
  await page.keyboard.press('End');
  await page.keyboard.type(' ');
  await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve))));
  const edited = await shownProblems(page);
  check('an edit takes the marks of the run away', !edited.marks.some((m) => m.kind === 'run'), JSON.stringify(edited.marks));
}

// 10,000 lines with a mistake in every tenth: the time of a check, and how
// soon typed keys show while the text is checked again after each.
async function checkLongScript(playground) {
  const { page } = playground;
  const lines = [];
  for (let i = 0; i < 10000; ++i) lines.push(i % 10 === 9 ? `"line ${i}" prinln` : `n${i % 7} ${i} = ; n${i % 7} $ 2 * println`);
  const script = lines.join('\n');
  // Put in at once, as a paste is (the browser's own typing of a long text,
  // which the test's fill uses, goes line by line).
  await page.$eval('#source', (area, text) => {
    area.value = text;
    area.dispatchEvent(new Event('input'));
  }, script);
  await waitForCheckOf(page, script);
  const first = await page.evaluate(() => self.vornLastCheck);
  await watchResponsiveness(page);
  await page.focus('#source');
  await page.$eval('#source', (area) => area.setSelectionRange(area.value.length / 2, area.value.length / 2));
  const keys = 20;
  for (let i = 0; i < keys; ++i) {
    await page.keyboard.press(i % 2 ? 'Backspace' : 'x');
    await page.waitForTimeout(i % 5 === 4 ? 300 : 30); // pauses long enough for checks
  }
  await waitForCheckOf(page, script);
  const probe = await page.evaluate(() => self.responsiveness);
  const last = await page.evaluate(() => self.vornLastCheck);
  const count = await page.textContent('#problem-count');
  console.log(`10,000 lines: a check takes ${first.milliseconds.toFixed(0)} ms in its worker (${last.milliseconds.toFixed(0)} ms ` +
    `the last), with ${first.problems} problems; longest task ${probe.longestTask.toFixed(0)} ms, longest input to frame ` +
    `${probe.longestInput.toFixed(0)} ms over ${keys} keys`);
  check('10,000 lines: every mistake is counted', first.problems >= 1000 && count === `${first.problems.toLocaleString('en')} problems`,
    `${first.problems}; ${count}`);
  check(`10,000 lines: typing shows within ${kInputMilliseconds} ms and no task takes ${kLongestTaskMilliseconds} ms`,
    probe.longestInput < kInputMilliseconds && probe.longestTask < kLongestTaskMilliseconds,
    `input ${probe.longestInput.toFixed(0)} ms, task ${probe.longestTask.toFixed(0)} ms`);
}

module.exports = { checkMarksWhileTyping, checkWhileRunning, checkRunErrors, checkLongScript };
