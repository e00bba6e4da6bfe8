// The links layer: one line per device to its uplink, wired or wireless, with
// its port label and its connection pill.
import { S, byId, linkIndex, uplink, isExplicit, commit } from './doc.js';
import { labelBox } from './geometry.js';
import { CONN_NAME } from './kinds.js';
import { effConn, connWhy, nextConn, connToast } from './conn.js';
import { cardGeom } from './card-size.js';
import { Z } from './zoom.js';
import { isFar, farPaths, farSegments, farMarkup, FAR_LINE, linkWindow, windowHolds, linkNear } from './far.js';
import { ICONS } from './icons.js';
import { esc, unesc } from '../base/esc.js';
import { toast } from '../base/toast.js';
import { hooks } from '../base/hooks.js';
import { arrangeChildren } from './arrange.js';
import { DOTS, syncDots } from './dots.js';

export { DOTS };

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
// With `moved`, only the links that end at that device: its own and those of
// the devices hanging from it. With `win` (canvas pixels), only the links
// that may show in it.
export function linkItems(nodes, geom, moved = null, win = null) {
  const ix = linkIndex(nodes);
  const boxes = new Map();
  const box = (n) => {
    if (!boxes.has(n)) boxes.set(n, geom(n));
    return boxes.get(n);
  };
  const items = [];
  for (const n of nodes) {
    const up = uplink(n, ix);
    if (!up || (moved && n !== moved && up !== moved)) continue;
    const a = box(n);
    const b = box(up);
    if (a && b && linkNear(a, b, win)) items.push({ n, ...linkMarkup(n, up, a, b, ix) });
  }
  return items;
}

// What each child of a layer was last drawn from: its device's identifier
// and its markup; and per layer, its children by identifier.
const drawn = new WeakMap();
const childOf = new WeakMap();

// Markup parsed in one go: a fragment parse has a fixed cost that, paid once
// per changed link, made a redraw of the whole map (Tidy, Undo) slow.
function parseAll(doc, htmls, group) {
  const tpl = doc.createElement('template');
  tpl.innerHTML = group ? `<svg>${htmls.map((h) => `<g>${h}</g>`).join('')}</svg>` : htmls.join('');
  return group ? [...tpl.content.firstChild.children] : [...tpl.content.children];
}

// The number of elements that open in a stretch of markup.
function opened(part) {
  let n = 0;
  for (let i = part.indexOf('<'); i >= 0; i = part.indexOf('<', i + 1)) if (part[i + 1] !== '/') n++;
  return n;
}

// Brings `els` (the elements `before` made, in document order) in line with
// `after` in place, and says whether it could: a link that moved keeps its
// elements, which the browser then only restyles where an attribute changed,
// instead of parsing, building and restyling new ones (Tidy, Undo and every
// pointer move of a drag move many links at once). Texts reach markup
// through esc, so every quote in it delimits an attribute's value: split at
// the quotes, the even parts are the markup around the values, and two
// children whose even parts match hold the same elements, attributes and
// texts.
function retune(els, before, after) {
  const was = before.split('"');
  const now = after.split('"');
  if (was.length !== now.length) return false;
  for (let i = 0; i < now.length; i += 2) if (was[i] !== now[i]) return false;
  let el = -1;
  for (let i = 1; i < now.length; i += 2) {
    const head = now[i - 1];
    el += opened(head);
    if (was[i] === now[i]) continue;
    const target = els[el];
    if (!target) return false;
    target.setAttribute(head.slice(head.lastIndexOf(' ') + 1, -1), unesc(now[i]));
  }
  return true;
}

// A group holds its link's elements; a strip is its own one element.
const partsOf = (el, group) => (group ? el.querySelectorAll('*') : [el]);

// Brings the changed children (`changed`: [element, item, ...]) up to date in
// place where their markup kept its shape; returns those that did not.
function retuneAll(changed, group) {
  return changed.filter(([el, it]) => {
    const kept = retune(partsOf(el, group), drawn.get(el).html, it.html);
    if (kept) drawn.set(el, { id: it.id, html: it.html });
    return !kept;
  });
}

