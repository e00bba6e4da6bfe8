// Drawing speed of the map editor in Chromium with a full /24 (254 devices)
// or a /22's worth of hosts (1,022), some linked through switches and access
// points. Prints medians; not a test.
//
//   node bench/render.mjs [--runs N] [--devices 254|1022]
import * as esbuild from 'esbuild';
import { writeFile, mkdtemp } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';
import { buildPage } from '../src/build.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const runsArg = process.argv.indexOf('--runs');
const RUNS = runsArg > 0 ? Number(process.argv[runsArg + 1]) : 40;
const devicesArg = process.argv.indexOf('--devices');
const DEVICES = devicesArg > 0 ? Number(process.argv[devicesArg + 1]) : 254;

export { bigMap } from './big-map.mjs';
import { bigMap } from './big-map.mjs';

// The built page with the benchmark's entry script, which stores the big map
// before the page starts.
export async function benchPage(devices = 254) {
  const html = await buildPage();
  const js = await esbuild.build({
    entryPoints: [path.join(here, 'render-entry.js')],
    bundle: true,
    format: 'iife',
    target: 'es2020',
    minify: true,
    write: false,
    define: { __BENCH_MAP__: JSON.stringify(JSON.stringify(bigMap(devices))) },
  });
  const script = js.outputFiles[0].text.replace(/<\/script/gi, '<\\/script');
  const at = html.lastIndexOf('<script>');
  const out = html.slice(0, at) + `<script>${script}</script></body></html>`;
  const dir = await mkdtemp(path.join(tmpdir(), 'zemvo-bench-'));
  const file = path.join(dir, 'index.html');
  await writeFile(file, out);
  return 'file://' + file;
}

if (process.argv[1] === fileURLToPath(import.meta.url)) await main();

function median(a) {
  const s = [...a].sort((x, y) => x - y);
  return s[Math.floor(s.length / 2)];
}

// Times, in the page, the drawing functions on the big map. Every case is
// run `runs` times with a frame in between; the wireless dots stand still
// (reduced motion) so that their painting does not land inside the timings.
async function timings(runs) {
  const { render, drawLinks } = window.__bench;
  const frame = () => new Promise((r) => requestAnimationFrame(() => setTimeout(r, 0)));
  const time = (f) => {
    const t = performance.now();
    f();
    return performance.now() - t;
  };
  const nodes = document.getElementById('nodes');
  const links = document.getElementById('links');
  const dots = document.getElementById('dots');
  const out = {
    cards: nodes.children.length,
    links: links.querySelectorAll('g > *').length,
    strips: dots.children.length,
    renderAll: [],
    renderAllFrame: [],
    renderOne: [],
    drawAll: [],
    drawSame: [],
  };
  const doc = () => JSON.parse(localStorage.getItem('zemvo'));
  for (let i = 0; i < runs; i++) {
    // Every card built afresh, as after Load; also timed until the frame
    // after it has been laid out and painted, which the browser's own work
    // (layout of the new cards, painting) lengthens.
    nodes.replaceChildren();
    const t0 = performance.now();
    out.renderAll.push(time(render));
    await new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)));
    out.renderAllFrame.push(performance.now() - t0);
    await frame();
  }
  const probe = nodes.children[100];
  for (let i = 0; i < runs; i++) {
    // One device moved since the last render, as after an Undo.
    probe.style.left = 5 * i + 'px';
    out.renderOne.push(time(render));
    await frame();
  }
  for (let i = 0; i < runs; i++) {
    links.replaceChildren();
    dots.replaceChildren();
    out.drawAll.push(time(drawLinks));
    await frame();
  }
  for (let i = 0; i < runs; i++) {
    out.drawSame.push(time(drawLinks));
    await frame();
  }
  // Dragging a card: one pointer move per frame, timed from the event to the
  // end of its handler, which moves the card and redraws the links.
  const drag = async (card) => {
    const ico = card.querySelector('.ico');
    const r = ico.getBoundingClientRect();
    const opts = (x, y) => ({ bubbles: true, pointerId: 1, button: 0, buttons: 1, isPrimary: true, pointerType: 'mouse', clientX: x, clientY: y });
    let x = r.left + 10;
    let y = r.top + 10;
    ico.dispatchEvent(new PointerEvent('pointerdown', opts(x, y)));
    const t = [];
    for (let i = 0; i < runs; i++) {
      x += i % 20 < 10 ? 7 : -7;
      y += i % 20 < 10 ? 3 : -3;
      const ev = new PointerEvent('pointermove', opts(x, y));
      t.push(time(() => card.dispatchEvent(ev)));
      await frame();
    }
    card.dispatchEvent(new PointerEvent('pointerup', opts(x, y)));
    return t;
  };
  const byType = (t) => [...nodes.children].find((c) => c.dataset.t === t);
  const map = doc();
  const leaf = [...nodes.children].find((c) => !map.nodes.some((n) => n.parent === c.dataset.id) && c.dataset.t === 'phone');
  out.moveLeaf = await drag(leaf);
  out.moveSwitch = await drag(byType('switch'));
  out.moveRouter = await drag(byType('router'));
  // An edit that changes the set of links: a palette click adds a device
  // (placed, selected, drawn), and Undo takes it away again.
  const pal = document.querySelector('.pal[data-t="phone"]');
  const at = pal.getBoundingClientRect();
  const press = (type) => new PointerEvent(type, { bubbles: true, pointerId: 1, button: 0, isPrimary: true, clientX: at.left + 5, clientY: at.top + 5 });
  out.add = [];
  out.undo = [];
  for (let i = 0; i < runs; i++) {
    pal.dispatchEvent(press('pointerdown'));
    out.add.push(time(() => window.dispatchEvent(press('pointerup'))));
    await frame();
    out.undo.push(time(() => document.getElementById('bUndo').click()));
    await frame();
  }
  // Tidy's arrangement of the whole map, without the drawing that follows.
  out.tidy = [];
  let pos;
  for (let i = 0; i < runs; i++) {
    out.tidy.push(time(() => (pos = window.__bench.tidy())));
    await frame();
  }
  out.tidyFigures = window.__bench.tidyFigures(pos);
  return out;
}

