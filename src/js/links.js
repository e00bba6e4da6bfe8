// The links layer: one line per device to its uplink, wired or wireless, with
// its port label and its connection pill.
import { S, els, byId, linkIndex, uplink, isExplicit, snapshot, save } from './doc.js';
import { WIRED_TYPES, WIFI_HUBS, CONN_NAME } from './kinds.js';
import { ICONS } from './icons.js';
import { esc } from './esc.js';
import { toast } from './toast.js';
import { hooks } from './hooks.js';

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
  snapshot();
  n.conn = nextConn(n.conn);
  drawLinks();
  save();
  toast(connToast(n));
}

// A double-click on an explicit link: back to the implicit router link.
export function resetLink(id) {
  const n = byId(id);
  if (!n) return;
  snapshot();
  n.parent = null;
  drawLinks();
  save();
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

export const labelWidth = (port) => [...String(port)].length * 6.6 + 12;

const f = (v) => Math.round(v * 10) / 10;

// The markup of one device's link: line, hit line, label, pill. `a` and `b`
// are the centres (with the sizes) of the device's card and its uplink's.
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
  if (kind === 'wired') {
    out += `<line class="lk ${c}" x1="${ax}" y1="${ay}" x2="${bx}" y2="${by}"/>`;
  } else {
    const d = `M${ax} ${ay}L${bx} ${by}`;
    out += `<path class="wb ${c}" d="${d}"/><path class="wl ${c}${n.on ? ' on' : ''}" d="${d}"/>`;
  }
  if (isExplicit(n, ix)) out += `<line class="hit" data-id="${id}" x1="${ax}" y1="${ay}" x2="${bx}" y2="${by}"/>`;
  const port = n.port == null ? '' : String(n.port);
  if (port !== '') {
    const mx = (a.x + b.x) / 2;
    const my = (a.y + b.y) / 2;
    const w = labelWidth(port);
    out +=
      `<g class="lbl ${c}" data-id="${id}"><rect x="${f(mx - w / 2)}" y="${f(my - 10)}" width="${f(w)}" height="20" rx="5"/>` +
      `<text x="${f(mx)}" y="${f(my + 4)}">${esc(port)}</text></g>`;
  }
  const p = pillPos(a, b, a.w, a.h);
  const tip = `${n.name ?? ''}: ${CONN_NAME[kind]} (${connWhy(n, ix)}). Click to change.`;
  const s = PILL.icon;
  out +=
    `<g class="cpill ${c}${set ? ' set' : ''}" data-id="${id}"><title>${esc(tip)}</title>` +
    `<circle cx="${f(p.x)}" cy="${f(p.y)}" r="${PILL.r}"/>` +
    `<svg class="pic" x="${f(p.x - s / 2)}" y="${f(p.y - s / 2)}" width="${s}" height="${s}" viewBox="0 0 48 48">` +
    `${kind === 'wired' ? ICONS.port : ICONS.wifi}</svg></g>`;
  return out;
}

// Every drawn link in `nodes` order, as [record, markup]. `geom(n)` gives a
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
    if (a && b) items.push([n, linkMarkup(n, up, a, b, ix)]);
  }
  return items;
}

export const linksMarkup = (nodes, geom) =>
  linkItems(nodes, geom)
    .map((i) => i[1])
    .join('');

// The centre of a device's card in canvas pixels, from its laid-out,
// unscaled size; null when the device has no card.
export function ctr(n) {
  const g = cardGeom(n);
  return g ? { x: g.x, y: g.y } : null;
}

function cardGeom(n) {
  const el = els.get(n.id);
  if (!el) return null;
  const w = el.offsetWidth;
  const h = el.offsetHeight;
  return { x: +n.x + w / 2, y: +n.y + h / 2, w, h };
}

// What the layer shows: one group per drawn device, in `nodes` order, with
// the device's identifier and the markup it holds. The layer is redrawn on every pointer
// move of a drag; only the groups whose markup changed are rewritten, so the
// browser restyles and repaints just those, and the dots of the other links
// keep travelling undisturbed.
let shown = { ids: [], html: [] };

// One travelling-dot period. A rewritten group starts its dots at the phase of
// a clock shared by all redraws instead of jumping back to the start.
const DOT_MS = 1200;

export function drawLinks() {
  const svg = globalThis.document?.getElementById('links');
  if (!svg) return;
  // All card sizes are read before anything is written, so the layout that
  // the reads need is never one that the writes have just spoiled.
  const items = linkItems(S.nodes, cardGeom);
  const phase = `${-Math.round(performance.now() % DOT_MS)}ms`;
  const groups = svg.children;
  const same =
    groups.length === items.length &&
    shown.ids.length === items.length &&
    items.every(([n], i) => shown.ids[i] === n.id && groups[i].tagName === 'g');
  if (!same) {
    svg.innerHTML = items.map(([, html]) => `<g>${html}</g>`).join('');
    for (const g of svg.children) g.style.setProperty('--ph', phase);
  } else {
    for (let i = 0; i < items.length; i++) {
      if (shown.html[i] === items[i][1]) continue;
      groups[i].innerHTML = items[i][1];
      groups[i].style.setProperty('--ph', phase);
    }
  }
  shown = { ids: items.map((i) => i[0].id), html: items.map((i) => i[1]) };
}

// Clicks on the layer: a pill cycles the kind, a port label opens the device
// dialog at its port field, a double-click on an explicit link resets it.
export function bindLinks(svg) {
  svg.addEventListener('click', (e) => {
    const pill = e.target.closest('.cpill');
    if (pill) return cycleConn(pill.dataset.id);
    const lbl = e.target.closest('.lbl');
    if (lbl) hooks.openDev?.(lbl.dataset.id, 'port');
  });
  svg.addEventListener('dblclick', (e) => {
    const hit = e.target.closest('.hit');
    if (hit) resetLink(hit.dataset.id);
  });
}
