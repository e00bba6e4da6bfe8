// The real program inside the fake home network's scanning host (a network
// namespace), for tests that need it to reach the test devices.
//
// The driver runs inside the namespace, where it listens on the namespace's
// own loopback; the test, outside, reaches it through a relay: a local port
// whose every connection is carried by a small process started inside the
// namespace. The program finds the X server through its socket file in
// /tmp/.X11-unix, which every namespace shares.
import { spawn, spawnSync } from 'node:child_process';
import { createServer } from 'node:net';
import { mkdirSync, writeFileSync, chmodSync, readdirSync, readFileSync } from 'node:fs';
import path from 'node:path';
import { ROOT } from './browser.mjs';
import { DRIVER } from './webdriver.mjs';

const NETNS = path.join(ROOT, 'tests', 'netns');

// Brings the network up; answers a reason to skip when namespaces cannot be made here.
export function netnsUp(id, slowEcho) {
  const r = spawnSync(path.join(NETNS, 'up'), [id, slowEcho], { encoding: 'utf8' });
  if (r.status === 77) return `network namespaces cannot be created here: ${r.stderr.trim()}`;
  if (r.status !== 0) throw new Error(`tests/netns/up failed (${r.status}): ${r.stderr}`);
  return null;
}

export function netnsDown(id) {
  spawnSync(path.join(NETNS, 'down'), [id], { encoding: 'utf8' });
}

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// One TCP connection inside the namespace, carried over standard input and output.
const RELAY =
  "const s=require('net').connect(+process.argv[1],'127.0.0.1');" +
  'process.stdin.pipe(s);s.pipe(process.stdout);' +
  "s.on('error',()=>process.exit(0));s.on('close',()=>process.exit(0));";

function relay(ns, port) {
  const kids = new Set();
  const server = createServer((conn) => {
    const kid = spawn('ip', ['netns', 'exec', ns, process.execPath, '-e', RELAY, String(port)], {
      stdio: ['pipe', 'pipe', 'ignore'],
    });
    kids.add(kid);
    conn.pipe(kid.stdin);
    kid.stdout.pipe(conn);
    const end = () => {
      kids.delete(kid);
      conn.destroy();
      if (kid.exitCode === null) kid.kill();
    };
    conn.on('error', end);
    conn.on('close', end);
    kid.on('exit', end);
    kid.stdin.on('error', () => {});
  });
  return new Promise((resolve, reject) => {
    server.listen(0, '127.0.0.1', () =>
      resolve({
        port: server.address().port,
        close: () => {
          for (const k of kids) k.kill();
          return new Promise((r) => server.close(r));
        },
      }),
    );
    server.on('error', reject);
  });
}

// WebKitWebDriver inside `ns`, with `env` for the program it starts; the
// answer has the same shape as startDriver's in webdriver.mjs.
export async function startDriverIn(ns, env) {
  // The namespace is the test's own, so a fixed port is free in it.
  const port = 4444;
  const proc = spawn('ip', ['netns', 'exec', ns, DRIVER, `--port=${port}`], { env, stdio: ['ignore', 'ignore', 'pipe'] });
  let stderr = '';
  proc.stderr.on('data', (d) => (stderr += d));
  const r = await relay(ns, port);
  const base = `http://127.0.0.1:${r.port}`;
  for (let i = 0; ; i++) {
    try {
      if ((await fetch(`${base}/status`)).ok) break;
    } catch {
      /* not listening yet */
    }
    if (proc.exitCode !== null || i === 300) {
      await r.close();
      proc.kill();
      throw new Error(`WebKitWebDriver did not come up in ${ns}: ${stderr}`);
    }
    await sleep(200);
  }
  return {
    base,
    stop: async () => {
      await r.close();
      if (proc.exitCode !== null || proc.signalCode !== null) return;
      await new Promise((resolve) => {
        proc.once('exit', resolve);
        proc.kill('SIGTERM');
      });
    },
  };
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
