// Shared helpers of the editor tests: seeded pages, reading the cards, the
// toast and the saved document.
import { openPage } from './browser.mjs';

// Runs before the page's scripts. Seeds storage once per tab (a reload or a
// return to the page keeps what the page wrote), counts writes of the map
// key, and installs a stand-in bridge when asked.
function prepare({ entries, bridge }) {
  window.__mapWrites = [];
  const set = Storage.prototype.setItem;
  Storage.prototype.setItem = function (k, v) {
    if (k === 'zemvo') window.__mapWrites.push(v);
    return set.call(this, k, v);
  };
  // The mark sits in the same storage as the seeds and the page's own writes:
  // a mark in sessionStorage could reach a reloaded document later than the
  // page's last localStorage write on a busy machine, which then seeded the
  // old map over it.
  if (!localStorage.getItem('__seeded')) {
    for (const [k, v] of Object.entries(entries)) set.call(localStorage, k, v);
    set.call(localStorage, '__seeded', '1');
  }
  if (bridge) {
    window.__calls = [];
    window.__ZEMVO__ = {
      invoke(name, args) {
        window.__calls.push([name, args]);
        const a = bridge[name];
        if (!a) return Promise.reject('Unknown command');
        return a.ok !== undefined ? Promise.resolve(a.ok) : Promise.reject(a.err);
      },
    };
  }
}

export const rec = (id, type, x, y, extra = {}) => ({
  id,
  type,
  name: extra.name ?? id,
  ip: '',
  mac: '',
  x,
  y,
  on: false,
  parent: null,
  conn: 'auto',
  det: '',
  port: '',
  user: '',
  pass: '',
  admin: '',
  notes: '',
  ...extra,
});

export const mapOf = (nodes, extra = {}) => JSON.stringify({ nodes, snap: true, seq: nodes.length + 1, ...extra });

export async function open(browser, { map, entries = {}, bridge, viewport, clock } = {}) {
  const all = { ...entries };
  if (map !== undefined) all.zemvo = typeof map === 'string' ? map : mapOf(map);
  return openPage(browser, { init: prepare, initArg: { entries: all, bridge }, viewport, clock });
}

// Types `text` over a card's field the way a user does: a press on the field
// turns it into an input, which then takes the text.
export async function typeInField(page, selector, text) {
  await page.click(selector);
  await page.fill(selector, text);
}

export const cards = (page) =>
  page.$$eval('#nodes .node', (els) => {
    // A field as shown: its text, or its input's value while it is edited.
    const shown = (f) => (f.localName === 'input' ? f.value : f.textContent);
    return els.map((el) => ({
      id: el.dataset.id,
      x: parseFloat(el.style.left),
      y: parseFloat(el.style.top),
      name: shown(el.querySelector('.nm')),
      ip: shown(el.querySelector('.ip')),
      sel: el.classList.contains('sel'),
      on: el.querySelector('.badge').classList.contains('on'),
    }));
  });

export const card = async (page, id) => (await cards(page)).find((c) => c.id === id);

export const toastText = (page) => page.$eval('#toast', (t) => (t.classList.contains('show') ? t.textContent : ''));

// The document as the page last wrote it, once the save delay has passed.
export async function saved(page) {
  await page.waitForTimeout(260);
  return JSON.parse(await page.evaluate(() => localStorage.getItem('zemvo')));
}

export const center = async (page, selector) => {
  const b = await page.locator(selector).boundingBox();
  return { x: b.x + b.width / 2, y: b.y + b.height / 2 };
};

// A screen point for a canvas point.
export async function screenOf(page, x, y) {
  return page.evaluate(
    ([x, y]) => {
      const r = document.getElementById('canvas').getBoundingClientRect();
      const z = r.width / 2600;
      return { x: r.left + x * z, y: r.top + y * z };
    },
    [x, y],
  );
}

export async function drag(page, from, to, steps = 8) {
  await page.mouse.move(from.x, from.y);
  await page.mouse.down();
  await page.mouse.move(to.x, to.y, { steps });
  await page.mouse.up();
}

// The links layer as a list of "class@device" entries in drawing order.
export const linkParts = (page) =>
  page.$$eval('#links > g > *', (els) => els.map((el) => `${el.getAttribute('class')}@${el.dataset.id ?? ''}`));

// The wireless dot strips beneath it, the same way.
export const dotParts = (page) =>
  page.$$eval('#dots > *', (els) => els.map((el) => `${el.getAttribute('class')}@${el.dataset.id ?? ''}`));

// What the map on screen gets wrong, by device name: cards on cards, lines
// through a card they do not join, cards that do not start below their
// uplink's (Free Ports excepted).
// (A function of its own, so the real program's tests can run it too.)
export function clashesInPage() {
  const cards = [...document.querySelectorAll('#nodes .node')].map((el) => ({
    id: el.dataset.id,
    name: el.querySelector('.nm').textContent,
    port: el.classList.contains('port'),
    r: { x0: el.offsetLeft, y0: el.offsetTop, x1: el.offsetLeft + el.offsetWidth, y1: el.offsetTop + el.offsetHeight },
  }));
  const byId = new Map(cards.map((c) => [c.id, c]));
  const hit = (a, b, r) => {
    let t0 = 0;
    let t1 = 1;
    const dx = b.x - a.x;
    const dy = b.y - a.y;
    for (const [p, q] of [[-dx, a.x - r.x0], [dx, r.x1 - a.x], [-dy, a.y - r.y0], [dy, r.y1 - a.y]]) {
      if (p === 0) {
        if (q < 0) return false;
        continue;
      }
      const t = q / p;
      if (p < 0) t0 = Math.max(t0, t);
      else t1 = Math.min(t1, t);
      if (t0 > t1) return false;
    }
    return true;
  };
  const out = { overlaps: [], through: [], above: [] };
  cards.forEach((a, i) =>
    cards.slice(i + 1).forEach((b) => {
      if (a.r.x0 < b.r.x1 && b.r.x0 < a.r.x1 && a.r.y0 < b.r.y1 && b.r.y0 < a.r.y1) out.overlaps.push(a.name + '/' + b.name);
    }),
  );
  // Every line: from the pill's device to the card the line ends in.
  for (const g of document.querySelectorAll('#links g.cpill')) {
    const n = byId.get(g.dataset.id);
    const el = g.parentElement.querySelector('line.lk, path.wb');
    const [ax, ay, bx, by] = el.tagName === 'line'
      ? ['x1', 'y1', 'x2', 'y2'].map((k) => +el.getAttribute(k))
      : el.getAttribute('d').match(/-?[\d.]+/g).map(Number);
    const a = { x: ax, y: ay };
    const b = { x: bx, y: by };
    const up = cards.find((c) => c !== n && Math.abs((c.r.x0 + c.r.x1) / 2 - bx) < 1 && Math.abs((c.r.y0 + c.r.y1) / 2 - by) < 1);
    for (const c of cards) if (c !== n && c !== up && hit(a, b, c.r)) out.through.push(n.name + '>' + c.name);
    if (up && !n.port && n.r.y0 < up.r.y1) out.above.push(n.name);
  }
  return out;
}

export const clashes = (page) => page.evaluate(clashesInPage);

