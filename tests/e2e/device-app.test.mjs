// The device dialog in the real program, started inside the fake home
// network's scanning host: Ping reaches the test devices, Wake reaches a
// listener in a device's namespace, SSH and Browser start stand-in terminal
// and browser programs. Also takes screenshots of the
// device dialog and Settings in each theme (under BUILD/screenshots).
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtempSync, rmSync, mkdirSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { BUILD } from './browser.mjs';
import { newSession } from './webdriver.mjs';
import { spawn } from 'node:child_process';
import { createInterface } from 'node:readline';
import { appMissing, netnsUp, netnsDown, startDriverIn, standIns, standInCalls, SLOW_ECHO } from './netns-app.mjs';

const BINARY = path.join(BUILD, 'zemvo-automation');
const ID = `i10d${process.pid}`;
const HOST_NS = `zemvo-${ID}-host`;
const SECRET = 'pwQx81mmv';

let skip = appMissing();

let driver;
let home;
let bin;
let up = false;

before(async () => {
  if (skip) return;
  const why = netnsUp(ID, SLOW_ECHO);
  if (why) {
    skip = why;
    return;
  }
  up = true;
  home = mkdtempSync(path.join(tmpdir(), 'zemvo-dev-'));
  bin = path.join(home, 'bin');
  standIns(bin, ['x-terminal-emulator', 'xdg-open', 'google-chrome', 'chromium', 'firefox']);
  driver = await startDriverIn(HOST_NS, {
    ...process.env,
    PATH: `${bin}:${process.env.PATH}`,
    XDG_DATA_HOME: path.join(home, 'data'),
    XDG_CACHE_HOME: path.join(home, 'cache'),
    MESA_SHADER_CACHE_DISABLE: 'true',
  });
});

after(async () => {
  await driver?.stop();
  if (up) netnsDown(ID);
  if (home) {
    for (let tries = 0; tries < 100; tries++) {
      try {
        rmSync(home, { recursive: true, force: true });
        break;
      } catch {
        // The web engine's helpers may still be writing for a moment.
        await new Promise((r) => setTimeout(r, 100));
      }
    }
  }
});

const rec = (id, type, x, y, extra) => ({
  id, type, name: id, ip: '', mac: '', x, y, on: false, parent: null, conn: 'auto', det: '',
  port: '', user: '', pass: '', admin: '', notes: '', ...extra,
});

const MAP = {
  nodes: [
    rec('r', 'router', 700, 60, { name: 'Router', ip: '192.0.2.1', on: true }),
    rec('pi', 'pi', 300, 300, { name: 'Pi', ip: '192.0.2.2', user: 'pi', pass: SECRET, port: 'LAN1' }),
    rec('cam', 'camera', 600, 300, { name: 'Camera', ip: '192.0.2.37', on: true, admin: SECRET }),
    rec('nas', 'nas', 900, 300, { name: 'NAS', ip: '192.0.2.200', mac: '00:11:32:00:02:00', services: [22, 80, 443, 445, 5000] }),
  ],
  snap: true,
  seq: 5,
};

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// A screenshot of what the page shows now: the window's last frame can lag
// behind the page on a busy machine, so two frames are let through first.
async function shoot(s, file) {
  await s.exec('return new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(() => setTimeout(r, 500))))');
  const png = Buffer.from(await s.screenshot(), 'base64');
  assert.equal(png.subarray(1, 4).toString(), 'PNG');
  writeFileSync(file, png);
}

async function until(s, script, what, tries = 600) {
  for (let i = 0; i < tries; i++) {
    const v = await s.exec(script).catch(() => null);
    if (v) return v;
    await sleep(100);
  }
  throw new Error(`timed out waiting for ${what}`);
}

const openDev = (s, id) =>
  s.exec(
    'document.querySelector(`#nodes .node[data-id="${arguments[0]}"] .ico`).dispatchEvent(new MouseEvent("dblclick", { bubbles: true }))',
    [id],
  );
const press = (s, id) => s.exec('document.getElementById(arguments[0]).click()', [id]);
const result = (s) => s.exec('const r = document.getElementById("pingRes"); return [r.className, r.textContent]');

// A finished line: not the "Pinging" one, and not empty.
const settled = 'const r = document.getElementById("pingRes"); return !r.hidden && !/^Pinging/.test(r.textContent) && r.textContent';

