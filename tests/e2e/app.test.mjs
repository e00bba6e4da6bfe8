// The real program under a display, driven through WebKitWebDriver: the true
// window, embedded page, bridge and storage together.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, rmSync, existsSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { BUILD } from './browser.mjs';
import { startDriver, newSession, DRIVER } from './webdriver.mjs';
import { rec, mapOf } from './editor-kit.mjs';

const BINARY = path.join(BUILD, 'zemvo-automation');
const skip = !process.env.DISPLAY
  ? 'no display (run under xvfb-run)'
  : !DRIVER
    ? 'WebKitWebDriver is not installed'
    : !existsSync(BINARY)
      ? `${BINARY} is not built`
      : false;

let driver;
let home;

before(async () => {
  if (skip) return;
  // A data folder of the test's own: the program keeps its storage under the XDG folders.
  home = mkdtempSync(path.join(tmpdir(), 'zemvo-app-'));
  process.env.XDG_DATA_HOME = path.join(home, 'data');
  process.env.XDG_CACHE_HOME = path.join(home, 'cache');
  // No shader cache from the graphics driver: its late writes would race the clean-up.
  process.env.MESA_SHADER_CACHE_DISABLE = 'true';
  driver = await startDriver();
});

after(async () => {
  await driver?.stop();
  if (home) await removeWhenQuiet(home);
});

// The web engine's helper processes outlive a closed window by a moment and
// may still be writing into the data folders. Removal starts over until they
// have gone; a folder left in the temporary directory fails no test.
async function removeWhenQuiet(dir) {
  for (let tries = 1; ; tries++) {
    try {
      rmSync(dir, { recursive: true, force: true });
      return;
    } catch (e) {
      if (tries === 100) {
        console.warn(`left ${dir} behind: ${e.message}`);
        return;
      }
      await new Promise((r) => setTimeout(r, 100));
    }
  }
}

function windowNames() {
  return execFileSync('xwininfo', ['-root', '-tree'], { encoding: 'utf8' });
}

test('the window, its page and the bridge', { skip }, async () => {
  const s = await newSession(driver, BINARY);
  try {
    assert.match(windowNames(), /"Zemvo - Version 1"/);
    assert.equal(await s.url(), 'zemvo://app/index.html');
    assert.equal(await s.title(), 'Zemvo');
    assert.deepEqual(await s.windowRect().then((r) => [r.width, r.height]), [1280, 800]);

    // The page's own script saw the bridge: it was injected before the page ran.
    assert.equal(await s.exec('return document.documentElement.classList.contains("app")'), true);

    const unknown = await s.exec(
      'return window.__ZEMVO__.invoke("x", {}).then(v => ({ ok: v }), e => ({ err: e, type: typeof e }))',
    );
    assert.deepEqual(unknown, { err: 'Command x not found', type: 'string' });
    const wrongCase = await s.exec('return window.__ZEMVO__.invoke("Open_terminal").catch(e => e)');
    assert.equal(wrongCase, 'Command Open_terminal not found');
    // A NUL in the name comes back whole, not cut at the NUL (shown here as
    // <NUL>: the driver itself would cut the text it hands back).
    const nul = await s.exec(
      'return window.__ZEMVO__.invoke("open\\u0000x", {}).catch(e => e.replace("\\u0000", "<NUL>"))',
    );
    assert.equal(nul, 'Command open<NUL>x not found');
    // A lone surrogate half, even in a member the command does not read,
    // still lets the command read its arguments and answer for itself.
    const lone = await s.exec('return window.__ZEMVO__.invoke("ping_device", { ip: "\\ud800", other: "\\udc00" })');
    assert.deepEqual(lone, { error: 'That is not a valid IPv4 address.', ok: false });

    // The inner size does not go below its minimum.
    await s.setWindowRect({ width: 500, height: 300 });
    assert.deepEqual(await s.exec('return [innerWidth, innerHeight]'), [800, 500]);
  } finally {
    await s.close();
  }
});

test('a link dropped or followed never replaces the page', { skip }, async () => {
  const s = await newSession(driver, BINARY);
  try {
    await s.exec('location.href = "file:///etc/hostname"');
    await s.exec('const a = document.createElement("a"); a.href = "http://127.0.0.1:9/"; document.body.append(a); a.click()');
    await new Promise((r) => setTimeout(r, 500));
    assert.equal(await s.url(), 'zemvo://app/index.html');
    assert.equal(await s.exec('return typeof window.__ZEMVO__.invoke'), 'function');
  } finally {
    await s.close();
  }
});

test('page storage survives a restart', { skip }, async () => {
  const value = `kept-${process.pid}-${Date.now()}`;
  let s = await newSession(driver, BINARY);
  try {
    await s.exec('localStorage.setItem("zemvo-test", arguments[0])', [value]);
  } finally {
    await s.close();
  }
  s = await newSession(driver, BINARY);
  try {
    assert.equal(await s.exec('return localStorage.getItem("zemvo-test")'), value);
    // The window is not remembered: every start has the configured size.
    assert.deepEqual(await s.windowRect().then((r) => [r.width, r.height]), [1280, 800]);
  } finally {
    await s.close();
  }
});