// Redraws the children whose markup changed (`changed`: [element, item]), in
// place where the markup kept its shape; a group that changed shape is
// replaced by a fresh one.
function rewrite(layer, changed, group) {
  if (!changed.length) return;
  const remade = retuneAll(changed, group);
  if (!remade.length) return;
  const made = parseAll(layer.ownerDocument, remade.map(([, it]) => it.html), group);
  const index = childOf.get(layer);
  remade.forEach(([el, it], k) => {
    const now = made[k];
    el.replaceWith(now);
    drawn.set(now, { id: it.id, html: it.html });
    index?.set(it.id, now);
  });
}

// Brings a layer's children in line with `items` (identifier and markup per
// child, in order). The layers are redrawn after every edit; a child whose
// markup is unchanged is left alone, a changed one is rewritten, and only new
// devices' children are made, so the browser restyles and repaints just
// those. The result is the same as drawing every child afresh. In the SVG
// layer each item is the content of a group; in the dots layer each item is
// one strip.
function patchLayer(layer, items, { group }) {
  const prev = new Map();
  for (const el of layer.children) {
    const d = drawn.get(el);
    if (d && !prev.has(d.id)) prev.set(d.id, el);
  }
  const kids = new Array(items.length);
  const missing = [];
  const changed = [];
  items.forEach((it, i) => {
    const el = prev.get(it.id);
    if (!el) return missing.push(i);
    prev.delete(it.id);
    kids[i] = el;
    if (drawn.get(el).html !== it.html) changed.push([el, it, i]);
  });
  if (missing.length) {
    const made = parseAll(layer.ownerDocument, missing.map((i) => items[i].html), group);
    missing.forEach((i, k) => {
      kids[i] = made[k];
      drawn.set(made[k], { id: items[i].id, html: items[i].html });
    });
  }
  // A changed child is brought up to date in place; one whose shape changed
  // is replaced, the new one taking the old one's place in the order.
  const remade = retuneAll(changed, group);
  if (remade.length) {
    const made = parseAll(layer.ownerDocument, remade.map(([, it]) => it.html), group);
    remade.forEach(([, it, i], k) => {
      kids[i] = made[k];
      drawn.set(made[k], { id: it.id, html: it.html });
    });
  }
  arrangeChildren(layer, kids);
  childOf.set(layer, new Map(items.map((it, i) => [it.id, kids[i]])));
}

// The part of a layer's redraw for a few links (`items`), in place: null when
// the layer does not hold exactly one child for each of them already, and a
// whole redraw is needed. `others` are identifiers that must have no child.
function plan(layer, items, others) {
  const index = childOf.get(layer);
  if (!index) return null;
  const changed = [];
  for (const it of items) {
    const el = index.get(it.id);
    if (!el || (el.parentNode !== layer && el.parentNode?.parentNode !== layer)) return null;
    if (drawn.get(el)?.html !== it.html) changed.push([el, it]);
  }
  for (const id of others) if (index.get(id)?.isConnected) return null;
  return changed;
}

function layers() {
  const doc = globalThis.document;
  const svg = doc?.getElementById('links');
  const dots = doc?.getElementById('dots');
  const wrap = doc?.getElementById('wrap');
  return svg && dots ? { svg, dots, wrap } : null;
}

// What the layers show: the far form or the full one, and for the full one
// the window its links were drawn for (null: all of them).
let shown = { far: false, win: null };

const viewOf = (wrap) => ({ left: wrap.scrollLeft, top: wrap.scrollTop, w: wrap.clientWidth, h: wrap.clientHeight });

// The view as it was before a redraw of the cards began (noteView): read
// after the cards were written, it made the browser lay them all out there
// and then. Used by the next drawing of the links, once.
let noted = null;
export function noteView() {
  const wrap = layers()?.wrap;
  noted = wrap ? viewOf(wrap) : null;
}
function viewNow(wrap) {
  const v = noted ?? viewOf(wrap);
  noted = null;
  return v;
}

// The window to draw the full form's links for; null when the view is not
// known (a page without a scroll area, or one not laid out).
function windowNow(wrap) {
  const view = wrap ? viewNow(wrap) : null;
  return view && view.w > 0 ? linkWindow(view, Z) : null;
}

