// Closing the real program's window right after an edit, as the user does
// (the window manager asks the window to close): the edit is still there at
// the next start, although the page's save delay had not run out.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { spawn, execFileSync } from 'node:child_process';
import { mkdtempSync, rmSync, existsSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { BUILD } from './browser.mjs';
import { startDriver, newSession, DRIVER } from './webdriver.mjs';

const BINARY = path.join(BUILD, 'zemvo-automation');
const skip = !process.env.DISPLAY
  ? 'no display (run under xvfb-run)'
  : !DRIVER
    ? 'WebKitWebDriver is not installed'
    : !existsSync(BINARY)
      ? `${BINARY} is not built`
      : !['/usr/bin/openbox', '/usr/bin/wmctrl'].every(existsSync)
        ? 'openbox and wmctrl are needed (tools/deps.sh installs them)'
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

// Types into the first card's name field as the user would; the page then
// waits its save delay before writing.
const TYPE_NAME = `
  const f = document.querySelector('#nodes .node .nm');
  f.value = arguments[0];
  f.dispatchEvent(new Event('input', { bubbles: true }));
  return localStorage.getItem('zemvo');`;

// The window manager's close, at once; then the program is gone.
async function closeWindow(s) {
  execFileSync('wmctrl', ['-c', 'Zemvo - Version 1']);
  for (let i = 0; i < 100; i++) {
    if (!windowShown()) break;
    await new Promise((r) => setTimeout(r, 100));
  }
  await s.close().catch(() => {});
}

const windowShown = () => execFileSync('xwininfo', ['-root', '-tree'], { encoding: 'utf8' }).includes('"Zemvo - Version 1"');

test('a name typed just before the window closes is there at the next start', { skip }, async () => {
  for (const round of [1, 2]) {
    const name = `Typed ${round} ${process.pid}`;
    let s = await newSession(driver, BINARY);
    let before;
    try {
      before = await s.exec(TYPE_NAME, [name]);
    } finally {
      await closeWindow(s);
    }
    assert.equal(windowShown(), false, `round ${round}: the window closed`);
    assert.ok(before === null || !before.includes(name), `round ${round}: the save delay had not run out yet`);
    s = await newSession(driver, BINARY);
    try {
      const stored = await s.exec('return localStorage.getItem("zemvo")');
      assert.equal(stored && JSON.parse(stored).nodes[0].name, name, `round ${round}`);
      assert.equal(await s.exec('return document.querySelector("#nodes .node .nm").value'), name, `round ${round}`);
    } finally {
      await s.close();
    }
  }
});
