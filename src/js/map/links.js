// The links layer: one line per device to its uplink, wired or wireless, with
// its port label and its connection pill.
import { S, els, byId, linkIndex, uplink, isExplicit, commit } from './doc.js';
import { guessSize, labelBox } from './geometry.js';
import { WIRED_TYPES, WIFI_HUBS, CONN_NAME } from './kinds.js';
import { ICONS } from './icons.js';
import { esc } from '../base/esc.js';
import { toast } from '../base/toast.js';
import { hooks } from '../base/hooks.js';
import { arrangeChildren } from './arrange.js';
import { DOTS, syncDots } from './dots.js';

export { DOTS };

const isKindConn = (c) => c === 'wired' || c === 'wifi';

// The connection kind a line is drawn with: the user's choice, else what it
// is linked through, else the scan's finding, else a guess from the kind.
export function effConn(n, ix = linkIndex()) {
  if (isKindConn(n.conn)) return n.conn;
  if (isExplicit(n, ix)) return WIFI_HUBS.has(uplink(n, ix).type) ? 'wifi' : 'wired';
  if (isKindConn(n.det)) return n.det;
  return WIRED_TYPES.has(n.type) ? 'wired' : 'wifi';
}

export function connWhy(n, ix = linkIndex()) {
  if ((n.conn ?? 'auto') !== 'auto') return 'set by you';
  if (isExplicit(n, ix)) return 'from what it is connected through';
  if (n.det) return 'guessed from the scan';
  return 'guess from the kind of device';
}

const CYCLE = ['auto', 'wired', 'wifi'];

export function nextConn(conn) {
  return CYCLE[(CYCLE.indexOf(conn ?? 'auto') + 1) % CYCLE.length];
}

export function connToast(n) {
  const head = (n.name ?? '') + ': ';
  if (n.conn === 'auto') return head + 'Auto (' + CONN_NAME[effConn(n)].toLowerCase() + ')';
  return head + CONN_NAME[n.conn] + ' (set by you)';
}

export function cycleConn(id) {
  const n = byId(id);
  if (!n) return;
  commit(() => {
    n.conn = nextConn(n.conn);
  }, drawLinks);
  toast(connToast(n));
}

// A double-click on an explicit link: back to the implicit router link.
export function resetLink(id) {
  const n = byId(id);
  if (!n) return;
  commit(() => {
    n.parent = null;
  }, drawLinks);
  toast('Link reset to router');
}

// The pill sits 18 px beyond the edge of the device's card (w × h), but never
// past 45% of the way to the uplink.
export const PILL = { gap: 18, most: 0.45, r: 12, icon: 15 };

export function pillPos(a, b, w, h) {
  const dx = b.x - a.x;
  const dy = b.y - a.y;
  const len = Math.hypot(dx, dy) || 1;
  let e = Infinity;
  if (dx !== 0) e = Math.min(e, w / 2 / Math.abs(dx));
  if (dy !== 0) e = Math.min(e, h / 2 / Math.abs(dy));
  const t = Math.min(PILL.most, e + PILL.gap / len);
  return { x: a.x + dx * t, y: a.y + dy * t };
}

const f = (v) => Math.round(v * 10) / 10;

// The wireless dotted line is a strip of glowing dots rather than a dashed
// SVG stroke: software rendering spends far too long re-stroking and
// re-blurring thousands of round dashes on every step, whereas a strip is
// painted from one small tile and only slid along its own axis (dots.js).
// The strip is tiled with one dot per pitch (the "0.1 10" dash pattern: a
// 0.1 px dash with round ends, 10.1 px apart, and a 3 px glow); its left
// edge lies half a pitch before the device's centre, so its first dot centre
// falls 0.05 px past that point, as the first dash's does. It ends where the
// line does and turns about the device's centre.
export function dotStrip(a, b) {
  const back = DOTS.pitch / 2 - 0.05;
  return {
    x: a.x - back,
    y: a.y - DOTS.half,
    w: Math.hypot(b.x - a.x, b.y - a.y) + back + 0.05,
    deg: (Math.atan2(b.y - a.y, b.x - a.x) * 180) / Math.PI,
  };
}

