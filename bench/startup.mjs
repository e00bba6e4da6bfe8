// Start-up time and memory of the real program, under a display (xvfb-run).
//
//   node bench/startup.mjs [RUNS]
//
// Runs the automation build (the shipped window plus a WebDriver hook) RUNS
// times with a fresh data folder and prints, as medians:
//   - milliseconds from process start to the page's first script
//     (the head script runs as soon as the response has been read: navigation
//     responseEnd), and to DOMContentLoaded;
//   - where the time went, each step from process start: the web and network
//     processes started (to the 10 ms of the system's clock), the page's
//     response read (the head script runs), DOM interactive, the page's own
//     marks (main script begun and done, the first web font in), first paint
//     and first contentful paint where the engine reports them, load;
//   - the peak proportional set size (PSS) of the whole process tree: the
//     program and its web, network and GPU processes, sampled every 25 ms over
//     the first 4 s.
import { readFileSync, readdirSync, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { startDriver, newSession } from '../tests/e2e/webdriver.mjs';
import { BUILD } from '../tests/e2e/browser.mjs';

const RUNS = Number(process.argv[2] ?? 7);
const BINARY = path.join(BUILD, 'zemvo-automation');
const TICKS = 100; // USER_HZ on Linux
const bootMs = Number(/btime (\d+)/.exec(readFileSync('/proc/stat', 'utf8'))[1]) * 1000;

const stat = (pid) => readFileSync(`/proc/${pid}/stat`, 'utf8').split(') ')[1].split(' ');
const startMs = (pid) => bootMs + (Number(stat(pid)[19]) * 1000) / TICKS;

function pids() {
  return readdirSync('/proc').filter((d) => /^\d+$/.test(d)).map(Number);
}
function tree(root) {
  const parent = new Map();
  for (const p of pids()) {
    try {
      parent.set(p, Number(stat(p)[1]));
    } catch {
      /* gone */
    }
  }
  const out = [root];
  for (let i = 0; i < out.length; i++) for (const [p, pp] of parent) if (pp === out[i]) out.push(p);
  return out;
}
function pssKb(pid) {
  try {
    return Number(/Pss:\s+(\d+)/.exec(readFileSync(`/proc/${pid}/smaps_rollup`, 'utf8'))[1]);
  } catch {
    return 0;
  }
}
function findApp() {
  for (const p of pids()) {
    try {
      if (readFileSync(`/proc/${p}/cmdline`, 'utf8').split('\0')[0] === BINARY) return p;
    } catch {
      /* gone */
    }
  }
  return null;
}
const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

const STEPS = `
  const t = performance.timing;
  const at = (v) => (v > 0 ? performance.timeOrigin + v : null);
  const mark = (name) => at(performance.getEntriesByName(name)[0]?.startTime);
  const paint = (name) => at(performance.getEntriesByType('paint').find((e) => e.name === name)?.startTime);
  return {
    'page read (head script)': t.responseEnd || null,
    'DOM interactive': t.domInteractive || null,
    'main script begun': mark('zemvo-script'),
    'main script done': mark('zemvo-started'),
    'DOMContentLoaded': t.domContentLoadedEventEnd || null,
    'first paint': paint('first-paint'),
    'first contentful paint': paint('first-contentful-paint'),
    'first web font in': mark('zemvo-fonts'),
    'load': t.loadEventEnd || null,
  };`;

function children(root) {
  const out = {};
  for (const p of tree(root).slice(1)) {
    try {
      const name = readFileSync(`/proc/${p}/comm`, 'utf8').trim();
      out[name] ??= startMs(p);
    } catch {
      /* gone */
    }
  }
  return out;
}

const driver = await startDriver();
const first = [], loaded = [], peak = [];
const steps = new Map();
const step = (name, v) => {
  if (v == null || !Number.isFinite(v)) return;
  if (!steps.has(name)) steps.set(name, []);
  steps.get(name).push(v);
};
try {
  for (let i = 0; i < RUNS; i++) {
    const home = mkdtempSync(path.join(tmpdir(), 'zemvo-bench-'));
    process.env.XDG_DATA_HOME = path.join(home, 'data');
    process.env.XDG_CACHE_HOME = path.join(home, 'cache');
    let maxKb = 0;
    let app = null;
    let sampling = true;
    const sampler = (async () => {
      const until = Date.now() + 15000;
      while (sampling && Date.now() < until) {
        app ??= findApp();
        if (app) maxKb = Math.max(maxKb, tree(app).reduce((s, p) => s + pssKb(p), 0));
        await sleep(25);
      }
    })();
    const s = await newSession(driver, BINARY);
    const nav = await s.exec(
      // The page is handed to the engine whole, not fetched: it has no
      // navigation entry, but the older timing record is kept.
      'const t = performance.timing; return [t.responseEnd, t.domContentLoadedEventEnd]',
    );
    app ??= findApp();
    const t0 = startMs(app);
    await sleep(4000);
    for (const [name, at] of Object.entries(children(app))) if (/^WebKit/.test(name)) step(`${name} started`, at - t0);
    for (const [name, at] of Object.entries(await s.exec(STEPS))) step(name, at == null ? null : at - t0);
    sampling = false;
    await sampler;
    await s.close();
    rmSync(home, { recursive: true, force: true });
    first.push(nav[0] - t0);
    loaded.push(nav[1] - t0);
    peak.push(maxKb / 1024);
    console.log(`run ${i + 1}: first script ${(nav[0] - t0).toFixed(0)} ms, DOMContentLoaded ${(nav[1] - t0).toFixed(0)} ms, peak PSS ${(maxKb / 1024).toFixed(0)} MiB`);
  }
} finally {
  driver.stop();
}
console.log(`\nmedians of ${RUNS}, ms from process start:`);
for (const [name, xs] of [...steps].sort((a, b) => median(a[1]) - median(b[1])))
  console.log(`  ${name.padEnd(28)} ${median(xs).toFixed(0).padStart(6)}   (${xs.length} runs)`);
console.log(
  `median of ${RUNS}: first script ${median(first).toFixed(0)} ms, DOMContentLoaded ${median(loaded).toFixed(0)} ms, peak PSS ${median(peak).toFixed(0)} MiB`,
);
