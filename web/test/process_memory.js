// The memory of the browser's tabs, as the system counts it: the renderer
// processes of a Chromium started with a given profile folder (a page and
// its workers live in its renderer). Linux only (/proc).
'use strict';
const fs = require('fs');

function renderers(profile) {
  const found = [];
  for (const name of fs.readdirSync('/proc')) {
    if (!/^\d+$/.test(name)) continue;
    let command;
    try {
      // Chromium rewrites the command lines of its children as one text.
      command = fs.readFileSync(`/proc/${name}/cmdline`, 'utf8').split(/[\0 ]/);
    } catch {
      continue; // gone
    }
    if (command.includes('--type=renderer') && command.some((arg) => arg === `--user-data-dir=${profile}`)) found.push(name);
  }
  return found;
}

// Kilobytes of a field of /proc/PID/FILE, or 0 when the process is gone.
function field(pid, file, name) {
  try {
    const found = fs.readFileSync(`/proc/${pid}/${file}`, 'utf8').match(new RegExp(`^${name}:\\s+(\\d+) kB`, 'm'));
    return found ? Number(found[1]) : 0;
  } catch {
    return 0;
  }
}

// Megabytes of all renderers: private to them (what a browser's task
// manager shows for tabs), and their share of the pages shared with the
// browser's other processes added (proportional set size).
function tabMemory(profile) {
  let owned = 0, share = 0;
  for (const pid of renderers(profile)) {
    owned += field(pid, 'smaps_rollup', 'Private_Clean') + field(pid, 'smaps_rollup', 'Private_Dirty');
    share += field(pid, 'smaps_rollup', 'Pss');
  }
  return { owned: owned / 1024, share: share / 1024 };
}

module.exports = { tabMemory };