// The markup of one device's link: line (or faint base line), hit line,
// label and pill for the SVG layer, and for a wireless link its dot strip for
// the layer beneath. `a` and `b` are the centres (with the sizes) of the
// device's card and its uplink's.
function linkMarkup(n, up, a, b, ix) {
  const c = n.on ? 'g' : 'r';
  const kind = effConn(n, ix);
  const set = (n.conn ?? 'auto') !== 'auto';
  const id = esc(n.id);
  const ax = f(a.x);
  const ay = f(a.y);
  const bx = f(b.x);
  const by = f(b.y);
  let out = '';
  let dots = '';
  if (kind === 'wired') {
    out += `<line class="lk ${c}" x1="${ax}" y1="${ay}" x2="${bx}" y2="${by}"/>`;
  } else {
    out += `<path class="wb ${c}" d="M${ax} ${ay}L${bx} ${by}"/>`;
    const s = dotStrip({ x: ax, y: ay }, { x: bx, y: by });
    dots =
      `<div class="wl ${c}${n.on ? ' on' : ''}" data-id="${id}" ` +
      `style="left:${f(s.x)}px;top:${f(s.y)}px;width:${f(s.w)}px;rotate:${s.deg.toFixed(3)}deg"></div>`;
  }
  if (isExplicit(n, ix)) out += `<line class="hit" data-id="${id}" x1="${ax}" y1="${ay}" x2="${bx}" y2="${by}"/>`;
  const port = n.port == null ? '' : String(n.port);
  if (port !== '') {
    const l = labelBox(a, b, port);
    out +=
      `<g class="lbl ${c}" data-id="${id}"><rect x="${f(l.x)}" y="${f(l.y)}" width="${f(l.w)}" height="${l.h}" rx="5"/>` +
      `<text x="${f(l.tx)}" y="${f(l.ty)}">${esc(port)}</text></g>`;
  }
  const p = pillPos(a, b, a.w, a.h);
  const tip = `${n.name ?? ''}: ${CONN_NAME[kind]} (${connWhy(n, ix)}). Click to change.`;
  const s = PILL.icon;
  out +=
    `<g class="cpill ${c}${set ? ' set' : ''}" data-id="${id}"><title>${esc(tip)}</title>` +
    `<circle cx="${f(p.x)}" cy="${f(p.y)}" r="${PILL.r}"/>` +
    `<svg class="pic" x="${f(p.x - s / 2)}" y="${f(p.y - s / 2)}" width="${s}" height="${s}" viewBox="0 0 48 48">` +
    `${kind === 'wired' ? ICONS.port : ICONS.wifi}</svg></g>`;
  return { svg: out, dots };
}

// Every drawn link in `nodes` order, as { n, svg, dots }. `geom(n)` gives a
// device's card centre and size ({x, y, w, h}) or null when it has no card.
export function linkItems(nodes, geom) {
  const ix = linkIndex(nodes);
  const boxes = new Map();
  const box = (n) => {
    if (!boxes.has(n)) boxes.set(n, geom(n));
    return boxes.get(n);
  };
  const items = [];
  for (const n of nodes) {
    const up = uplink(n, ix);
    if (!up) continue;
    const a = box(n);
    const b = box(up);
    if (a && b) items.push({ n, ...linkMarkup(n, up, a, b, ix) });
  }
  return items;
}

// The centre of a device's card in canvas pixels, from its laid-out,
// unscaled size; null when the device has no card.
export function ctr(n) {
  const g = cardGeom(n);
  return g ? { x: g.x, y: g.y } : null;
}

// Card sizes, one per kind of card: every full card has the same size and
// every Free Port card another (fixed widths, a fixed set of lines), changing
// only with the theme and the fonts. Keeping them saves asking the browser
// for a size right after cards were added or moved, which makes it lay out
// the whole page there and then.
const sizes = new Map();

const sizeKey = (el) => (el.classList.contains('port') ? 'port' : 'dev');

// Measures the kinds of card `cards` hold that are not known yet; done before
// anything is written, it costs no extra layout.
export function measureCards(cards) {
  for (const el of cards) {
    const key = sizeKey(el);
    if (sizes.has(key) || !el.isConnected) continue;
    const w = el.offsetWidth;
    const h = el.offsetHeight;
    if (w > 0) sizes.set(key, { w, h });
  }
}

