// The presence history's figures in Chromium: recording a round of 254
// devices (main-thread time of the call), opening the log of changes to its
// first painted rows and the device dialog to its painted strips, both over
// a year of 5-minute rounds, and the store's size on disk for that year.
//
//   node bench/history.mjs [--days 365] [--devices 254] [--runs 7] [--profile DIR]
//
// --profile keeps the browser's profile in DIR, seeded once: later runs
// measure the same year without making it again.
//
// Needs `make build` (build/page/index.html) and Debian's chromium.
import { chromium } from 'playwright-core';
import { mkdtemp, rm, writeFile, mkdir } from 'node:fs/promises';
import { execFileSync } from 'node:child_process';
import { existsSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { PAGE_URL } from '../tests/e2e/browser.mjs';
import { seedScript } from './history-seed.mjs';

const arg = (name, fallback) => {
  const i = process.argv.indexOf(name);
  return i > 0 ? Number(process.argv[i + 1]) : fallback;
};
const DAYS = arg('--days', 365);
const DEVICES = arg('--devices', 254);
const RUNS = arg('--runs', 7);
const CHROMIUM = ['/usr/bin/chromium', '/usr/bin/chromium-browser'].find((p) => existsSync(p));

const median = (xs) => {
  const s = [...xs].sort((a, b) => a - b);
  return s.length % 2 ? s[(s.length - 1) / 2] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2;
};
const pct = (xs, p) => [...xs].sort((a, b) => a - b)[Math.min(xs.length - 1, Math.floor((xs.length * p) / 100))];
const f = (v) => v.toFixed(2);

function mapOf(n) {
  const nodes = [];
  for (let i = 0; i < n; i++) {
    const last = (i % 254) + 1;
    nodes.push({
      id: `n${i + 1}abc`, type: i === 0 ? 'router' : i % 5 === 1 ? 'phone' : 'pc', name: `Device ${i + 1}`,
      ip: `10.9.${Math.floor(i / 254)}.${last}`, mac: `02:00:00:00:${(i >> 8).toString(16).padStart(2, '0')}:${(i & 255).toString(16).padStart(2, '0')}`,
      x: (i % 20) * 180, y: Math.floor(i / 20) * 140, on: true, parent: null, conn: 'auto', det: '', port: '', user: '', pass: '', admin: '', notes: '',
    });
  }
  return { nodes, snap: true, seq: n + 1 };
}

const given = (() => {
  const i = process.argv.indexOf('--profile');
  return i > 0 ? path.resolve(process.argv[i + 1]) : null;
})();
if (given) await mkdir(given, { recursive: true });
const dir = given ?? (await mkdtemp(path.join(os.tmpdir(), 'zemvo-history-bench-')));
const marker = path.join(dir, 'zemvo-seeded');
const seeded = existsSync(marker);
const context = await chromium.launchPersistentContext(dir, {
  executablePath: CHROMIUM,
  headless: true,
  viewport: { width: 1600, height: 1000 },
  args: ['--no-sandbox', '--disable-gpu', '--no-first-run', '--disable-background-networking'],
});
const map = mapOf(DEVICES);
await context.addInitScript((text) => {
  if (!localStorage.getItem('zemvo')) {
    localStorage.setItem('zemvo', text);
    localStorage.setItem('zemvo-history-days', '365');
  }
}, JSON.stringify(map));
const page = context.pages()[0] ?? (await context.newPage());
await page.goto(PAGE_URL);
if (!seeded) {
  await page.addScriptTag({ content: await seedScript() });
  const rounds = DAYS * 288;
  const t0 = Date.now();
  const costs = await page.evaluate(
    ([nodes, rounds]) => window.seedHistory({ nodes, rounds }),
    [map.nodes.map(({ id, name, ip, mac }) => ({ id, name, ip, mac })), rounds],
  );
  console.log(`seeded ${rounds} rounds over ${DEVICES} devices in ${((Date.now() - t0) / 1000).toFixed(1)} s`);
  console.log(`recording a round (main thread, ms): median ${f(median(costs))}, p95 ${f(pct(costs, 95))}, p99 ${f(pct(costs, 99))}, max ${f(Math.max(...costs))}, first round (all new) ${f(costs[0])}`);
  await writeFile(marker, '');
}

// Rounds in which every device changed (all gone, then all back), on the full store.
await page.addScriptTag({ content: await seedScript() });
const flips = await page.evaluate(
  (nodes) => window.flipRounds({ nodes, rounds: 21 }),
  map.nodes.map(({ id, name, ip, mac }) => ({ id, name, ip, mac })),
);
console.log(`a round in which all ${DEVICES} devices changed (ms): median ${f(median(flips.slice(1)))} of ${flips.length - 1} (after one to warm up at ${f(flips[0])})`);

const logTimes = [];
for (let i = 0; i < RUNS; i++) {
  await page.reload();
  await page.waitForFunction(() => performance.getEntriesByName('zemvo-started').length > 0);
  // The history opens its database a moment after the page starts.
  await page.waitForTimeout(2000);
  logTimes.push(
    await page.evaluate(
      () =>
        new Promise((resolve) => {
          const start = performance.now();
          document.getElementById('bLog').click();
          const look = () => {
            if (document.querySelector('#logTable tbody tr')) requestAnimationFrame(() => setTimeout(() => resolve(performance.now() - start), 0));
            else requestAnimationFrame(look);
          };
          look();
        }),
    ),
  );
}
const events = await page.$eval('#logCount', (e) => e.textContent);
console.log(`opening the log to painted rows (ms): median ${f(median(logTimes))} of ${RUNS} (${logTimes.map(f).join(', ')}); ${events}`);

const stripTimes = [];
for (let i = 0; i < RUNS; i++) {
  await page.reload();
  await page.waitForFunction(() => performance.getEntriesByName('zemvo-started').length > 0);
  // The history opens its database a moment after the page starts.
  await page.waitForTimeout(2000);
  const id = `n${(i * 5 + 2) % DEVICES}abc`;
  stripTimes.push(
    await page.evaluate(
      (id) =>
        new Promise((resolve) => {
          const card = document.querySelector(`#nodes .node[data-id="${id}"]`);
          const start = performance.now();
          card.dispatchEvent(new MouseEvent('dblclick', { bubbles: true }));
          const look = () => {
            if (document.querySelector('#devHist .strip')) requestAnimationFrame(() => setTimeout(() => resolve(performance.now() - start), 0));
            else requestAnimationFrame(look);
          };
          look();
        }),
      id,
    ),
  );
}
console.log(`the device dialog to painted strips (ms): median ${f(median(stripTimes))} of ${RUNS} (${stripTimes.map(f).join(', ')})`);
await context.close();
const idb = execFileSync('find', [dir, '-type', 'd', '-name', '*.indexeddb.leveldb'], { encoding: 'utf8' }).trim().split('\n').filter(Boolean);
for (const d of idb) {
  const bytes = Number(execFileSync('du', ['-sb', d], { encoding: 'utf8' }).split('\t')[0]);
  console.log(`store on disk: ${(bytes / 2 ** 20).toFixed(1)} MiB (${path.basename(d)})`);
}
if (!given) await rm(dir, { recursive: true, force: true });
