// The real window against Chromium's app mode on the same built page, side by
// side in one run, under a display (xvfb-run -a -s '-screen 0 1600x1000x24').
// Prints figures; not a test.
//
//   node bench/window.mjs [--rounds N] [--zemvo LABEL=PATH]... [--only startup|idle|fps]
//                         [--idle alone|use] [--maps default,home,big,huge]
//
// startup: every round starts each program twice, alternating the programs'
//   order from round to round: a first launch (empty data and cache folders)
//   and a later one (the folders the first left behind, as a user's are).
//   First paint is the moment the header's teal "Auto trace" button is on
//   screen, found by reading the screen every 10 ms (bench/first-paint.c);
//   memory is the peak PSS of the whole process tree, sampled every 50 ms
//   from first paint until 3 s after it.
// idle: CPU time of the whole process tree over 30 s, 5 s after first paint,
//   with the default map (one router), a home map (14 devices, 5 wireless,
//   all online), 254 devices (all online, zoomed out to show them all) and
//   1,022 devices (a /22's worth, all online, zoomed out to show them all);
//   each left alone, and in use: the window has the focus and the pointer
//   moves a pixel over the map every 2 s from first paint on
//   (bench/nudge.c), which keeps the wireless dots travelling.
//   --idle alone|use measures one of the two, --maps default,home,big some
//   of the maps.
// fps: frames per second in the real program (its automation build, the same
//   window with a WebDriver hook), in use (as above), idle, while a switch
//   is dragged and while the wheel zooms and the view pans; then Tidy and
//   its Undo from the key (an event the page sends itself) to the painted
//   frame, median of 5. --maps picks the maps here too (home, big, huge).
//
// --zemvo defaults to after=build/zemvo; give it more than once to set an
// earlier build beside the current one (e.g. --zemvo before=/work/main/build/zemvo).
import { spawn, execFileSync } from 'node:child_process';
import { readFileSync, readdirSync, mkdtempSync, rmSync, existsSync, mkdirSync } from 'node:fs';
import { tmpdir, loadavg } from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';
import { startDriver, newSession } from '../tests/e2e/webdriver.mjs';
import { BUILD, PAGE, PAGE_URL } from '../tests/e2e/browser.mjs';
import { bigMap, frameRate, zoomPanRate, armKey, tidyFrames } from './render.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const args = process.argv.slice(2);
const opt = (name, dflt) => {
  const i = args.indexOf(name);
  return i >= 0 ? args[i + 1] : dflt;
};
const ROUNDS = Number(opt('--rounds', 3));
const ONLY = opt('--only', null);
const IDLE_MODES = opt('--idle', 'alone,use').split(',');
const MAPS = opt('--maps', 'default,home,big,huge').split(',');
const zemvos = [];
args.forEach((a, i) => {
  if (a !== '--zemvo') return;
  const [label, bin] = args[i + 1].split('=');
  zemvos.push({ label, bin: path.resolve(bin) });
});
if (!zemvos.length) zemvos.push({ label: 'after', bin: path.join(BUILD, 'zemvo') });

const CHROMIUM = '/usr/bin/chromium';
const TEAL = '2dd4bf'; // --accent of the default (dark) theme: the Auto trace button
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const load = () => loadavg().map((v) => v.toFixed(2)).join(' ');

// ---------------------------------------------------------------- process tree
const stat = (pid) => readFileSync(`/proc/${pid}/stat`, 'utf8').split(') ')[1].split(' ');
function tree(root) {
  const parent = new Map();
  for (const d of readdirSync('/proc')) {
    if (!/^\d+$/.test(d)) continue;
    try {
      parent.set(Number(d), Number(stat(d)[1]));
    } catch {
      /* gone */
    }
  }
  const out = [root];
  for (let i = 0; i < out.length; i++) for (const [p, pp] of parent) if (pp === out[i]) out.push(p);
  return out;
}
const sum = (pids, f) =>
  pids.reduce((s, p) => {
    try {
      return s + f(p);
    } catch {
      return s;
    }
  }, 0);
const pssKb = (pid) => Number(/Pss:\s+(\d+)/.exec(readFileSync(`/proc/${pid}/smaps_rollup`, 'utf8'))[1]);
const ticks = (pid) => Number(stat(pid)[11]) + Number(stat(pid)[12]); // utime + stime, 1/100 s