async function callsOf(program, count) {
  for (let i = 0; i < 300; i++) {
    const got = standInCalls(bin).filter((c) => c[0] === program);
    if (got.length >= count) return got;
    await sleep(100);
  }
  return standInCalls(bin).filter((c) => c[0] === program);
}

test('Ping, SSH and Browser from the device dialog reach the test network and the stand-in programs', { skip }, async (t) => {
  if (skip) return t.skip(skip);
  const s = await newSession(driver, BINARY);
  try {
    await until(s, 'return document.readyState === "complete" && !!document.getElementById("devBox")', 'the page');
    await s.exec('localStorage.setItem("zemvo", arguments[0]); location.reload()', [JSON.stringify(MAP)]);
    await until(s, 'return !!document.querySelector(\'#nodes .node[data-id="cam"]\')', 'the seeded map');

    // A live host answers.
    await openDev(s, 'pi');
    await press(s, 'dPing');
    await until(s, settled, 'the ping of 192.0.2.2');
    const [cls, text] = await result(s);
    assert.equal(cls, 'pingres good', text);
    assert.match(text, /^Reply from 192\.0\.2\.2: [1-4] of 4 received, average (<1|\d+(\.\d)?) ms \(fastest (<1|\d+(\.\d)?), slowest (<1|\d+(\.\d)?)\)$/);
    assert.equal(await s.exec('return document.getElementById("fOn").value'), 'yes');

    // SSH: the stand-in terminal gets the session as its own arguments, without the password.
    // The answer comes once the session has started, so the ping's line goes first.
    await s.exec('document.getElementById("pingRes").textContent = ""');
    await press(s, 'dSsh');
    await until(s, settled, 'the SSH answer');
    assert.deepEqual(await result(s), [
      'pingres',
      'SSH window opened and running: ssh pi@192.0.2.2  (the user name comes from the Username box above). It will ask for the password: use the copy button next to Password here.',
    ]);
    const [term] = await callsOf('x-terminal-emulator', 1);
    assert.deepEqual(term.slice(0, 5), ['x-terminal-emulator', '-T', 'SSH 192.0.2.2', '-e', '/bin/sh']);
    assert.deepEqual(term.slice(-2), ['ssh', 'pi@192.0.2.2']);

    // Browser: the default choice goes to xdg-open; Chrome with https to its program.
    await press(s, 'dWeb');
    await until(s, 'return /^Opened/.test(document.getElementById("pingRes").textContent)', 'the browser answer');
    assert.deepEqual(await result(s), ['pingres', 'Opened http://192.0.2.2 in your default browser.']);
    assert.deepEqual((await callsOf('xdg-open', 1))[0], ['xdg-open', 'http://192.0.2.2']);
    await s.exec('localStorage.setItem("zemvo-browser", "chrome"); localStorage.setItem("zemvo-https", "1")');
    await s.exec('document.getElementById("pingRes").textContent = ""');
    await press(s, 'dWeb');
    await until(s, settled, 'the second browser answer');
    assert.deepEqual(await result(s), ['pingres', 'Opened https://192.0.2.2 in Google Chrome.']);
    assert.deepEqual((await callsOf('google-chrome', 1))[0], ['google-chrome', 'https://192.0.2.2']);
    await press(s, 'dDone');

    // A host that drops echo requests.
    await openDev(s, 'cam');
    await press(s, 'dPing');
    await until(s, settled, 'the ping of 192.0.2.37');
    assert.deepEqual(await result(s), ['pingres bad', 'No reply from 192.0.2.37 (0 of 4). It may be off, or set to ignore pings.']);
    assert.equal(await s.exec('return document.getElementById("fOn").value'), 'no');
    await press(s, 'dDone');

    for (const call of standInCalls(bin)) assert.equal(call.join(' ').includes(SECRET), false, call.join(' '));
    assert.equal(await s.exec('return JSON.parse(localStorage.getItem("zemvo")).nodes[1].pass'), SECRET);
  } finally {
    await s.close();
  }
});

