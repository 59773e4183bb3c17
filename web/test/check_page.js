// The page around the runs: share links, the script kept across reloads,
// the question before an example replaces the user's script, the keys,
// both layouts, the guide, and what the page says when it cannot run.
'use strict';
const path = require('path');
const zlib = require('zlib');
const { Playground, check } = require('./page_session');

const repo = path.resolve(__dirname, '../..');

async function shareLinkOf(playground, script) {
  await playground.setScript(script);
  await playground.page.click('#share');
  await playground.page.waitForSelector('#share-box:not([hidden])');
  return playground.page.inputValue('#share-link');
}

// A link opens its script in the editor, as text, and does not run it.
async function checkShareLinks(playground, context) {
  const script = '"<b>ünïcode</b> & \\"quotes\\"" println\n  1 2 + println';
  const link = await shareLinkOf(playground, script);
  const tab = await context.newPage();
  const opened = new Playground(tab, playground.url);
  await tab.goto(link);
  await opened.ready();
  const shown = await opened.script();
  const status = await opened.status();
  const injected = await tab.evaluate(() => document.querySelectorAll('main b').length);
  check('a share link opens its script in the editor, as text, without running it',
    link.includes('#code=') && shown === script && !status.startsWith('exit status') && (await opened.visibleLines()).length === 0 && injected === 0,
    `${link.length} characters; ${status}`);
  const ran = await opened.run();
  check('the script of a link runs when Run is pressed', ran.startsWith('exit status 0') &&
    JSON.stringify(await opened.visibleLines()) === JSON.stringify(['<b>ünïcode</b> & "quotes"', '3']), ran);
  const bomb = zlib.deflateRawSync(Buffer.alloc(16 << 20, 32)).toString('base64url');
  for (const [fragment, said] of [['#code=@@not-base64@@', 'damaged'], [`#code=${bomb}`, 'larger than 4 MB']]) {
    await tab.goto(`${playground.url}/index.html${fragment}`);
    await opened.ready();
    const refused = await opened.status();
    check(`a link that cannot be read is refused (${said})`, refused.includes(said), refused);
  }
  await tab.close();
}

async function checkKeptScript(playground) {
  const { page } = playground;
  await playground.setScript('"kept across a reload" println');
  await page.reload();
  await playground.ready();
  check('the script is kept across a reload', (await playground.script()) === '"kept across a reload" println');
  // Choosing an example asks first; saying no keeps the script.
  let asked = '';
  page.once('dialog', (dialog) => { asked = dialog.message(); dialog.dismiss(); });
  await page.selectOption('#examples', 'hello');
  check('an example asks before it replaces an edited script, and no keeps it',
    asked.includes('hello') && (await playground.script()) === '"kept across a reload" println' && (await page.inputValue('#examples')) === '', asked);
  page.once('dialog', (dialog) => dialog.accept());
  await page.selectOption('#examples', 'hello');
  const hello = await playground.script();
  let askedAgain = false;
  page.once('dialog', (dialog) => { askedAgain = true; dialog.accept(); });
  await page.selectOption('#examples', 'primes');
  check('yes replaces it; an example not edited is replaced without asking',
    hello.startsWith('HelloWorld') && !askedAgain && (await playground.script()) !== hello);
  page.removeAllListeners('dialog');
}

async function checkKeys(playground) {
  const { page } = playground;
  const runLabel = await page.textContent('#run');
  const stopLabel = await page.textContent('#stop');
  check('the buttons show their keys', runLabel.includes('Ctrl+Enter') && stopLabel.includes('Esc'), `${runLabel} / ${stopLabel}`);
  await playground.setScript('5');
  await page.focus('#source');
  await page.keyboard.press('Control+Enter');
  check('Ctrl+Enter runs', (await playground.waitForEnd()).startsWith('exit status 5'));
  await playground.setScript('{ 1 } { 1 } while');
  await page.keyboard.press('Control+Enter');
  await page.waitForFunction(() => document.getElementById('status').textContent.startsWith('running'));
  await page.keyboard.press('Escape');
  check('Escape stops', (await playground.status()).startsWith('stopped after'), await playground.status());
  await playground.setScript('a\nb');
  await page.focus('#source');
  await page.keyboard.press('Control+a');
  await page.keyboard.press('Tab');
  const indented = await playground.script();
  await page.keyboard.press('Shift+Tab');
  const outdented = await playground.script();
  await page.keyboard.press('End');
  await page.keyboard.press('Tab');
  const atCaret = await playground.script();
  await page.keyboard.press('Control+z');
  const undone = await playground.script();
  await page.keyboard.press('Escape');
  await page.keyboard.press('Tab');
  const left = await page.evaluate(() => document.activeElement.id);
  check('Tab indents, Shift+Tab outdents, undo takes it back, Escape then Tab leaves the editor',
    indented === '  a\n  b' && outdented === 'a\nb' && atCaret === 'a\nb  ' && undone === 'a\nb' && left !== 'source',
    JSON.stringify([indented, outdented, atCaret, undone, left]));
}