async function endTree(root) {
  let pids = tree(root);
  for (const p of pids) {
    try {
      process.kill(p, 'SIGTERM');
    } catch {
      /* gone */
    }
  }
  for (let i = 0; i < 100; i++) {
    pids = pids.filter((p) => existsSync(`/proc/${p}`) && stat(p)[0] !== 'Z');
    if (!pids.length) return;
    await sleep(50);
  }
  for (const p of pids) {
    try {
      process.kill(p, 'SIGKILL');
    } catch {
      /* gone */
    }
  }
  await sleep(200);
}

// ---------------------------------------------------------------- programs
function folders() {
  const home = mkdtempSync(path.join(tmpdir(), 'zemvo-window-bench-'));
  const f = { home, data: path.join(home, 'data'), cache: path.join(home, 'cache'), profile: path.join(home, 'profile') };
  for (const d of [f.data, f.cache, f.profile]) mkdirSync(d);
  return f;
}
const envFor = (f) => ({ ...process.env, XDG_DATA_HOME: f.data, XDG_CACHE_HOME: f.cache });

const CHROMIUM_FLAGS = [
  '--disable-gpu',
  '--no-first-run',
  '--window-size=1280,800',
  '--window-position=0,0',
  // This machine has no network: no background traffic, no updates, no sync.
  '--disable-background-networking',
  '--disable-component-update',
  '--disable-sync',
  '--no-sandbox',
];

const programs = [
  ...zemvos.map((z) => ({
    label: `zemvo ${z.label}`,
    kind: 'zemvo',
    bin: z.bin,
    start: (f) => spawn(z.bin, [], { env: envFor(f), stdio: 'ignore', detached: true }),
  })),
  {
    label: 'chromium --app',
    kind: 'chromium',
    start: (f) =>
      spawn(CHROMIUM, [`--app=${PAGE_URL}`, ...CHROMIUM_FLAGS, `--user-data-dir=${f.profile}`], {
        env: envFor(f),
        stdio: 'ignore',
        detached: true,
      }),
  },
];

// Puts a map (and a zoom factor) into a program's page storage before it starts.
async function seed(program, f, map, zoom) {
  if (!map) return;
  const items = { zemvo: JSON.stringify(map), ...(zoom ? { 'zemvo-zoom': String(zoom) } : {}) };
  if (program.kind === 'zemvo') {
    const saved = { ...process.env };
    Object.assign(process.env, { XDG_DATA_HOME: f.data, XDG_CACHE_HOME: f.cache });
    const driver = await startDriver();
    Object.assign(process.env, saved);
    try {
      const s = await newSession(driver, path.join(path.dirname(program.bin), 'zemvo-automation'));
      await s.exec('for (const [k, v] of Object.entries(arguments[0])) localStorage.setItem(k, v)', [items]);
      await s.close();
    } finally {
      await driver.stop();
    }
  } else {
    const context = await chromium.launchPersistentContext(f.profile, {
      executablePath: CHROMIUM,
      headless: true,
      args: CHROMIUM_FLAGS,
      env: envFor(f),
    });
    const p = await context.newPage();
    await p.goto(PAGE_URL);
    await p.evaluate((it) => {
      for (const [k, v] of Object.entries(it)) localStorage.setItem(k, v);
    }, items);
    await context.close();
  }
}

// ---------------------------------------------------------------- first paint
const probeBin = path.join(tmpdir(), `zemvo-first-paint-${process.pid}`);
execFileSync('cc', ['-O2', '-o', probeBin, path.join(here, 'first-paint.c'), '-lX11']);
const nudgeBin = path.join(tmpdir(), `zemvo-nudge-${process.pid}`);
execFileSync('cc', ['-O2', '-o', nudgeBin, path.join(here, 'nudge.c'), '-lX11']);
// A point on the map, below the header and right of the palette, in both
// programs' 1280 × 800 windows at the screen's top-left corner.
const ON_MAP = ['760', '640'];
const OFF_WINDOWS = ['1590', '990'];

// Runs the probe over the header's strip of the screen: resolves with the
// wall-clock time the colour was first seen, or null when it was not within
// `ms`. `ready` resolves once the probe is watching.
function watch(ms) {
  const probe = spawn(probeBin, [TEAL, '600', '0', '0', '1280', '100', String(ms)], { stdio: ['ignore', 'pipe', 'inherit'] });
  let out = '';
  probe.stdout.on('data', (d) => (out += d));
  return new Promise((r) => probe.on('exit', () => r(Number(out.trim()) || null)));
}

