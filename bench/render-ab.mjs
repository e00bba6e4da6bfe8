// The map's drawing speed in Chromium, two trees' pages side by side: each
// round opens one page then the other (their order alternating), so that a
// machine that speeds up or slows down during the run (another tenant, a
// thermal limit) weighs on both alike. Prints medians; not a test.
//
//   node bench/render-ab.mjs BEFORE [AFTER] [--rounds N] [--only first,tidy,drag] [--css RULES] [--devices 254|1022]
//
// BEFORE and AFTER are checkouts of this repository (AFTER defaults to this
// one), e.g. a `git worktree add /tmp/before <commit>` with node_modules
// linked in. --css adds style rules to AFTER's page only: a quick way to see
// what a change of style would buy before making it.
//   first: every card built afresh, timed to the next frame (9 per round);
//   tidy:  Tidy and its Undo by real key presses, key to painted frame (5 each);
//   drag:  frames per second while a switch is dragged, dots still and moving.
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';

const here = path.dirname(fileURLToPath(import.meta.url));
const args = process.argv.slice(2);
const opt = (name, dflt) => {
  const i = args.indexOf(name);
  return i >= 0 ? args.splice(i, 2)[1] : dflt;
};
const ROUNDS = Number(opt('--rounds', 4));
const ONLY = opt('--only', 'first,tidy,drag').split(',');
const CSS = opt('--css', '');
const DEVICES = Number(opt('--devices', 254));
const [before, after = path.join(here, '..')] = args;
if (!before) throw new Error('usage: node bench/render-ab.mjs BEFORE [AFTER] [--rounds N] [--only first,tidy,drag] [--css RULES]');

const trees = { before: path.resolve(before), after: path.resolve(after) };
const urls = {};
for (const [k, dir] of Object.entries(trees)) urls[k] = await (await import(path.join(dir, 'bench/render.mjs'))).benchPage(DEVICES);
const { frameRate, armKey, settled } = await import(path.join(here, 'render.mjs'));

const browser = await chromium.launch({
  executablePath: '/usr/bin/chromium',
  headless: true,
  args: ['--no-sandbox', '--disable-gpu', '--no-first-run', '--disable-background-networking'],
});
const out = { before: {}, after: {} };
const note = (k, name, v) => (out[k][name] ??= []).push(v);

async function open(k, reducedMotion) {
  const context = await browser.newContext({ viewport: { width: 1600, height: 1000 }, reducedMotion });
  const p = await context.newPage();
  await p.goto(urls[k]);
  if (CSS && k === 'after') await p.addStyleTag({ content: CSS });
  await settled(p);
  return { context, p };
}

async function firstDraws(p) {
  return p.evaluate(async () => {
    const nodes = document.getElementById('nodes');
    const t = [];
    for (let i = 0; i < 9; i++) {
      nodes.replaceChildren();
      await new Promise((r) => requestAnimationFrame(() => setTimeout(r, 50)));
      const t0 = performance.now();
      window.__bench.render();
      await new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)));
      t.push(performance.now() - t0);
    }
    return t;
  });
}

for (let r = 0; r < ROUNDS; r++) {
  for (const k of r % 2 ? ['after', 'before'] : ['before', 'after']) {
    const still = await open(k, 'reduce');
    if (ONLY.includes('first')) for (const v of await firstDraws(still.p)) note(k, 'first draw, to the next frame (ms)', v);
    if (ONLY.includes('drag')) note(k, 'drag a switch, dots still (fps)', await still.p.evaluate(frameRate, true));
    if (ONLY.includes('tidy')) {
      for (let i = 0; i < 5; i++) {
        for (const [key, name] of [['t', 'Tidy, key to painted frame (ms)'], ['Control+z', 'its Undo, key to painted frame (ms)']]) {
          await still.p.evaluate(armKey);
          await still.p.keyboard.press(key);
          note(k, name, await still.p.evaluate(() => window.__keyMs));
          await still.p.waitForTimeout(300);
        }
      }
    }
    await still.context.close();
    if (!ONLY.includes('drag')) continue;
    // The dots travel only while someone uses the page: the pointer moves first.
    const moving = await open(k, 'no-preference');
    await moving.p.mouse.move(800, 900);
    await moving.p.mouse.move(801, 900);
    note(k, 'drag a switch, dots moving (fps)', await moving.p.evaluate(frameRate, true));
    await moving.context.close();
  }
}
await browser.close();

const median = (a) => [...a].sort((x, y) => x - y)[a.length >> 1];
console.log(`${DEVICES} devices, ${ROUNDS} rounds; before ${trees.before}, after ${trees.after}${CSS ? ` with ${CSS}` : ''}`);
for (const name of Object.keys(out.before))
  console.log(`${name.padEnd(38)} before ${median(out.before[name]).toFixed(1).padStart(7)}   after ${median(out.after[name]).toFixed(1).padStart(7)}   (${out.before[name].length} each)`);
