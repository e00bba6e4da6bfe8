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

// From the press to the frame after the awaited rows are in: a mutation
// observer sees them land (no polling), and the frame after that paints them.
const painted = (press, target, ready) =>
  page.evaluate(
    ([press, target, ready]) =>
      new Promise((resolve) => {
        const marks = {};
        const start = performance.now();
        const seen = new MutationObserver(() => {
          if (!marks.shown && document.querySelector(target)) marks.shown = performance.now() - start;
          if (!document.querySelector(ready)) return;
          seen.disconnect();
          marks.drawn = performance.now() - start;
          requestAnimationFrame(() => setTimeout(() => resolve({ ...marks, painted: performance.now() - start }), 0));
        });
        seen.observe(document.body, { childList: true, subtree: true, attributes: true, attributeFilter: ['hidden'] });
        (0, eval)(press);
      }),
    [press, target, ready],
  );

async function openings(press, target, ready) {
  const out = [];
  for (let i = 0; i < RUNS; i++) {
    await page.reload();
    await page.waitForFunction(() => performance.getEntriesByName('zemvo-started').length > 0);
    // The history opens its database a moment after the page starts.
    await page.waitForTimeout(2000);
    out.push(await painted(press(i), target, ready));
  }
  return out;
}
const line = (what, xs) =>
  `${what} (ms): painted median ${f(median(xs.map((x) => x.painted)))}, rows in the page ${f(median(xs.map((x) => x.drawn)))}` +
  (xs[0].shown !== undefined ? `, the dialog itself shown at ${f(median(xs.map((x) => x.shown)))}` : '') +
  ` (painted: ${xs.map((x) => f(x.painted)).join(', ')})`;

const logs = await openings(() => "document.getElementById('bLog').click()", '#mLog:not([hidden])', '#logTable tbody tr');
console.log(line('opening the log to its first rows', logs) + `; ${await page.$eval('#logCount', (e) => e.textContent)}`);
const dialogs = await openings(
  (i) => `document.querySelector('#nodes .node[data-id="n${(i * 5 + 2) % DEVICES}abc"]').dispatchEvent(new MouseEvent('dblclick', { bubbles: true }))`,
  '#mDev:not([hidden]) #devHist',
  '#devHist .strip',
);
console.log(line('the device dialog to its strips', dialogs) + ' (the strips\' own share: painted less the dialog shown)');
const counts = await page.evaluate(
  () =>
    new Promise((resolve) => {
      const q = indexedDB.open('zemvo-history');
      q.onsuccess = () => {
        const tx = q.result.transaction(['events', 'sessions', 'looks']);
        const out = {};
        for (const name of ['events', 'sessions', 'looks']) {
          const c = tx.objectStore(name).count();
          c.onsuccess = () => (out[name] = c.result);
        }
        tx.oncomplete = () => {
          q.result.close();
          resolve(out);
        };
      };
    }),
);
console.log(`the store holds ${counts.events} events, ${counts.sessions} sessions and ${counts.looks} stretches of looking`);
await context.close();
const idb = execFileSync('find', [dir, '-type', 'd', '-name', '*.indexeddb.leveldb'], { encoding: 'utf8' }).trim().split('\n').filter(Boolean);
for (const d of idb) {
  const bytes = Number(execFileSync('du', ['-sb', d], { encoding: 'utf8' }).split('\t')[0]);
  console.log(`store on disk: ${(bytes / 2 ** 20).toFixed(1)} MiB (${path.basename(d)})`);
}
if (!given) await rm(dir, { recursive: true, force: true });