// The last program's window may linger on screen for a moment after its
// processes have gone; a launch starts only once the header's colour is gone.
async function screenClear() {
  for (let i = 0; i < 40; i++) {
    if ((await watch(50)) === null) return;
    await sleep(250);
  }
  throw new Error('the screen still shows a Zemvo header after 10 s');
}

// Starts a program; resolves at first paint with the process, the time from
// start to first paint, and the peak tree PSS until `hold` ms after it.
async function launch(program, f, hold) {
  await screenClear();
  const seen = watch(90000);
  await sleep(100); // the probe is watching before the program starts
  const t0 = Date.now();
  const app = program.start(f);
  let paintAt;
  seen.then((t) => (paintAt = t));
  // Sampling walks /proc and every process's memory map, which costs CPU:
  // during start-up it would slow the very launch it measures (on two cores,
  // noticeably), so it starts at first paint. Both programs keep growing
  // after first paint, so the peak is still seen.
  while (paintAt === undefined) await sleep(10);
  let peak = 0;
  while (paintAt !== null && Date.now() < paintAt + hold) {
    peak = Math.max(peak, sum(tree(app.pid), pssKb));
    await sleep(50);
  }
  return { app, paint: paintAt === null ? NaN : paintAt - t0, pssMiB: peak / 1024 };
}

// ---------------------------------------------------------------- runs
async function startup() {
  console.log(`\n== start-up: ${ROUNDS} rounds, load at start ${load()}`);
  const res = new Map(programs.map((p) => [p.label, { first: [], later: [], pss: [] }]));
  for (let r = 0; r < ROUNDS; r++) {
    const order = programs.map((_, i) => programs[(i + r) % programs.length]);
    for (const program of order) {
      const f = folders();
      for (const kind of ['first', 'later']) {
        const { app, paint, pssMiB } = await launch(program, f, 3000);
        await endTree(app.pid);
        const m = res.get(program.label);
        // A launch whose paint was never seen counts in no median.
        if (Number.isFinite(paint)) {
          m[kind].push(paint);
          m.pss.push(pssMiB);
        }
        console.log(`round ${r + 1} ${program.label.padEnd(16)} ${kind.padEnd(5)} first paint ${String(paint).padStart(5)} ms, peak PSS ${pssMiB.toFixed(0)} MiB  (load ${load()})`);
      }
      rmSync(f.home, { recursive: true, force: true });
    }
  }
  const chrome = res.get('chromium --app');
  console.log(`\nmedians (${ROUNDS} rounds), ratio against chromium --app; load at end ${load()}`);
  for (const [label, m] of res) {
    const ratio = (a, b) => (label === 'chromium --app' ? '' : `  (${(median(a) / median(b)).toFixed(2)}×)`);
    console.log(
      `${label.padEnd(16)} first launch ${median(m.first).toFixed(0).padStart(5)} ms${ratio(m.first, chrome.first)}` +
        `   later launch ${median(m.later).toFixed(0).padStart(5)} ms${ratio(m.later, chrome.later)}` +
        `   peak tree PSS ${median(m.pss).toFixed(0).padStart(4)} MiB${ratio(m.pss, chrome.pss)}`,
    );
  }
}

// 14 devices, 5 of them wireless, all online.
function homeMap() {
  const kinds = ['router', 'switch', 'ap', 'pc', 'pc', 'nas', 'pi', 'console', 'tv', 'printer', 'phone', 'laptop', 'tablet', 'speaker'];
  const nodes = kinds.map((type, i) => ({
    id: `n${i + 1}hom`, type, name: `${type} ${i + 1}`, ip: `192.168.1.${i + 1}`, mac: '',
    x: 60 + (i % 5) * 200, y: 60 + Math.floor(i / 5) * 200,
    on: true, parent: null, conn: 'auto', det: '', port: '', user: '', pass: '', admin: '', notes: '',
  }));
  const by = (t) => nodes.find((n) => n.type === t);
  for (const t of ['pc', 'nas', 'pi', 'console']) for (const n of nodes) if (n.type === t) n.parent = by('switch').id;
  by('tv').parent = by('ap').id; // wireless through the access point
  by('printer').conn = 'wired';
  return { nodes, snap: true, seq: 15 };
}

// The big maps with every device online: the most wireless dots there are.
function allOnline(total) {
  const map = bigMap(total);
  for (const n of map.nodes) n.on = true;
  return map;
}

