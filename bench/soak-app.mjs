// How the real program holds up over hours of use: inside the scanning host of
// the fake home network, one program runs Auto trace, Check all and a device
// Ping from the device dialog, round after round, through WebDriver. Every
// SAMPLE rounds the process tree (the program and the engine's processes it
// started) is measured, process by process: resident memory (anonymous,
// file-backed, shared) and proportional memory, open descriptors, threads,
// with the page's element count. Prints CSV lines per sample and, at the end,
// each process's growth per hundred rounds after the first WARMUP rounds
// (least-squares slope). Not a test.
//
//   xvfb-run -a -s '-screen 0 1600x1000x24' node bench/soak-app.mjs [ROUNDS] [SAMPLE] [MINUTES]
//
// Runs as root (it makes the network namespaces); ROUNDS defaults to 500,
// SAMPLE to 10; MINUTES, when given, stops early at that wall-clock budget.
import { mkdtempSync, rmSync, readdirSync, readFileSync, readlinkSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { BUILD } from '../tests/e2e/browser.mjs';
import { newSession } from '../tests/e2e/webdriver.mjs';
import { appMissing, netnsUp, netnsDown, startDriverIn, SLOW_ECHO } from '../tests/e2e/netns-app.mjs';

const ROUNDS = Number(process.argv[2] ?? 500);
const SAMPLE = Number(process.argv[3] ?? 10);
const BUDGET_MS = process.argv[4] ? Number(process.argv[4]) * 60_000 : Infinity;
const WARMUP = Math.min(20, Math.floor(ROUNDS / 5));
const BINARY = path.join(BUILD, 'zemvo-automation');
const ID = `soak${process.pid % 100000}`;

const why = appMissing();
if (why) {
  console.error(`cannot run: ${why}`);
  process.exit(2);
}

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

async function until(s, script, what, tries = 1200) {
  for (let i = 0; i < tries; i++) {
    const v = await s.exec(script).catch(() => null);
    if (v) return v;
    await sleep(100);
  }
  throw new Error(`timed out waiting for ${what}`);
}

// The program started by the driver: its executable is the automation build
// and its environment names this run's own data folder.
function programPid(home) {
  for (const d of readdirSync('/proc')) {
    if (!/^\d+$/.test(d)) continue;
    try {
      if (readlinkSync(`/proc/${d}/exe`) !== BINARY) continue;
      if (readFileSync(`/proc/${d}/environ`, 'latin1').includes(home)) return Number(d);
    } catch {
      /* gone, or not ours to read */
    }
  }
  return null;
}

function children() {
  const kids = new Map();
  for (const d of readdirSync('/proc')) {
    if (!/^\d+$/.test(d)) continue;
    try {
      const stat = readFileSync(`/proc/${d}/stat`, 'latin1');
      const ppid = Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]);
      if (!kids.has(ppid)) kids.set(ppid, []);
      kids.get(ppid).push(Number(d));
    } catch {
      /* gone */
    }
  }
  return kids;
}

// Per process of the tree, by its name (the program, the engine's web and
// network processes): kB of resident memory (split into anonymous, file-backed
// and shared), of proportional memory, descriptors and threads. Anonymous
// memory is what a leak in a heap shows as; file-backed memory grows as more
// of the engine's libraries are touched, and levels off.
const FIELDS = ['rss', 'anon', 'file', 'shmem', 'pss', 'fds', 'threads'];

function measure(root) {
  const kids = children();
  const tree = [];
  for (const todo = [root]; todo.length; ) {
    const p = todo.pop();
    tree.push(p);
    todo.push(...(kids.get(p) ?? []));
  }
  const by = new Map();
  for (const p of tree) {
    try {
      const status = readFileSync(`/proc/${p}/status`, 'latin1');
      const rollup = readFileSync(`/proc/${p}/smaps_rollup`, 'latin1');
      const kb = (re, text = status) => Number(re.exec(text)?.[1] ?? 0);
      const name = p === root ? 'program' : readFileSync(`/proc/${p}/comm`, 'latin1').trim();
      const m = {
        rss: kb(/^VmRSS:\s+(\d+)/m),
        anon: kb(/^RssAnon:\s+(\d+)/m),
        file: kb(/^RssFile:\s+(\d+)/m),
        shmem: kb(/^RssShmem:\s+(\d+)/m),
        pss: kb(/^Pss:\s+(\d+)/m, rollup),
        fds: readdirSync(`/proc/${p}/fd`).length,
        threads: kb(/^Threads:\s+(\d+)/m),
      };
      const t = by.get(name) ?? Object.fromEntries(FIELDS.map((f) => [f, 0]));
      for (const f of FIELDS) t[f] += m[f];
      by.set(name, t);
    } catch {
      /* ended between the listing and the reading */
    }
  }
  const all = Object.fromEntries(FIELDS.map((f) => [f, 0]));
  for (const t of by.values()) for (const f of FIELDS) all[f] += t[f];
  by.set('all', all);
  return by;
}