test('the history is kept in the real program: a deletion is in the log after a restart', { skip }, async () => {
  const map = mapOf([rec('n1aaa', 'router', 500, 80, { name: 'Router', on: true }), rec('n2aaa', 'pc', 300, 300, { name: `Old PC ${process.pid}`, ip: '192.0.2.7' })]);
  let s = await newSession(driver, BINARY);
  try {
    await s.exec('localStorage.setItem("zemvo", arguments[0]); localStorage.setItem("zemvo-log-seen", "1"); location.reload()', [map]);
    await new Promise((r) => setTimeout(r, 1500));
    await s.exec('document.querySelector(\'#nodes .node[data-id="n2aaa"]\').dispatchEvent(new MouseEvent("dblclick", { bubbles: true }))');
    const part = await s.exec(`return new Promise((resolve) => {
      const look = () => { const h = document.querySelector('#devHist'); if (h && !h.textContent.includes('Reading')) resolve(h.textContent); else setTimeout(look, 50); };
      look();
    })`);
    assert.match(part, /Nothing recorded yet/, 'the database opened and holds nothing yet');
    await s.exec('document.getElementById("dDel").click()');
    await new Promise((r) => setTimeout(r, 500));
  } finally {
    await s.close();
  }
  s = await newSession(driver, BINARY);
  try {
    await new Promise((r) => setTimeout(r, 1000));
    const rows = await s.exec(`document.getElementById('bLog').click();
      return new Promise((resolve) => {
        const look = () => { const c = document.getElementById('logCount').textContent; if (c) resolve([c, [...document.querySelectorAll('#logTable tbody tr')].map((r) => r.textContent)]); else setTimeout(look, 50); };
        look();
      })`);
    assert.equal(rows[0], '1 change');
    assert.match(rows[1][0], new RegExp(`Deleted.*Old PC ${process.pid}`));
  } finally {
    await s.close();
  }
});

test('without a display the program says why and fails', { skip: !existsSync(path.join(BUILD, 'zemvo')) && 'not built' }, () => {
  const env = { ...process.env };
  delete env.DISPLAY;
  delete env.WAYLAND_DISPLAY;
  let failed;
  try {
    execFileSync(path.join(BUILD, 'zemvo'), { env, encoding: 'utf8', stdio: ['ignore', 'pipe', 'pipe'] });
  } catch (e) {
    failed = e;
  }
  assert.ok(failed, 'the program should exit non-zero');
  assert.notEqual(failed.status, 0);
  assert.match(failed.stderr, /^error while running Zemvo: cannot open display/);
});

test('in the real window the wireless dots travel while it is in use, a third of their pitch a step', { skip }, async () => {
  const map = mapOf([rec('r', 'router', 700, 80, { on: true }), rec('ph', 'phone', 300, 420, { on: true })]);
  const s = await newSession(driver, BINARY);
  try {
    await s.exec('localStorage.setItem("zemvo", arguments[0]); location.reload()', [map]);
    await new Promise((r) => setTimeout(r, 1500));
    // Someone using the window: the focus, and a pointer move every second.
    const steps = await s.exec(`
      window.dispatchEvent(new FocusEvent('focus'));
      const use = () => window.dispatchEvent(new PointerEvent('pointermove'));
      use();
      const poke = setInterval(use, 1000);
      const strip = document.querySelector('#dots .wl[data-id="ph"]');
      const shift = () => new DOMMatrix(getComputedStyle(strip).transform).e;
      const seen = [];
      let last = shift();
      const t0 = performance.now();
      return new Promise((done) => {
        const look = () => {
          const x = shift();
          if (x !== last) seen.push([performance.now() - t0, x]);
          last = x;
          // Four steps, or ten seconds on a slow machine (a costly step waits longer).
          if (seen.length >= 4 || performance.now() - t0 > 10000) {
            clearInterval(poke);
            done(seen);
          } else setTimeout(look, 15);
        };
        look();
      });`);
    assert.ok(steps.length >= 3, `steps seen in 10 s: ${JSON.stringify(steps)}`);
    for (let i = 1; i < steps.length; i++) {
      const [t, x] = steps[i];
      const [t1, x1] = steps[i - 1];
      const ahead = Math.round(((x - x1 + 10.1) % 10.1) * 100) / 100;
      assert.ok(ahead > 3.3 && ahead < 3.4, `a third of the pitch forward, not ${ahead} px`);
      assert.ok(t - t1 > 350, `no faster than three steps a period: ${Math.round(t - t1)} ms`);
    }
  } finally {
    await s.close();
  }
});
