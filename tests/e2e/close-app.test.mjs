// Closing the real program's window right after an edit, as the user does:
// the name is typed on the keyboard and the window manager asks the window to
// close at once, well inside the page's save delay. The edit is still there at
// the next start.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { spawn, execFileSync } from 'node:child_process';
import { mkdtempSync, rmSync, existsSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { BUILD } from './browser.mjs';
import { startDriver, newSession, DRIVER } from './webdriver.mjs';
import { SAVE_MS } from '../../src/js/map/doc.js';

const BINARY = path.join(BUILD, 'zemvo-automation');
const skip = !process.env.DISPLAY
  ? 'no display (run under xvfb-run)'
  : !DRIVER
    ? 'WebKitWebDriver is not installed'
    : !existsSync(BINARY)
      ? `${BINARY} is not built`
      : !['/usr/bin/openbox', '/usr/bin/wmctrl', '/usr/bin/xdotool'].every(existsSync)
        ? 'openbox, wmctrl and xdotool are needed (tools/deps.sh installs them)'
        : false;

let driver;
let home;
let wm;

before(async () => {
  if (skip) return;
  home = mkdtempSync(path.join(tmpdir(), 'zemvo-close-'));
  process.env.XDG_DATA_HOME = path.join(home, 'data');
  process.env.XDG_CACHE_HOME = path.join(home, 'cache');
  process.env.MESA_SHADER_CACHE_DISABLE = 'true';
  // A window manager, to ask the window to close as a user's click on its
  // close button does.
  wm = spawn('openbox', ['--sm-disable'], { stdio: 'ignore' });
  await new Promise((r) => setTimeout(r, 500));
  driver = await startDriver();
});

after(async () => {
  await driver?.stop();
  wm?.kill();
  // The engine's helpers may still be writing into the folder for a moment.
  for (let tries = 0; home && tries < 100; tries++) {
    try {
      rmSync(home, { recursive: true, force: true });
      break;
    } catch {
      await new Promise((r) => setTimeout(r, 100));
    }
  }
});

const TITLE = 'Zemvo - Version 1';

// The first card's name field, opened with F2, takes the keyboard focus,
// holding the text given with the cursor at its end. Nothing is changed yet:
// the page hears of the field only through the keystroke that follows.
const FOCUS_NAME = `
  const card = document.querySelector('#nodes .node');
  card.focus();
  card.dispatchEvent(new KeyboardEvent('keydown', { key: 'F2', bubbles: true }));
  const f = document.activeElement;
  f.value = arguments[0];
  f.setSelectionRange(f.value.length, f.value.length);
  return f.localName === 'input' && f.classList.contains('nm') && localStorage.getItem('zemvo');`;

// The last keystroke of the name typed on the keyboard, and the window closed
// by its window manager right after, as a click on the close button. The
// keystroke starts the page's save delay; answers an upper bound of the time
// from it to the close request (ms).
function typeAndClose(key, window) {
  execFileSync('xdotool', ['type', key]);
  const typed = performance.now();
  execFileSync('wmctrl', ['-i', '-c', window]);
  return performance.now() - typed;
}

async function windowGone() {
  for (let i = 0; i < 100 && windowShown(); i++) await new Promise((r) => setTimeout(r, 100));
}

// The tree can change while it is read (a window going); read it again then.
function windowShown() {
  for (let tries = 1; ; tries++) {
    try {
      return execFileSync('xwininfo', ['-root', '-tree'], { encoding: 'utf8', stdio: ['ignore', 'pipe', 'pipe'] }).includes(`"${TITLE}"`);
    } catch (e) {
      if (tries === 20) throw e;
    }
  }
}

// A close that came after the save delay had run out proves nothing (on a
// busy machine starting a program can take that long): such a round still
// checks the name, but two rounds must have closed within the delay.
const ROUNDS_WITHIN = 2;
const MOST_ROUNDS = 6;

test('a name typed just before the window closes is there at the next start', { skip }, async () => {
  const times = [];
  for (let round = 1; round <= MOST_ROUNDS && times.filter((t) => t < SAVE_MS).length < ROUNDS_WITHIN; round++) {
    const name = `Typed ${round} ${process.pid}`;
    let s = await newSession(driver, BINARY);
    try {
      const stored = await s.exec(FOCUS_NAME, [name.slice(0, -1)]);
      assert.ok(stored !== false, `round ${round}: the name field has the focus`);
      assert.ok(stored === null || !stored.includes(name), `round ${round}: the name is not stored yet`);
      const id = execFileSync('xdotool', ['search', '--sync', '--name', TITLE], { encoding: 'utf8' }).trim().split('\n')[0];
      execFileSync('xdotool', ['windowactivate', '--sync', id]);
      times.push(typeAndClose(name.slice(-1), id));
      await windowGone();
    } finally {
      await s.close().catch(() => {});
    }
    assert.equal(windowShown(), false, `round ${round}: the window closed`);
    s = await newSession(driver, BINARY);
    try {
      const stored = await s.exec('return localStorage.getItem("zemvo")');
      assert.equal(stored && JSON.parse(stored).nodes[0].name, name, `round ${round}`);
      assert.equal(await s.exec('return document.querySelector("#nodes .node .nm").textContent'), name, `round ${round}`);
    } finally {
      await s.close();
    }
  }
  const within = times.filter((t) => t < SAVE_MS).length;
  assert.ok(within >= ROUNDS_WITHIN, `closed within the save delay in ${within} rounds (ms: ${times.map((t) => t.toFixed(0))})`);
});
