// What the map draws when it is zoomed out too far for a card's text to be
// read, and what it leaves out when zoomed in: pure rules on canvas pixels.
//
// Far form: below FAR_BELOW the cards show their kind's icon, the online or
// offline badge (a tick or a cross) and the NEW mark, without their texts
// (canvas.css), and the links are plain lines, one stroke style for each kind
// of line and each state, without labels, pills or travelling dots. At that zoom
// a card's name is under 8.4 px high and its address under 7.5 px: no
// longer text to read, while it still costs the painter most of a card.
import { effConn } from './conn.js';
import { linkIndex, uplink } from './doc.js';
import { segmentHitsBox } from './geometry.js';

export const FAR_BELOW = 0.6;
export const isFar = (z) => z < FAR_BELOW;

const f = (v) => Math.round(v * 10) / 10;

// The far form's links of `nodes`, as segments [ax, ay, bx, by] from a
// device's card centre to its uplink's, grouped by kind ("wired", "wifi")
// and state ("g" online, "r" offline). `geom(n)` gives a card's centre or
// null; `keep(n, up)`, when given, picks the links drawn.
export function farSegments(nodes, geom, keep = null) {
  const ix = linkIndex(nodes);
  const out = { wired: { g: [], r: [] }, wifi: { g: [], r: [] } };
  const at = new Map();
  const centre = (n) => {
    if (!at.has(n)) at.set(n, geom(n));
    return at.get(n);
  };
  for (const n of nodes) {
    const up = uplink(n, ix);
    if (!up || (keep && !keep(n, up))) continue;
    const a = centre(n);
    const b = centre(up);
    if (!a || !b) continue;
    out[effConn(n, ix)][n.on ? 'g' : 'r'].push([f(a.x), f(a.y), f(b.x), f(b.y)]);
  }
  return out;
}

// The same as one path's data per kind and state.
export function farPaths(nodes, geom, keep = null) {
  const segs = farSegments(nodes, geom, keep);
  const d = (list) => list.map(([ax, ay, bx, by]) => `M${ax} ${ay}L${bx} ${by}`).join('');
  return { wired: { g: d(segs.wired.g), r: d(segs.wired.r) }, wifi: { g: d(segs.wifi.g), r: d(segs.wifi.r) } };
}

// How the far form strokes each kind of line (canvas pixels): the same for
// the bitmap and for the moved links' paths (canvas.css).
export const FAR_LINE = { wired: { width: 4, dash: [], alpha: 1 }, wifi: { width: 3, dash: [14, 12], alpha: 0.7 } };

// The four paths as markup (always four, in the same order, so that a
// redraw only changes their data).
export function farMarkup(paths) {
  let out = '';
  for (const kind of ['wired', 'wifi'])
    for (const c of ['g', 'r']) out += `<path class="far-${kind} ${c}" d="${paths[kind][c]}"/>`;
  return out;
}

// The part of the canvas (canvas pixels) that the links are drawn for at
// working zoom: the view (scroll position and size in screen pixels, at
// zoom z), grown by half the view's size on every side, so that a pan
// redraws the links only once the view has gone half its width or height.
export function linkWindow(view, z) {
  const w = view.w / z;
  const h = view.h / z;
  const x = view.left / z;
  const y = view.top / z;
  return { x0: x - w / 2, y0: y - h / 2, x1: x + 1.5 * w, y1: y + 1.5 * h };
}

// Whether the window `win` still holds the whole view `view` at zoom z.
export function windowHolds(win, view, z) {
  if (!win) return true;
  const x0 = view.left / z;
  const y0 = view.top / z;
  return x0 >= win.x0 && y0 >= win.y0 && x0 + view.w / z <= win.x1 && y0 + view.h / z <= win.y1;
}

// Whether a link between centres a and b (with the card sizes w × h) may
// show in the window: the line passes through the window grown by half a
// card and a pill's reach, which holds its pill and label too.
export function linkNear(a, b, win) {
  if (!win) return true;
  const pad = Math.max(a.w ?? 0, a.h ?? 0, b.w ?? 0, b.h ?? 0) / 2 + 40;
  return segmentHitsBox(a, b, { x0: win.x0 - pad, y0: win.y0 - pad, x1: win.x1 + pad, y1: win.y1 + pad });
}