// The far form's lines are painted on a bitmap the size of the view, under
// the links layer: stroking a thousand lines, as elements or as a few long
// paths, was most of what each frame of a drag cost a software painter,
// which repaints everything under a change; a bitmap it only copies. The
// links of a device being moved (`lift`) are paths in a layer of their own
// instead, which a drag then redraws alone.
function drawFar(l, lift = null) {
  const { svg, dots } = l;
  if (!shown.far) {
    const wire = svg.querySelector(':scope > .wire');
    svg.replaceChildren();
    if (wire) svg.appendChild(wire);
    childOf.delete(svg);
    childOf.delete(dots);
    dots.replaceChildren();
  }
  const base = lift ? (n, up) => n !== lift && up !== lift : null;
  const view = l.wrap ? viewNow(l.wrap) : null;
  paintFar(l, farSegments(S.nodes, cardGeom, base), view);
  const top = farLifted(l);
  if (lift) {
    writeFar(top, farPaths(S.nodes, cardGeom, (n, up) => n === lift || up === lift));
    top.removeAttribute('hidden');
  } else if (!top.hasAttribute('hidden')) {
    top.replaceChildren();
    top.setAttribute('hidden', '');
  }
  shown = { far: true, win: null, view };
  syncDots(dots);
}

// The moved links' own layer, above the links layer, kept apart where the
// browser composites (canvas.css).
function farLifted(l) {
  const doc = l.svg.ownerDocument;
  let top = doc.getElementById('farLifted');
  if (!top) {
    top = doc.createElementNS(l.svg.namespaceURI, 'svg');
    top.id = 'farLifted';
    top.setAttribute('aria-hidden', 'true');
    top.setAttribute('hidden', '');
    l.svg.after(top);
  }
  return top;
}

// The theme's green and red, read once per theme: read on every drawing,
// they made the browser work out the style of every new card there and then.
let colours = null;
let watchingTheme = false;
function farColours(svg) {
  const doc = svg.ownerDocument;
  const win = doc.defaultView;
  if (!watchingTheme && win.MutationObserver) {
    watchingTheme = true;
    new win.MutationObserver(() => {
      colours = null;
      if (shown.far) drawLinks();
    }).observe(doc.documentElement, { attributes: true, attributeFilter: ['data-theme'] });
  }
  if (!colours) {
    const css = win.getComputedStyle(svg);
    colours = { g: css.getPropertyValue('--green').trim(), r: css.getPropertyValue('--red').trim() };
  }
  return colours;
}

function farCanvas(l) {
  const doc = l.svg.ownerDocument;
  let c = doc.getElementById('farLinks');
  if (!c) {
    c = doc.createElement('canvas');
    c.id = 'farLinks';
    c.setAttribute('aria-hidden', 'true');
    l.svg.before(c);
  }
  return c;
}

// Paints the segments onto the bitmap over the view (screen pixels, at the
// current zoom), in the theme's green and red.
// What the bitmap holds: the part of the canvas it covers (canvas pixels)
// and the zoom it was drawn at. It covers the view and a quarter of it on
// every side, so that a pan or a wheel's steps can show it as it is, moved
// and scaled with the map, and draw it afresh, sharp, only once the view
// has left it or the wheel has rested.
let bitmap = null;
let sharpen = null;