const BIG = { key: 'big', label: '254 devices, zoom 40%', map: allOnline(254), zoom: 0.4 };
const HUGE = { key: 'huge', label: '1,022 devices, zoom 20%', map: allOnline(1022), zoom: 0.2 };

async function idle() {
  const maps = [
    { key: 'default', label: 'default map (one router)', map: null },
    { key: 'home', label: 'home map (14, 5 wireless)', map: homeMap() },
    BIG,
    HUGE,
  ].filter((m) => MAPS.includes(m.key));
  console.log(`\n== idle CPU over 30 s, 5 s after first paint; load at start ${load()}`);
  for (const m of maps) {
    for (const mode of IDLE_MODES) {
      // The programs take turns, so that a change in the machine's load
      // falls on all of them alike.
      for (const program of programs) {
        const f = folders();
        await seed(program, f, m.map, m.zoom);
        // Left alone means no pointer over the window either.
        if (mode !== 'use') execFileSync(nudgeBin, [...OFF_WINDOWS, '0']);
        const { app, paint } = await launch(program, f, 0);
        const nudge = mode === 'use' ? spawn(nudgeBin, [...ON_MAP, '2000'], { stdio: 'ignore' }) : null;
        try {
          await sleep(5000);
          const t0 = sum(tree(app.pid), ticks);
          const w0 = Date.now();
          await sleep(30000);
          const used = sum(tree(app.pid), ticks) - t0;
          const pct = used / ((Date.now() - w0) / 1000); // ticks are 1/100 s
          console.log(`${m.label.padEnd(28)} ${(mode === 'use' ? 'in use' : 'left alone').padEnd(11)} ${program.label.padEnd(16)} ${pct.toFixed(1).padStart(6)}% of one core  (first paint ${paint} ms, load ${load()})`);
        } finally {
          nudge?.kill();
          await endTree(app.pid);
          rmSync(f.home, { recursive: true, force: true });
        }
      }
    }
  }
}

async function fps() {
  const maps = [{ key: 'home', label: 'home map', map: homeMap() }, BIG, HUGE].filter((m) => MAPS.includes(m.key));
  console.log(`\n== frames per second in the real program (automation build); load at start ${load()}`);
  const measure = `return (${frameRate.toString()})(arguments[0])`;
  for (const m of maps) {
    for (const z of programs.filter((p) => p.kind === 'zemvo')) {
      const f = folders();
      await seed(z, f, m.map, m.zoom);
      const saved = { ...process.env };
      Object.assign(process.env, { XDG_DATA_HOME: f.data, XDG_CACHE_HOME: f.cache });
      const driver = await startDriver();
      Object.assign(process.env, saved);
      try {
        const s = await newSession(driver, path.join(path.dirname(z.bin), 'zemvo-automation'));
        await s.exec('return document.fonts.ready.then(() => new Promise((r) => setTimeout(r, 2000)))');
        // In use, so that the wireless dots travel while the frames are counted.
        const nudge = spawn(nudgeBin, [...ON_MAP, '2000'], { stdio: 'ignore' });
        let still;
        let drag;
        let zoomPan;
        let keys;
        try {
          await sleep(500);
          still = await s.exec(measure, [false]);
          drag = await s.exec(measure, [true]);
          zoomPan = await s.exec(`return (${zoomPanRate.toString()})()`);
          keys = await s.exec(`${armKey}; return (${tidyFrames})(arguments[0])`, [5]);
        } finally {
          nudge.kill();
        }
        await s.close();
        console.log(
          `${m.label.padEnd(24)} ${z.label.padEnd(16)} idle ${still.toFixed(1)} fps, dragging a switch ${drag.toFixed(1)} fps, ` +
            `zooming and panning ${zoomPan.toFixed(1)} fps, ` +
            `Tidy key to frame ${median(keys.tidy).toFixed(0)} ms, its Undo ${median(keys.undo).toFixed(0)} ms  (load ${load()})`,
        );
      } finally {
        await driver.stop();
        rmSync(f.home, { recursive: true, force: true });
      }
    }
  }
}

if (!process.env.DISPLAY) throw new Error('no display: run under xvfb-run');
if (!existsSync(PAGE)) throw new Error(`${PAGE} is missing: build first (make build)`);
try {
  if (!ONLY || ONLY === 'startup') await startup();
  if (!ONLY || ONLY === 'idle') await idle();
  if (!ONLY || ONLY === 'fps') await fps();
} finally {
  rmSync(probeBin, { force: true });
  rmSync(nudgeBin, { force: true });
}
