// The real program on the fake home network with a stand-in for the
// desktop's notification service on a private session bus (tests/notices):
// every notification the program raises is a line in the stand-in's record.
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { readFileSync, existsSync } from 'node:fs';
import path from 'node:path';
import { ROOT, BUILD } from './browser.mjs';
import { programOnNetwork, until } from './netns-app.mjs';

const STAND_IN = path.join(BUILD, 'zemvo-notice-stand-in');

// A line-reading child: resolves with the first line it prints. Its stdin
// stays open while it runs (a test server lives as long as that).
export function startChild(children, cmd, args, env) {
  const p = spawn(cmd, args, { env, stdio: ['pipe', 'pipe', 'pipe'] });
  children.push(p);
  return new Promise((resolve, reject) => {
    let out = '';
    let err = '';
    p.stderr.on('data', (d) => (err += d));
    p.stdout.on('data', (d) => {
      out += d;
      const nl = out.indexOf('\n');
      if (nl >= 0) resolve(out.slice(0, nl));
    });
    p.on('exit', (code) => reject(new Error(`${cmd} exited (${code}): ${err}`)));
  });
}

// programOnNetwork's handle, with `notices()`: what the stand-in recorded so
// far. `prepare(home, env, children)` may start more helpers.
export function programWithNotices(tag, { prepare = (home, env) => env } = {}) {
  let record;
  const children = [];
  const app = programOnNetwork(tag, {
    skip: existsSync(STAND_IN) ? false : `${STAND_IN} is not built`,
    prepare: async (home, env) => {
      record = path.join(home, 'notices.jsonl');
      // The bus's socket is a file, which the scanning host's namespace sees too.
      const bus = await startChild(children, 'dbus-daemon', ['--nofork', '--print-address=1', `--config-file=${path.join(ROOT, 'tests', 'notices', 'bus.conf')}`], process.env);
      const busEnv = { ...process.env, DBUS_SESSION_BUS_ADDRESS: bus.trim() };
      assert.equal(await startChild(children, STAND_IN, [record], busEnv), 'ready');
      return prepare(home, { ...env, DBUS_SESSION_BUS_ADDRESS: busEnv.DBUS_SESSION_BUS_ADDRESS }, children);
    },
    cleanup: () => {
      for (const p of children) if (p.exitCode === null) p.kill('SIGTERM');
    },
  });
  app.notices = () =>
    record && existsSync(record)
      ? readFileSync(record, 'utf8')
          .split('\n')
          .filter(Boolean)
          .map((l) => JSON.parse(l))
      : [];
  return app;
}

// Auto trace by hand, as a watching test starts: the scan's toast, then the
// whole fake home network (15 devices) in storage. Gives the stored map's text.
export async function traceByHand(s) {
  await s.exec('document.getElementById("bScan").click()');
  await until(s, 'const t = document.getElementById("toast").textContent; return t.startsWith("Scanned ") && t', 'the scan');
  return until(s, 'const t = localStorage.getItem("zemvo"); return t && JSON.parse(t).nodes.length === 15 && t', 'the stored map');
}

// When the stored map says the router was last seen: every round notes it.
const ROUTER_SEEN = 'const d = JSON.parse(localStorage.getItem("zemvo")); return d.nodes.find((n) => n.ip === "192.0.2.1")?.lastSeen ?? false';
export const routerSeen = (s) => s.exec(ROUTER_SEEN);

// Waits for the round after the one that saw the router at `seen`; gives its time.
export function nextRound(s, seen, what) {
  return until(s, `const v = (() => { ${ROUTER_SEEN} })(); return v !== ${JSON.stringify(seen)} && v`, what, 120000);
}