// Frames per second over two seconds, idle or with a card dragged by one
// pointer move per frame.
export async function frameRate(dragging) {
  const nodes = document.getElementById('nodes');
  const card = [...nodes.children].find((c) => c.dataset.t === 'switch');
  const ico = card.querySelector('.ico');
  const r = ico.getBoundingClientRect();
  const opts = (x, y) => ({ bubbles: true, pointerId: 1, button: 0, buttons: 1, isPrimary: true, pointerType: 'mouse', clientX: x, clientY: y });
  let x = r.left + 10;
  let y = r.top + 10;
  if (dragging) ico.dispatchEvent(new PointerEvent('pointerdown', opts(x, y)));
  let frames = 0;
  const t0 = performance.now();
  await new Promise((done) => {
    const tick = () => {
      frames++;
      if (dragging) {
        x += frames % 20 < 10 ? 7 : -7;
        card.dispatchEvent(new PointerEvent('pointermove', opts(x, y)));
      }
      if (performance.now() - t0 < 2000) requestAnimationFrame(tick);
      else done();
    };
    requestAnimationFrame(tick);
  });
  if (dragging) card.dispatchEvent(new PointerEvent('pointerup', opts(x, y)));
  return (frames / (performance.now() - t0)) * 1000;
}

// Frames per second over two seconds of zooming with the wheel and panning:
// on every frame one wheel step over the middle of the map (in for a second,
// then out) and a scroll of the view by 9 px, as a hand on a mouse does.
export async function zoomPanRate() {
  const wrap = document.getElementById('wrap');
  const r = wrap.getBoundingClientRect();
  const cx = r.left + r.width / 2;
  const cy = r.top + r.height / 2;
  let frames = 0;
  const t0 = performance.now();
  await new Promise((done) => {
    const tick = () => {
      frames++;
      const inward = performance.now() - t0 < 1000;
      wrap.dispatchEvent(new WheelEvent('wheel', { bubbles: true, cancelable: true, deltaY: inward ? -15 : 15, clientX: cx, clientY: cy }));
      wrap.scrollLeft += frames % 40 < 20 ? 9 : -9;
      if (performance.now() - t0 < 2000) requestAnimationFrame(tick);
      else done();
    };
    requestAnimationFrame(tick);
  });
  return (frames / (performance.now() - t0)) * 1000;
}

// Tidy from the key press to the painted frame. The T key (and the Ctrl+Z
// that takes Tidy back) reach the page as keydown events; each is timed from
// the event's own time stamp (for a real key press, the moment the system saw
// the key) until the frame after the one that shows the result has begun, by
// when that one has been painted. armKey() sets the watch for the next key
// (its time lands in window.__keyMs); tidyFrames() sends the page its own
// events, where no real key press can be made.
export function armKey() {
  window.__keyMs = new Promise((done) => {
    document.addEventListener(
      'keydown',
      (e) => {
        const t0 = e.timeStamp;
        requestAnimationFrame(() => requestAnimationFrame(() => done(performance.now() - t0)));
      },
      { capture: true, once: true },
    );
  });
}

export async function tidyFrames(runs) {
  const settle = () => new Promise((r) => setTimeout(r, 300));
  const out = { tidy: [], undo: [] };
  for (let i = 0; i < runs; i++) {
    for (const [k, ctrl, list] of [['t', false, out.tidy], ['z', true, out.undo]]) {
      armKey();
      document.dispatchEvent(new KeyboardEvent('keydown', { key: k, ctrlKey: ctrl, bubbles: true }));
      list.push(await window.__keyMs);
      await settle();
    }
  }
  return out;
}

// Tidy and its Undo by real key presses in Chromium, `runs` times each.
async function tidyByKeys(p, runs) {
  const out = { tidy: [], undo: [] };
  for (let i = 0; i < runs; i++) {
    for (const [k, list] of [['t', out.tidy], ['Control+z', out.undo]]) {
      await p.evaluate(armKey);
      await p.keyboard.press(k);
      list.push(await p.evaluate(() => window.__keyMs));
      await p.waitForTimeout(300);
    }
  }
  return out;
}