async function paneHeights(page) {
  return page.evaluate(() => ['editor', 'output'].map((id) => document.getElementById(id).getBoundingClientRect().height));
}

// At phone width the panes lie one above the other, each high enough to
// use after a run with long output, and the report's table keeps its lines.
async function checkLayouts(playground, screenshots) {
  const { page } = playground;
  for (const [width, height, least] of [[1280, 800, 400], [390, 844, 200]]) {
    await page.setViewportSize({ width, height });
    // Long lines, many of them: the pane scrolls sideways, and both keep
    // their height.
    await playground.runScript('i 0 = ; { i $ " is a line of output much wider than a phone" . println i i $ 1 + = ; } { i $ 2000 < } while');
    const sideways = await page.$eval('#output', (pane) => pane.scrollWidth > pane.clientWidth);
    await playground.chooseExample('report');
    await playground.run();
    const [editor, output] = await paneHeights(page);
    const rows = await page.$$eval('#output .output-line', (lines) => lines.map((l) => l.getBoundingClientRect().height));
    check(`at ${width}x${height} both panes stay at least ${least} px high, output lines do not wrap`,
      editor >= least && output >= least && rows.length > 5 && rows.every((h) => h === rows[0]) && (width > 400 || sideways),
      `script ${editor.toFixed(0)} px, output ${output.toFixed(0)} px, ${rows.length} lines of ${rows[0]} px${sideways ? ', scrolls sideways' : ''}`);
    if (screenshots) {
      const file = path.join(screenshots, width > 400 ? 'playground.png' : 'playground-phone.png');
      await page.screenshot({ path: file });
      console.log(`screenshot: ${file}`);
    }
  }
  await page.setViewportSize({ width: 1280, height: 800 });
}

async function checkGuide(playground) {
  const { page } = playground;
  await page.goto(`${playground.url}/generated/language.html`);
  const facts = await page.evaluate(() => ({
    viewport: !!document.querySelector('meta[name=viewport]'),
    headings: document.querySelectorAll('main h2[id]').length,
    contents: [...document.querySelectorAll('nav a[href^="#"]')].map((a) => a.getAttribute('href')),
    broken: [...document.querySelectorAll('a[href^="#"]')].filter((a) => !document.getElementById(a.getAttribute('href').slice(1))).length,
    raw: document.body.textContent.includes('```'),
    firstExample: document.querySelector('.example pre').textContent,
  }));
  check('the guide is a page of HTML, with a viewport, headings and a contents list whose links all lead somewhere',
    facts.viewport && facts.headings > 10 && facts.contents.length === facts.headings && facts.broken === 0 && !facts.raw,
    `${facts.headings} headings, ${facts.contents.length} in the list, ${facts.broken} broken links`);
  await page.click('nav a[href="#the-nesting-bound"]');
  const top = await page.$eval('#the-nesting-bound', (h) => h.getBoundingClientRect().top);
  check('a contents link goes to its heading', Math.abs(top) < 40, `${top.toFixed(0)} px from the top`);
  await page.click('.example a.open');
  await playground.ready();
  check('"Open in the playground" opens the example in the editor, not yet run',
    (await playground.script()) === facts.firstExample.replace(/\n$/, '') && !(await playground.status()).startsWith('exit status'),
    JSON.stringify((await playground.script()).slice(0, 60)));
}

async function checkUnavailable(context, unbuiltUrl) {
  const tab = await context.newPage();
  for (const [where, url, said] of [
    ['opened from a file', `file://${path.join(repo, 'web/index.html')}`, 'opened as a file'],
    ['not built', `${unbuiltUrl}/index.html`, 'not built yet'],
  ]) {
    await tab.goto(url);
    const shown = await tab.waitForSelector('#unavailable:not([hidden])', { timeout: 10000 }).then((e) => e.textContent(), () => '');
    check(`the page says so when it is ${where}`, shown.includes(said), shown);
  }
  await tab.close();
}

module.exports = { checkShareLinks, checkKeptScript, checkKeys, checkLayouts, checkGuide, checkUnavailable };