test('screenshots of the device dialog and Settings in each theme', { skip }, async (t) => {
  if (skip) return t.skip(skip);
  const dir = path.join(BUILD, 'screenshots');
  mkdirSync(dir, { recursive: true });
  const s = await newSession(driver, BINARY);
  try {
    await until(s, 'return document.readyState === "complete" && !!document.getElementById("devBox")', 'the page');
    await s.exec('localStorage.setItem("zemvo", arguments[0]); location.reload()', [JSON.stringify(MAP)]);
    await until(s, 'return !!document.querySelector(\'#nodes .node[data-id="pi"]\')', 'the seeded map');
    for (const theme of ['dark', 'light', 'neon']) {
      await press(s, 'bSet');
      await s.exec('document.querySelector(`#themes [data-th="${arguments[0]}"]`).click()', [theme]);
      assert.equal(await s.exec('return document.documentElement.dataset.theme'), theme);
      assert.deepEqual(await s.exec('return [...document.querySelectorAll("#themes .cur")].map((b) => b.dataset.th)'), [theme]);
      await shoot(s, path.join(dir, `settings-${theme}.png`));
      await press(s, 'setClose');
      await openDev(s, 'pi');
      await press(s, 'dPing');
      await until(s, settled, 'the ping of 192.0.2.2');
      await shoot(s, path.join(dir, `device-${theme}.png`));
      await press(s, 'dDone');
    }
  } finally {
    await s.close();
  }
});

// A UDP listener on port 9 inside a device's namespace, bound to its
// segment's directed broadcast, so it hears only what was sent there. Each
// datagram comes back as { from, hex }.
const LISTENER = `
const s = require('node:dgram').createSocket({ type: 'udp4', reuseAddr: true });
s.on('message', (m, r) => console.log(JSON.stringify({ from: r.address, hex: m.toString('hex') })));
s.bind(9, '192.0.2.255', () => console.log('"ready"'));`;

function listenIn(ns) {
  const p = spawn('ip', ['netns', 'exec', ns, process.execPath, '-e', LISTENER], { stdio: ['ignore', 'pipe', 'inherit'] });
  const heard = [];
  let ready;
  const up = new Promise((r) => (ready = r));
  createInterface({ input: p.stdout }).on('line', (l) => {
    const v = JSON.parse(l);
    if (v === 'ready') ready();
    else heard.push(v);
  });
  return { up, heard, stop: () => p.kill('SIGTERM') };
}

test('Wake from the device dialog reaches the sleeping NAS at its segment\'s broadcast; a refused address sends nothing', { skip }, async (t) => {
  if (skip) return t.skip(skip);
  const nas = listenIn(`zemvo-${ID}-nas`);
  const s = await newSession(driver, BINARY);
  try {
    await nas.up;
    await until(s, 'return document.readyState === "complete" && !!document.getElementById("devBox")', 'the page');
    await s.exec('localStorage.setItem("zemvo", arguments[0]); location.reload()', [JSON.stringify(MAP)]);
    await until(s, 'return !!document.querySelector(\'#nodes .node[data-id="nas"]\')', 'the seeded map');
    await openDev(s, 'nas');
    assert.equal(await s.exec('return document.getElementById("svcLine").textContent'), 'Offers: SSH, Web (80), Web (443), File sharing (445), Web (5000)');
    assert.equal(await s.exec('return document.getElementById("dWake").hidden'), false);
    await press(s, 'dWake');
    await until(s, settled, 'the wake answer');
    assert.deepEqual(await result(s), ['pingres', 'Wake-up sent to 00:11:32:00:02:00. It may take a minute to answer.']);
    for (let i = 0; i < 50 && nas.heard.length === 0; i++) await sleep(100);
    assert.deepEqual(nas.heard, [{ from: '192.0.2.23', hex: 'ff'.repeat(6) + '001132000200'.repeat(16) }]);
    const dir = path.join(BUILD, 'screenshots');
    mkdirSync(dir, { recursive: true });
    await shoot(s, path.join(dir, 'device-wake.png'));

    // The broadcast address is refused before anything is sent.
    await s.exec('const f = document.getElementById("f-mac"); f.value = "ff:ff:ff:ff:ff:ff"; f.dispatchEvent(new Event("input", { bubbles: true }))');
    await s.exec('document.getElementById("pingRes").textContent = ""');
    await press(s, 'dWake');
    await until(s, settled, 'the refusal');
    assert.deepEqual(await result(s), ['pingres bad', 'That is not a valid hardware address.']);
    await sleep(1000);
    assert.equal(nas.heard.length, 1, 'nothing more was sent');
    await press(s, 'dDone');
  } finally {
    await s.close();
    nas.stop();
  }
});