const slope = (xs, ys) => {
  const n = xs.length;
  const mx = xs.reduce((a, b) => a + b, 0) / n;
  const my = ys.reduce((a, b) => a + b, 0) / n;
  let num = 0;
  let den = 0;
  for (let i = 0; i < n; i++) {
    num += (xs[i] - mx) * (ys[i] - my);
    den += (xs[i] - mx) ** 2;
  }
  return den === 0 ? 0 : num / den;
};

// A toast's text, caught as it is shown (each message replaces the text node).
const WATCH_TOAST = `
window.__seen = [];
const t = document.getElementById('toast');
if (!window.__watching) {
  window.__watching = true;
  new MutationObserver(() => window.__seen.push(t.textContent)).observe(t, { childList: true });
}`;
const toastSeen = (prefix) => `return window.__seen.some((m) => m.startsWith(${JSON.stringify(prefix)}))`;

const DEVICE = '192.0.2.2';

// What the page holds: its elements, the map's devices and the undo history.
const PAGE_COUNT = `return [document.getElementsByTagName('*').length, document.querySelectorAll('#nodes .node').length]`;

async function round(s) {
  await s.exec(WATCH_TOAST);
  await s.exec('document.getElementById("bScan").click()');
  await until(s, toastSeen('Scanned '), 'Auto trace');
  await until(s, 'return !document.getElementById("bScan").disabled', 'the Auto trace button');
  await s.exec(WATCH_TOAST);
  await s.exec('document.getElementById("bCheck").click()');
  await until(s, toastSeen('Check complete'), 'Check all');
  // The device dialog of the traced Pi, its Ping, and closing it again.
  const id = await s.exec(
    'const n = [...document.querySelectorAll("#nodes .node")].find((c) => c.querySelector(".ip").value.trim() === arguments[0]); return n && n.dataset.id',
    [DEVICE],
  );
  if (!id) throw new Error(`no card for ${DEVICE}`);
  await s.exec(
    'document.querySelector(`#nodes .node[data-id="${arguments[0]}"] .ico`).dispatchEvent(new MouseEvent("dblclick", { bubbles: true }))',
    [id],
  );
  await s.exec('document.getElementById("dPing").click()');
  await until(
    s,
    'const r = document.getElementById("pingRes"); return !r.hidden && !/^Pinging/.test(r.textContent) && r.textContent',
    'the device Ping',
  );
  await s.exec('document.getElementById("dDone").click()');
}

const up = netnsUp(ID, SLOW_ECHO);
if (up) {
  console.error(`cannot run: ${up}`);
  process.exit(2);
}
const home = mkdtempSync(path.join(tmpdir(), 'zemvo-soak-'));
const env = {
  ...process.env,
  XDG_DATA_HOME: path.join(home, 'data'),
  XDG_CACHE_HOME: path.join(home, 'cache'),
  MESA_SHADER_CACHE_DISABLE: 'true',
  NO_AT_BRIDGE: '1',
};
let driver;
let s;
const samples = [];
const started = Date.now();
try {
  driver = await startDriverIn(`zemvo-${ID}-host`, env, home);
  s = await newSession(driver, BINARY);
  await until(s, 'return document.readyState === "complete" && !!document.getElementById("bScan")', 'the page');
  const pid = programPid(home);
  if (!pid) throw new Error('the program was not found among the processes');
  console.log(`round,seconds,process,${FIELDS.join(',')},elements,cards`);
  const sample = async (r) => {
    const by = measure(pid);
    const [elements, cards] = (await s.exec(PAGE_COUNT).catch(() => null)) ?? [NaN, NaN];
    const seconds = ((Date.now() - started) / 1000).toFixed(0);
    for (const [name, m] of by) {
      samples.push({ r, name, ...m, elements, cards });
      console.log([r, seconds, name, ...FIELDS.map((f) => m[f]), elements, cards].join(','));
    }
  };
  await sample(0);
  let done = 0;
  for (let r = 1; r <= ROUNDS && Date.now() - started < BUDGET_MS; r++) {
    await round(s);
    done = r;
    if (r % SAMPLE === 0) await sample(r);
  }
  if (done % SAMPLE !== 0) await sample(done);
  console.log(`# ${done} rounds in ${((Date.now() - started) / 60000).toFixed(1)} min; growth per 100 rounds after round ${WARMUP} (kB for memory):`);
  for (const name of new Set(samples.map((x) => x.name))) {
    const kept = samples.filter((x) => x.name === name && x.r >= WARMUP);
    if (kept.length < 2) {
      console.log(`#   ${name}: too few samples after round ${WARMUP}`);
      continue;
    }
    const xs = kept.map((x) => x.r);
    const per100 = (k) => (slope(xs, kept.map((x) => x[k])) * 100).toFixed(1);
    console.log(`#   ${name}: ${[...FIELDS, 'elements'].map((f) => `${f} ${per100(f)}`).join(', ')}`);
  }
} finally {
  await s?.close().catch(() => {});
  await driver?.stop();
  netnsDown(ID);
  rmSync(home, { recursive: true, force: true, maxRetries: 50, retryDelay: 100 });
}