function paintFar(l, segs, view) {
  const c = farCanvas(l);
  // A plain bitmap: a canvas kept as a list of its drawing steps was replayed
  // for every tile of every paint, seconds a frame with a thousand dashed lines.
  const g = view && view.w > 0 ? c.getContext?.('2d', { willReadFrequently: true }) : null;
  if (!g) return;
  const win = c.ownerDocument.defaultView;
  const dpr = win.devicePixelRatio || 1;
  const box = { x0: (view.left - view.w / 4) / Z, y0: (view.top - view.h / 4) / Z, w: (1.5 * view.w) / Z, h: (1.5 * view.h) / Z };
  const w = Math.ceil(box.w * Z * dpr);
  const h = Math.ceil(box.h * Z * dpr);
  if (c.width !== w || c.height !== h) {
    c.width = w;
    c.height = h;
  } else g.clearRect(0, 0, w, h);
  c.style.left = `${box.x0}px`;
  c.style.top = `${box.y0}px`;
  c.style.width = `${box.w}px`;
  c.style.height = `${box.h}px`;
  c.hidden = false;
  bitmap = { z: Z, box };
  clearTimeout(sharpen);
  sharpen = null;
  const colour = farColours(l.svg);
  const k = Z * dpr;
  g.setTransform(k, 0, 0, k, -box.x0 * k, -box.y0 * k);
  g.lineCap = 'butt';
  for (const kind of ['wired', 'wifi']) {
    const style = FAR_LINE[kind];
    g.lineWidth = style.width;
    g.setLineDash(style.dash);
    g.globalAlpha = style.alpha;
    for (const state of ['g', 'r']) {
      const list = segs[kind][state];
      if (!list.length) continue;
      g.strokeStyle = colour[state];
      g.beginPath();
      for (const [ax, ay, bx, by] of list) {
        g.moveTo(ax, ay);
        g.lineTo(bx, by);
      }
      g.stroke();
    }
  }
}

// After a pan or a zoom in the far form: the bitmap as it is while it still
// covers the view at close to its zoom, drawn afresh once the view rests.
function refreshFar(l) {
  const view = viewOf(l.wrap);
  const b = bitmap?.box;
  const ratio = bitmap ? Z / bitmap.z : 0;
  const x0 = view.left / Z;
  const y0 = view.top / Z;
  const covered = b && ratio > 0.7 && ratio < 1.45 && x0 >= b.x0 && y0 >= b.y0 && x0 + view.w / Z <= b.x0 + b.w && y0 + view.h / Z <= b.y0 + b.h;
  if (!covered) return drawFar(l, lifted?.n ?? null);
  if (ratio === 1) return;
  clearTimeout(sharpen);
  sharpen = setTimeout(() => {
    sharpen = null;
    if (shown.far && isFar(Z)) drawFar(l, lifted?.n ?? null);
  }, 150);
}

// The full form needs no bitmap: it is emptied, which frees its memory.
function dropFarCanvas(l) {
  const c = l.svg.ownerDocument.getElementById('farLinks');
  clearTimeout(sharpen);
  sharpen = null;
  bitmap = null;
  if (!c || c.hidden) return;
  c.width = 0;
  c.height = 0;
  c.hidden = true;
}

// Writes the four paths into a group, touching only the data that changed.
function writeFar(g, paths) {
  if (g.children.length !== 4) {
    const tpl = g.ownerDocument.createElement('template');
    tpl.innerHTML = `<svg>${farMarkup(paths)}</svg>`;
    g.replaceChildren(...tpl.content.firstChild.children);
    return;
  }
  let i = 0;
  for (const kind of ['wired', 'wifi'])
    for (const c of ['g', 'r']) {
      const el = g.children[i++];
      if (el.getAttribute('d') !== paths[kind][c]) el.setAttribute('d', paths[kind][c]);
    }
}

const sameView = (a, b) => !!a && !!b && a.left === b.left && a.top === b.top && a.w === b.w && a.h === b.h;

// After the view moved or was zoomed: redraws the links when the form they
// are drawn in changed, or when the view left the window they were drawn for.
export function viewMoved() {
  const l = layers();
  if (!l) return;
  const far = isFar(Z);
  if (far && shown.far) {
    if (l.wrap && !sameView(shown.view, viewOf(l.wrap))) refreshFar(l);
    return;
  }
  if (far === shown.far && (!l.wrap || windowHolds(shown.win, viewOf(l.wrap), Z))) return;
  drawLinks();
}