export const cardSizeKnown = (port) => sizes.has(port ? 'port' : 'dev');

// The size a device's card has on this page, by its kind, also for a device
// that has no card yet; null until a card of that kind has been measured.
export const knownCardSize = (n) => sizes.get(n.type === 'port' ? 'port' : 'dev') ?? null;

// Card sizes as this page draws them, for devices with or without a card.
export const pageCardSize = (n) => knownCardSize(n) ?? guessSize(n);

// For the theme and the fonts, which change every card's size.
export function forgetCardSizes() {
  sizes.clear();
}

function cardGeom(n) {
  const el = els.get(n.id);
  if (!el) return null;
  measureCards([el]);
  const { w, h } = sizes.get(sizeKey(el)) ?? { w: 0, h: 0 };
  return { x: +n.x + w / 2, y: +n.y + h / 2, w, h };
}

// What each child of a layer was last drawn from: its device's identifier
// and its markup.
const drawn = new WeakMap();

// Brings a layer's children in line with `items` (identifier and markup per
// child, in order). The layers are redrawn on every pointer move of a drag
// and after every edit; a child whose markup is unchanged is left alone, a
// changed one is rewritten, and only new devices' children are made, so the
// browser restyles and repaints just those. The result is the same as
// drawing every child afresh. In the SVG layer each item is the content of a
// group; in the dots layer each item is one strip.
function patchLayer(layer, items, { group }) {
  const prev = new Map();
  for (const el of layer.children) {
    const d = drawn.get(el);
    if (d && !prev.has(d.id)) prev.set(d.id, el);
  }
  const doc = layer.ownerDocument;
  const tpl = doc.createElement('template');
  const parse = (html) => {
    tpl.innerHTML = group ? `<svg>${html}</svg>` : html;
    return group ? [...tpl.content.firstChild.children] : [...tpl.content.children];
  };
  const kids = new Array(items.length);
  const missing = [];
  items.forEach((it, i) => {
    const el = prev.get(it.id);
    if (!el) return missing.push(i);
    prev.delete(it.id);
    kids[i] = el;
    const was = drawn.get(el).html;
    if (was === it.html) return;
    drawn.set(el, { id: it.id, html: it.html });
    if (group) {
      el.innerHTML = it.html;
      return;
    }
    // A strip is moved in place rather than replaced, with the very markup a
    // fresh one would have.
    const [now] = parse(it.html);
    el.setAttribute('style', now.getAttribute('style'));
    if (el.className !== now.className) el.className = now.className;
  });
  if (missing.length) {
    const made = parse(missing.map((i) => (group ? `<g>${items[i].html}</g>` : items[i].html)).join(''));
    missing.forEach((i, k) => {
      kids[i] = made[k];
      drawn.set(made[k], { id: items[i].id, html: items[i].html });
    });
  }
  arrangeChildren(layer, kids);
}

export function drawLinks() {
  const svg = globalThis.document?.getElementById('links');
  const dots = globalThis.document?.getElementById('dots');
  if (!svg || !dots) return;
  // All card sizes are read before anything is written, so the layout that
  // the reads need is never one that the writes have just spoiled.
  const items = linkItems(S.nodes, cardGeom);
  // The temporary wiring line is not one of ours; it stays on top.
  const wire = svg.querySelector(':scope > .wire');
  wire?.remove();
  patchLayer(
    svg,
    items.map((it) => ({ id: it.n.id, html: it.svg })),
    { group: true },
  );
  if (wire) svg.appendChild(wire);
  patchLayer(
    dots,
    items.filter((it) => it.dots).map((it) => ({ id: it.n.id, html: it.dots })),
    {},
  );
  syncDots(dots);
}

// Clicks on the layer: a pill cycles the kind, a port label opens the device
// dialog at its port field, a double-click on an explicit link resets it.
export function bindLinks(svg) {
  svg.addEventListener('click', (e) => {
    const pill = e.target.closest('.cpill');
    if (pill) return cycleConn(pill.dataset.id);
    const lbl = e.target.closest('.lbl');
    if (lbl) hooks.openDev(lbl.dataset.id, 'port');
  });
  svg.addEventListener('dblclick', (e) => {
    const hit = e.target.closest('.hit');
    if (hit) resetLink(hit.dataset.id);
  });
}
