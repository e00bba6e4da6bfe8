// The real program inside the fake home network's scanning host (a network
// namespace), for tests that need it to reach the test devices.
//
// The program finds the X server through its socket file in /tmp/.X11-unix,
// which every namespace shares.
import { spawn, spawnSync } from 'node:child_process';
import { createServer, connect } from 'node:net';
import { mkdirSync, writeFileSync, chmodSync, readdirSync, readFileSync, existsSync, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { ROOT, BUILD } from './browser.mjs';
import { DRIVER } from './webdriver.mjs';
import { before, after } from 'node:test';

const NETNS = path.join(ROOT, 'tests', 'netns');

// Brings the network up; answers a reason to skip when namespaces cannot be made here.
// `more`: with the speaker, camera and access point of ZEMVO_NETNS_MORE.
// `variant`: '' (the home network), 'tunnel' (the same with a tun default
// route and a bridge on the scanning host) or 'wide' (the /22 network).
export function netnsUp(id, slowEcho, { more = false, variant = '' } = {}) {
  const env = { ...process.env, ZEMVO_NETNS_MORE: more ? '1' : '' };
  const [script, args] = variant === 'wide' ? ['up-wide', [id]] : ['up', variant ? [id, slowEcho, variant] : [id, slowEcho]];
  const r = spawnSync(path.join(NETNS, script), args, { encoding: 'utf8', env });
  if (r.status === 77) return `network namespaces cannot be created here: ${r.stderr.trim()}`;
  if (r.status !== 0) throw new Error(`tests/netns/up failed (${r.status}): ${r.stderr}`);
  return null;
}

export function netnsDown(id) {
  spawnSync(path.join(NETNS, 'down'), [id], { encoding: 'utf8' });
}

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

const BINARY = path.join(BUILD, 'zemvo-automation');
export const SLOW_ECHO = path.join(BUILD, 'zemvo-slow-echo');

// Why the real program cannot be driven on the test network here, or false.
export function appMissing() {
  if (!process.env.DISPLAY) return 'no display (run under xvfb-run)';
  if (!DRIVER) return 'WebKitWebDriver is not installed';
  if (!existsSync(BINARY) || !existsSync(SLOW_ECHO)) return `${BINARY} or ${SLOW_ECHO} is not built`;
  return false;
}

// Carries each connection to a socket file on to the namespace's loopback port.
const INNER_RELAY = `
const net = require('node:net');
const [file, port] = process.argv.slice(1);
net.createServer((c) => {
  const u = net.connect(+port, '127.0.0.1');
  c.pipe(u).pipe(c);
  u.on('error', () => c.destroy());
  c.on('error', () => u.destroy());
}).listen(file);`;

// WebKitWebDriver inside `ns`, with `env` for the program it starts; the
// answer has the same shape as startDriver's in webdriver.mjs. The driver's
// port is on the namespace's own loopback, out of reach from here: a relay
// inside carries it to a socket file (files cross namespaces), and a relay
// here to a loopback port of ours. `dir`, when given, holds the socket file.
export async function startDriverIn(ns, env, dir) {
  if (!DRIVER) throw new Error('WebKitWebDriver is not installed (apt-get install webkit2gtk-driver)');
  const own = dir ? null : mkdtempSync(path.join(tmpdir(), 'zemvo-driver-'));
  const children = [];
  const inside = (cmd, args) => {
    const p = spawn('ip', ['netns', 'exec', ns, cmd, ...args], { env, stdio: ['ignore', 'ignore', 'pipe'] });
    let err = '';
    p.stderr.on('data', (d) => (err += d));
    p.err = () => err;
    children.push(p);
    return p;
  };
  // The namespace is the test's own, so a fixed port is free in it.
  const port = 4444;
  const file = path.join(dir ?? own, 'driver.sock');
  const driver = inside(DRIVER, [`--port=${port}`]);
  inside(process.execPath, ['-e', INNER_RELAY, file, String(port)]);
  const relay = createServer((c) => {
    const u = connect(file);
    c.pipe(u).pipe(c);
    u.on('error', () => c.destroy());
    c.on('error', () => u.destroy());
  });
  await new Promise((r) => relay.listen(0, '127.0.0.1', r));
  const base = `http://127.0.0.1:${relay.address().port}`;
  const stop = async () => {
    relay.close();
    await Promise.all(
      children.map((p) =>
        p.exitCode !== null || p.signalCode !== null
          ? null
          : new Promise((resolve) => {
              p.once('exit', resolve);
              p.kill('SIGTERM');
            }),
      ),
    );
    if (own) rmSync(own, { recursive: true, force: true });
  };
  for (let i = 0; ; i++) {
    try {
      // A request made while the far end is still coming up may never be
      // answered; each try gets its own limit.
      if ((await fetch(`${base}/status`, { signal: AbortSignal.timeout(2000) })).ok) return { base, stop };
    } catch {
      /* not listening yet */
    }
    if (i === 150 || driver.exitCode !== null) {
      await stop();
      throw new Error(`WebKitWebDriver did not come up inside ${ns}: ${driver.err()}`);
    }
    await sleep(200);
  }
}

// Stand-ins for the terminal and browser programs: each records its name and
// arguments (one a line) in a file of its own under `dir`/calls, leaves a
// terminal's session mark, and does nothing else. Put `dir` first on PATH.
export function standIns(dir, names) {
  mkdirSync(path.join(dir, 'calls'), { recursive: true });
  const script =
    '#!/bin/sh\n' +
    `f="${path.join(dir, 'calls')}/$(date +%s%N)-$$"\n` +
    'printf \'%s\\n\' "$(basename "$0")" "$@" > "$f.tmp" && mv "$f.tmp" "$f"\n' +
    // A real terminal runs the session it is given, whose first step leaves
    // the launcher's mark (the argument after the script that follows -c);
    // the stand-in leaves the mark and runs nothing else.
    'while [ $# -gt 0 ]; do if [ "$1" = -c ]; then : > "$3" 2>/dev/null; break; fi; shift; done\n';
  for (const n of names) {
    const p = path.join(dir, n);
    writeFileSync(p, script);
    chmodSync(p, 0o755);
  }
}

// Every recorded call so far, oldest first, as [program, ...arguments].
export function standInCalls(dir) {
  const calls = path.join(dir, 'calls');
  return readdirSync(calls)
    .filter((f) => !f.endsWith('.tmp'))
    .sort()
    .map((f) => readFileSync(path.join(calls, f), 'utf8').replace(/\n$/, '').split('\n'));
}

// The program's environment in a home folder of the test's own: its XDG
// folders there, no shader cache, no accessibility bus.
export function appEnv(base, home) {
  return {
    ...base,
    HOME: home,
    XDG_CONFIG_HOME: path.join(home, 'config'),
    XDG_DATA_HOME: path.join(home, 'data'),
    XDG_CACHE_HOME: path.join(home, 'cache'),
    MESA_SHADER_CACHE_DISABLE: 'true',
    NO_AT_BRIDGE: '1',
  };
}

// Waits (boundedly) until `script` gives a true value in the page, and gives it.
export async function until(s, script, what, ms = 90000) {
  for (let waited = 0; waited < ms; waited += 200) {
    // A script sent while the page reloads may fail; the next try reaches the new page.
    const v = await s.exec(script).catch(() => null);
    if (v) return v;
    await sleep(200);
  }
  throw new Error(`gave up waiting for ${what}`);
}

// The map as the page has it stored, with any pending (debounced) save
// written first, as the page does when it is hidden: without that, a save
// still pending from an earlier edit can land after a read and look like the
// change being waited for.
export const STORED_NOW = 'window.dispatchEvent(new Event("pagehide")); return localStorage.getItem("zemvo")';

// Where the real-program tests leave their screenshots.
export const SHOTS = process.env.ZEMVO_SHOTS ?? path.join(BUILD, 'screenshots');

// A function that saves the program's window as SHOTS/NAME.png and names the
// file in the test's output. `settle`: two frames and a moment more first, so
// that every layer shows the last change.
export function shooter(s, t, { settle = false } = {}) {
  mkdirSync(SHOTS, { recursive: true });
  return async (name) => {
    if (settle) {
      await s.exec('return new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(() => r(true))))');
      await sleep(1500);
    }
    const file = path.join(SHOTS, `${name}.png`);
    writeFileSync(file, Buffer.from(await s.screenshot(), 'base64'));
    t.diagnostic(`screenshot: ${file}`);
  };
}

// The real program on a fake home network of the test file's own, set up in
// the file's before hook and taken down in its after hook. `prepare(home,
// env)` may make folders or start helpers there and gives the program's
// environment; `cleanup` runs once the program has stopped. The handle's
// `skip` is why the tests cannot run here (false when they can).
export function programOnNetwork(tag, { more = false, variant = '', skip = false, prepare = (home, env) => env, cleanup } = {}) {
  const id = `${tag}${process.pid}`;
  const app = { skip: appMissing() || skip, driver: null, home: null, ns: (role) => `zemvo-${id}-${role}` };
  let up = false;
  before(async () => {
    if (app.skip) return;
    const why = netnsUp(id, SLOW_ECHO, { more, variant });
    if (why) {
      app.skip = why;
      return;
    }
    up = true;
    app.home = mkdtempSync(path.join(tmpdir(), `zemvo-${tag}-`));
    const env = await prepare(app.home, appEnv(process.env, app.home));
    app.driver = await startDriverIn(app.ns('host'), env, app.home);
  });
  after(async () => {
    await app.driver?.stop();
    await cleanup?.();
    if (up) netnsDown(id);
    // The engine's helpers may still be writing for a moment after the window closed.
    if (app.home) rmSync(app.home, { recursive: true, force: true, maxRetries: 50, retryDelay: 100 });
  });
  return app;
}