export function drawLinks() {
  const l = layers();
  if (!l) return;
  const { svg, dots } = l;
  if (isFar(Z)) {
    const liftedFor = lifted?.n ?? null;
    putBack();
    drawFar(l, liftedFor);
    if (liftedFor) lifted = { n: liftedFor, canvas: null, boxes: [], far: true };
    return;
  }
  if (shown.far) {
    const top = farLifted(l);
    top.replaceChildren();
    top.setAttribute('hidden', '');
    dropFarCanvas(l);
  }
  const win = windowNow(l.wrap);
  shown = { far: false, win };
  // A whole redraw in the middle of a drag puts the lifted links back first
  // and lifts them again after.
  const liftedFor = lifted?.n ?? null;
  putBack();
  // All card sizes are read before anything is written, so the layout that
  // the reads need is never one that the writes have just spoiled.
  const items = linkItems(S.nodes, cardGeom, null, win);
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
  if (liftedFor) liftLinksOf(liftedFor);
  syncDots(dots);
}

// Redraws only the links that end at device `n`, which has just moved: on
// every pointer move of a drag, the rest of a large map stays as it is.
// Anything else out of step (a link that appeared or went) redraws the whole
// layer instead.
export function drawLinksOf(n) {
  const l = layers();
  if (!l) return;
  if (shown.far || isFar(Z)) {
    if (!shown.far || !isFar(Z)) return drawLinks();
    const top = farLifted(l);
    if (top.hasAttribute('hidden') || lifted?.n !== n) return drawFar(l, n);
    writeFar(top, farPaths(S.nodes, cardGeom, (m, up) => m === n || up === n));
    return;
  }
  const items = linkItems(S.nodes, cardGeom, n, shown.win);
  const svgItems = items.map((it) => ({ id: it.n.id, html: it.svg }));
  const dotItems = items.filter((it) => it.dots).map((it) => ({ id: it.n.id, html: it.dots }));
  const svgPlan = plan(l.svg, svgItems, []);
  const dotPlan = svgPlan && plan(l.dots, dotItems, items.filter((it) => !it.dots).map((it) => it.n.id));
  if (!svgPlan || !dotPlan) return drawLinks();
  rewrite(l.svg, svgPlan, true);
  rewrite(l.dots, dotPlan, false);
}

// While a card is dragged, the links that end at it are lifted out of the
// two layers into a group of each layer's own that the browser keeps apart
// (canvas.css): a move then repaints those few links, not the whole layer of
// a large map with every line, label and pill on it, which in a software
// painter cost most of each frame. Meanwhile the two layers themselves are
// not kept apart (the canvas's "lifting", canvas.css). They are put back in
// their order when the drag ends.
let lifted = null; // { n, canvas, boxes: [{ layer, box }] }

export function liftLinksOf(n) {
  const l = layers();
  if (!l) return;
  putBack();
  if (isFar(Z)) {
    // The far form lifts by drawing the moved links as a group of their own.
    lifted = { n, canvas: null, boxes: [], far: true };
    drawFar(l, n);
    return;
  }
  const ix = linkIndex();
  const ids = [];
  for (const m of S.nodes) {
    const up = uplink(m, ix);
    if (up && (m === n || up === n)) ids.push(m.id);
  }
  const doc = l.svg.ownerDocument;
  const boxes = [
    [l.svg, doc.createElementNS(l.svg.namespaceURI, 'g')],
    [l.dots, doc.createElement('div')],
  ].map(([layer, box]) => {
    box.setAttribute('class', 'lifted');
    const index = childOf.get(layer);
    for (const id of ids) {
      const el = index?.get(id);
      if (el?.parentNode === layer) box.appendChild(el);
    }
    layer.appendChild(box);
    return { layer, box };
  });
  const canvas = l.svg.parentNode;
  canvas?.classList.add('lifting');
  lifted = { n, canvas, boxes };
}

// Puts lifted links back into their layers, where a whole redraw finds them.
function putBack() {
  if (!lifted) return;
  if (lifted.far) {
    lifted = null;
    return;
  }
  for (const { layer, box } of lifted.boxes) {
    if (box.parentNode !== layer) continue;
    layer.append(...box.children);
    box.remove();
  }
  lifted.canvas?.classList.remove('lifting');
  lifted = null;
}

// The end of a drag: the lifted links go back, in their order.
export function dropLinks() {
  if (!lifted) return;
  putBack();
  drawLinks();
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