// The same machine laying out 254 plain boxes with two lines of text: a
// yardstick for the figures above, as a loaded or slow machine stretches all.
async function yardstick() {
  const host = document.createElement('div');
  host.style.cssText = 'position:absolute;left:0;top:0;visibility:hidden';
  document.body.appendChild(host);
  let html = '';
  for (let i = 0; i < 254; i++)
    html += `<div style="position:absolute;left:${i * 3}px;top:${i * 2}px;width:136px;padding:10px"><div>name ${i}</div><div>192.168.1.${i}</div></div>`;
  const t = [];
  for (let i = 0; i < 9; i++) {
    const t0 = performance.now();
    host.innerHTML = html;
    host.firstElementChild.offsetWidth;
    t.push(performance.now() - t0);
    host.replaceChildren();
    await new Promise((r) => requestAnimationFrame(r));
  }
  host.remove();
  return t;
}

// The first drawing of the whole map takes a while: waits, in page `p`,
// for the fonts and until frames come quickly (or a minute has passed)
// before anything is timed.
export async function settled(p) {
  await p.evaluate(async () => {
    await document.fonts.ready;
    const t0 = performance.now();
    let quick = 0;
    while (quick < 3 && performance.now() - t0 < 60000) {
      const t = performance.now();
      await new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)));
      quick = performance.now() - t < 60 ? quick + 1 : 0;
    }
  });
}

async function open(browser, url, reducedMotion) {
  const context = await browser.newContext({ viewport: { width: 1600, height: 1000 }, reducedMotion });
  const p = await context.newPage();
  await p.goto(url);
  await settled(p);
  return { context, p };
}

async function main() {
  const url = await benchPage(DEVICES);
  const browser = await chromium.launch({
    executablePath: '/usr/bin/chromium',
    headless: true,
    args: ['--no-sandbox', '--disable-gpu', '--no-first-run', '--disable-background-networking'],
  });
  const still = await open(browser, url, 'reduce');
  const r = await still.p.evaluate(timings, RUNS);
  const yard = await still.p.evaluate(yardstick);
  const fpsStill = await still.p.evaluate(frameRate, false);
  const fpsStillDrag = await still.p.evaluate(frameRate, true);
  const fpsZoom = await still.p.evaluate(zoomPanRate);
  const keys = await tidyByKeys(still.p, Math.min(RUNS, 10));
  await still.context.close();
  const moving = await open(browser, url, 'no-preference');
  // The dots travel only while someone uses the page: the pointer moves over
  // the map first, and the drag is input itself. Every step the dots take
  // during the two measures is counted, to show that they did move.
  await moving.p.mouse.move(800, 900);
  await moving.p.mouse.move(801, 900);
  await moving.p.evaluate(() => {
    window.__steps = 0;
    new MutationObserver(() => window.__steps++).observe(document.getElementById('dots'), { attributeFilter: ['style'] });
  });
  const fpsIdle = await moving.p.evaluate(frameRate, false);
  const fpsDrag = await moving.p.evaluate(frameRate, true);
  const steps = await moving.p.evaluate(() => window.__steps);
  await moving.context.close();
  await browser.close();

  const ms = (v) => v.toFixed(2).padStart(7) + ' ms';
  const line = (label, a) =>
    console.log(`${label.padEnd(36)} median ${ms(median(a))}   min ${ms(Math.min(...a))}   max ${ms(Math.max(...a))}`);
  console.log(`map: ${r.cards} devices, ${r.links} elements in the links layer and ${r.strips} dot strips; ${RUNS} runs per case`);
  line('render(), every card new', r.renderAll);
  line('  the same, to the next frame', r.renderAllFrame);
  line('render(), one card changed', r.renderOne);
  line('drawLinks(), whole layer new', r.drawAll);
  line('drawLinks(), nothing changed', r.drawSame);
  line('drag per move: a phone', r.moveLeaf);
  line('drag per move: a switch', r.moveSwitch);
  line('drag per move: the router', r.moveRouter);
  line('palette click: one device added', r.add);
  line('Undo of it', r.undo);
  line('yardstick: 254 plain boxes laid out', yard);
  line(`Tidy: arranging ${r.cards} devices`, r.tidy);
  line('Tidy: key press to painted frame', keys.tidy);
  line('Undo of Tidy: key to painted frame', keys.undo);
  const t = r.tidyFigures;
  console.log(`Tidy at ${r.cards}: Fit zoom ${(Math.min(1.25, t.fit) * 100).toFixed(1)}% in a 1600 × 1000 window; ${t.through} line-card crossings over ${t.links} lines`);
  console.log(`frames per second, dots still:     idle ${fpsStill.toFixed(1)}, dragging a switch ${fpsStillDrag.toFixed(1)}, zooming and panning ${fpsZoom.toFixed(1)}`);
  console.log(`frames per second, dots moving:    idle ${fpsIdle.toFixed(1)}, dragging a switch ${fpsDrag.toFixed(1)} (${steps} dot steps in the 4 s)`);
}
