// Driving the playground page as a user does, for the browser test: typing
// a script, Run, waiting for the end of the run, reading the status line,
// the lines in sight and the output as the Download button gives it.
'use strict';
const fs = require('fs');

const results = { passed: 0, failed: 0 };

function check(name, ok, detail = '') {
  if (ok) ++results.passed;
  else ++results.failed;
  console.log(`${ok ? 'ok  ' : 'FAIL'} ${name}${detail ? `: ${detail}` : ''}`);
}

const kEnded = /^(exit status|the browser's call stack ran out|the interpreter failed)/;

class Playground {
  constructor(page, url) {
    this.page = page;
    this.url = url;
  }

  async open(fragment = '') {
    await this.page.goto(`${this.url}/index.html${fragment}`);
    await this.ready();
  }

  async ready() {
    await this.page.waitForFunction(() => !document.getElementById('run').disabled, null, { timeout: 15000 });
  }

  // Chooses an example from the menu, saying yes if the page asks first.
  async chooseExample(name) {
    const yes = (dialog) => dialog.accept();
    this.page.once('dialog', yes);
    await this.page.selectOption('#examples', name);
    this.page.off('dialog', yes);
  }

  async setScript(script) {
    await this.page.fill('#source', script);
  }

  async script() {
    return this.page.inputValue('#source');
  }

  async status() {
    return this.page.textContent('#status');
  }

  // Runs what the editor holds, by the Run button, and waits for the end.
  async run(timeout = 30000) {
    await this.ready();
    await this.page.click('#run');
    return this.waitForEnd(timeout);
  }

  async waitForEnd(timeout = 30000) {
    await this.page.waitForFunction((ended) => new RegExp(ended).test(document.getElementById('status').textContent),
      kEnded.source, { timeout });
    await this.settle();
    return this.status();
  }

  async runScript(script, timeout) {
    await this.setScript(script);
    return this.run(timeout);
  }

  // The lines in sight in the output pane, as drawn.
  async visibleLines() {
    return this.page.$$eval('#output .output-line', (lines) => {
      const pane = document.getElementById('output').getBoundingClientRect();
      return lines.filter((line) => {
        const box = line.getBoundingClientRect();
        return box.bottom > pane.top + 1 && box.top < pane.bottom - 1;
      }).map((line) => line.textContent);
    });
  }

  // The output as a user downloads it: the bytes the script wrote.
  async downloaded() {
    if (await this.page.isHidden('#download')) return Buffer.alloc(0);
    const [download] = await Promise.all([this.page.waitForEvent('download'), this.page.click('#download')]);
    return fs.readFileSync(await download.path());
  }

  // The exit status and the 32-bit result the status line shows.
  static exitStatus(status) {
    const found = status.match(/^exit status (\d+)(?: \(result (-?\d+)\))?/);
    return found ? { exit: Number(found[1]), result: found[2] === undefined ? Number(found[1]) : Number(found[2]) } : null;
  }

  static milliseconds(status) {
    const found = status.match(/· (\d+) ms/);
    return found ? Number(found[1]) : NaN;
  }

  // Waits for the next frames to be drawn (the page's own work is done).
  async settle() {
    await this.page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve))));
  }
}

module.exports = { Playground, check, results };
