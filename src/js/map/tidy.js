// Arranging the map as a tree: every device below the device its line goes
// to (its uplink), with its own devices grouped under it, and siblings in the
// left-to-right order they have now.
//
// Lines run straight from card centre to card centre, so a flat row of
// thirteen devices under a router would send the outer lines through the
// cards beside them. A parent's children therefore hang round it on arcs
// (fan.js), each where its line and its block are clear of the others'.
// Each subtree is laid out first as a block: its lines stay inside its box,
// and the only line entering the box from outside ends at its top card.
//
// Pure: the records and their card sizes in, positions out.
import { linkIndex, uplink } from './doc.js';
import { centred, extent, sweep, ROUND, boxShape } from './fan.js';
import { segmentHitsBox, guessSize, cardsBox, fitScale, ZOOM } from './geometry.js';
import { clashCounter } from './clash.js';

export const TIDY = {
  gapX: 24, // between neighbouring columns
  gapY: 40, // between a card and the top of the cards under it
  clear: 12, // the least room between a line and a card it passes
  margin: 60, // the arrangement's top-left corner on the canvas
  bandGap: 80, // between the router trees and the row of devices hanging from none
};
// The view the arrangement is made to fit when none is given: a 1600 × 1000
// window less the header, the palette and the scroll bars.
export const VIEW = { w: 1400, h: 942 };

const centreX = (n, size) => +n.x + size(n).w / 2;

// Parent → children by the drawn links, the roots (no uplink), and the
// devices caught in a loop of parents, each of which becomes a root so that
// everything is placed exactly once.
export function treeOf(nodes) {
  const ix = linkIndex(nodes);
  const kids = new Map(nodes.map((n) => [n, []]));
  const ups = new Map();
  for (const n of nodes) {
    const u = uplink(n, ix);
    ups.set(n, u);
    if (u && kids.has(u)) kids.get(u).push(n);
  }
  const roots = new Set();
  const reached = new Set();
  const walk = (r) => {
    const stack = [r];
    while (stack.length) {
      const n = stack.pop();
      if (reached.has(n)) continue;
      reached.add(n);
      for (const k of kids.get(n)) stack.push(k);
    }
  };
  for (const n of nodes) {
    if (ups.get(n) && kids.has(ups.get(n))) continue;
    roots.add(n);
    walk(n);
  }
  for (const n of nodes) {
    if (reached.has(n)) continue;
    roots.add(n);
    walk(n);
  }
  return { kids, ups, roots };
}

// Each device's children in their order on the map now, the Free Ports
// among them apart; worked out once for all the widths tried.
function families(tree, size, kidsOf = (n) => tree.kids.get(n)) {
  const memo = new Map();
  return (n) => {
    let f = memo.get(n);
    if (f) return f;
    // Left to right as their lines leave this card: by the slope of the
    // line for a device below it, and by its place across for one beside or
    // above it, as if it hung just below the card. Devices on one row keep
    // their order across; devices on a fan keep theirs round it, so a
    // second Tidy changes nothing.
    const s = size(n);
    const low = s.h / 2 + TIDY.gapY;
    const cx = +n.x + s.w / 2;
    const cy = +n.y + s.h / 2;
    const key = (k) => (centreX(k, size) - cx) / Math.max(+k.y + size(k).h / 2 - cy, low);
    const kids = kidsOf(n)
      .filter((k) => !tree.roots.has(k))
      .map((k) => [k, key(k)])
      .sort((a, b) => a[1] - b[1] || +a[0].y - +b[0].y)
      .map(([k]) => k);
    const leafPort = (k) => k.type === 'port' && !tree.kids.get(k).some((c) => !tree.roots.has(c));
    f = { ports: kids.filter(leafPort), rest: kids.filter((k) => !leafPort(k)) };
    memo.set(n, f);
    return f;
  };
}

// A laid-out subtree: card centres relative to its top card's centre, its
// extent, and its head (the card with the Free Ports beside it), whose
// outline the lines from above must clear. `core` is the extent without the
// ports and `ports` how many items after the first are ports, so that the
// parent can move them to the other side.
const union = (a, b) => ({
  x0: Math.min(a.x0, b.x0),
  y0: Math.min(a.y0, b.y0),
  x1: Math.max(a.x1, b.x1),
  y1: Math.max(a.y1, b.y1),
});

function cardBox(s, cx, cy) {
  return { x0: cx - s.w / 2, y0: cy - s.h / 2, x1: cx + s.w / 2, y1: cy + s.h / 2 };
}

function blockOf(n, ctx, level = 0) {
  const { size } = ctx;
  const { gapX, gapY, clear } = TIDY;
  const s = size(n);
  const items = [[n, 0, 0]];
  const card = cardBox(s, 0, 0);
  const { ports, rest } = ctx.family(n);

  // Free Ports stand beside the card, on the side away from the line that
  // comes in from the uplink (the parent turns them round when that is the
  // left), in a column rising from just above the card's centre: the lines
  // to the devices below all leave that centre downwards and so pass under
  // them.
  let head = card;
  let rise = clear;
  let widest = 0;
  for (const p of ports) widest = Math.max(widest, size(p).w);
  for (const p of ports) {
    const ps = size(p);
    const cx = s.w / 2 + gapX + widest / 2;
    const cy = -(rise + ps.h / 2);
    rise += ps.h + gapY / 2;
    items.push([p, cx, cy]);
    head = union(head, cardBox(ps, cx, cy));
  }
  let core = card;
  if (rest.length) {
    const blocks = rest.map((k) => blockOf(k, ctx, level + 1));
    const spread = spreadBest(s, blocks, level === 0 ? ctx.view : null, ctx.spreads);
    for (const { b, x, y } of spread) {
      for (const [m, dx, dy] of b.items) items.push([m, dx + x, dy + y]);
      core = union(core, { x0: b.x0 + x, y0: b.y0 + y, x1: b.x1 + x, y1: b.y1 + y });
    }
  }
  return { items, ...union(core, head), head, core, card, ports: ports.length };
}

// The children's blocks round the card `s`, as the fan that takes the least
// room: for the top device of a tree (`view` given) the one Fit shows at the
// largest zoom, below it the one with the smallest box. Tried: arcs and
// boxes of one to six rings a card's height apart, for each the nearest
// first ring they fit on; for a family with and without families of its
// own, the lone devices on inner rings and the others further out.
const RING_COUNTS = [1, 2, 3, 4, 5, 6];
const SHAPES = [ROUND, boxShape(0.5), boxShape(0.75), boxShape(1.2)];
const SHAPES_MANY = [boxShape(0.75), boxShape(1.2)];
const SHAPES_SUB = [ROUND, boxShape(0.5), boxShape(0.75)];
const MIXES = [1, 2, 3].flatMap((i) => [1, 2, 3].map((o) => [i, o]));
const MANY = 24;
const FARTHEST = 100; // the first ring at most this many times the nearest
function spreadBest(s, blocks, view, spreads) {
  // Siblings' families alike (a switch's eight PCs, an access point's ten
  // phones) give the same fan; it is worked out once.
  const key = view ? null : [s.w, s.h, ...blocks.map((b) => [b.x0, b.y0, b.x1, b.y1, b.ports, b.items.length].join())].join(';');
  if (key && spreads.has(key)) return spreads.get(key).map((p) => ({ ...p, b: blocks[p.i].ports && p.x < 0 ? turned(blocks[p.i]) : blocks[p.i] }));
  const got = spreadSearch(s, blocks, view);
  if (key) spreads.set(key, got.map((p, i) => ({ ...p, i })));
  return got;
}
function spreadSearch(s, blocks, view, fixed = null, quick = false) {
  const gap = { gapX: TIDY.gapX, gapY: TIDY.gapY, clear: TIDY.clear };
  let tall = 0;
  let step = 0;
  for (const b of blocks) {
    tall = Math.max(tall, -b.y0);
    step = Math.max(step, b.card.x1 - b.card.x0 + TIDY.gapX, b.card.y1 - b.card.y0 + TIDY.gapY);
  }
  const least = s.h / 2 + TIDY.gapY + tall;
  let best = null;
  const score = (e) => {
    const w = e.x1 - e.x0;
    const h = e.y1 - e.y0;
    if (view) return -fitScale(e, view);
    return (w + TIDY.gapX) * (h + TIDY.gapY);
  };
  // Devices with nothing hanging from them on the inner rings, those with
  // a family of their own further out, their lines passing between the
  // inner ones, and their families in nobody's way.
  const alone = (b) => b.items.length === 1 + b.ports;
  const mixed = blocks.some(alone) && !blocks.every(alone);
  // A large family tries only the plans that serve large families, so
  // that a full /24 is arranged in a few tens of milliseconds.
  const many = blocks.length > MANY;
  const plans = [];
  // Round a device already on the map, where every try must also clear all
  // that stands there, two plans serve; a fan that will be moved as a whole
  // anyway, one.
  if (fixed || quick) {
    for (const inner of (many ? [2, 4, 8] : [2, 4]).slice(0, quick ? 1 : 3)) plans.push({ shape: SHAPES[2], inner, outer: mixed ? 2 : 0 });
  } else {
    for (const shape of many ? SHAPES_MANY : view ? SHAPES : SHAPES_SUB) {
      if (!mixed) for (const k of many ? [3, 4, 5, 6] : RING_COUNTS) if (k <= blocks.length && (view || k <= 4)) plans.push({ shape, inner: k, outer: 0 });
      if (mixed) for (const [inner, outer] of many ? [[2, 3], [3, 2]] : MIXES) plans.push({ shape, inner, outer });
    }
  }
  // Where the first ring's search starts: the blocks side by side on a
  // box's bottom and sides would need about twice this.
  let row = 0;
  for (const b of blocks) row += b.x1 - b.x0 + TIDY.gapX;
  const guess = Math.max(1, row / (8 * least));
  for (const { shape, inner, outer } of plans) {
    const ringsAt = (first) => {
      const near = Array.from({ length: inner }, (_, i) => first + i * step);
      if (!outer) return near;
      const far = Array.from({ length: outer }, (_, i) => first + (inner + i) * step);
      return (b) => (alone(b) ? near : far);
    };
    // The nearest first ring they all fit on, to within a twentieth.
    const fits = (f) => sweep(s, blocks, turned, ringsAt(least * f), gap, undefined, shape, fixed) !== null;
    const farthest = fixed?.pass ? FARTHEST * 4 : FARTHEST;
    let lo = 1;
    let hi = guess;
    while (!fits(hi)) {
      lo = hi;
      hi *= 2;
      if (hi > farthest) break;
    }
    if (hi > farthest) continue;
    if (hi === guess) lo = Math.max(1, hi / 2);
    while (hi / lo > 1.05 && hi > 1) {
      const mid = Math.sqrt(lo * hi);
      if (fits(mid)) hi = mid;
      else lo = mid;
    }
    const got = centred(s, blocks, turned, ringsAt(least * hi), gap, shape, fixed);
    const sc = score(extent(s, got));
    if (!best || sc < best.sc) best = { sc, got };
  }
  if (best || fixed) return best?.got ?? null;
  // A family larger than any plan serves: one ring, as far out as it takes.
  for (let f = FARTHEST; ; f *= 2) {
    const got = centred(s, blocks, turned, [least * f], gap);
    if (got) return got;
  }
}

// The same block with its Free Ports on the other side of its card (the
// card is centred on the block's origin, so its head is simply mirrored).
const turns = new WeakMap();
function turned(b) {
  if (!b.ports) return b;
  if (!turns.has(b)) turns.set(b, turnedNew(b));
  return turns.get(b);
}
function turnedNew(b) {
  const items = b.items.map((it, i) => (i >= 1 && i <= b.ports ? [it[0], -it[1], it[2]] : it));
  const head = { x0: -b.head.x1, x1: -b.head.x0, y0: b.head.y0, y1: b.head.y1 };
  return { ...b, items, head, ...union(b.core, head) };
}

// Lays out every tree: the router trees side by side in one band, the trees
// hanging from no router in a band of their own below. Centres, relative.
function arrange(nodes, size, view, tree = treeOf(nodes), family = families(tree, size)) {
  const ctx = { size, family, view, spreads: new Map() };
  const rowWidth = view.w / ZOOM.min;
  const order = [...tree.roots].sort((a, b) => centreX(a, size) - centreX(b, size) || +a.y - +b.y);
  const routers = order.filter((n) => n.type === 'router' && !tree.ups.get(n));
  const loose = order.filter((n) => !routers.includes(n));
  const centres = new Map();
  let top = 0;
  for (const band of [routers, loose]) {
    if (band.length === 0) continue;
    let x = 0;
    let rowTop = top;
    let bottom = top;
    for (const r of band) {
      const b = blockOf(r, ctx);
      const w = b.x1 - b.x0;
      if (x > 0 && x + w > rowWidth) {
        x = 0;
        rowTop = bottom + TIDY.gapY;
      }
      const ox = x - b.x0;
      const oy = rowTop - b.y0;
      for (const [m, dx, dy] of b.items) centres.set(m, { x: ox + dx, y: oy + dy });
      x += w + TIDY.gapX * 2;
      bottom = Math.max(bottom, oy + b.y1);
    }
    top = bottom + TIDY.bandGap;
  }
  return centres;
}

// Top-left corners from centres.
function cornersOf(centres, size) {
  const out = new Map();
  for (const [n, c] of centres) {
    const s = size(n);
    out.set(n, { x: c.x - s.w / 2, y: c.y - s.h / 2 });
  }
  return out;
}

// Top-left corners from centres, the whole moved so that its box starts at
// the margin.
function corners(centres, size) {
  const out = cornersOf(centres, size);
  const b = cardsBox(out, size);
  if (!b) return out;
  for (const p of out.values()) {
    p.x += TIDY.margin - b.x0;
    p.y += TIDY.margin - b.y0;
  }
  return out;
}

// The lines that pass through a card they do not join, as [device, card]
// pairs, for the positions `pos` (top-left corners by record).
export function linksThroughCards(nodes, pos, size) {
  const ix = linkIndex(nodes);
  const boxes = nodes.map((n) => {
    const p = pos.get(n);
    const s = size(n);
    return p ? { n, x0: p.x, y0: p.y, x1: p.x + s.w, y1: p.y + s.h } : null;
  });
  const centre = (n) => {
    const p = pos.get(n);
    const s = size(n);
    return { x: p.x + s.w / 2, y: p.y + s.h / 2 };
  };
  const hits = [];
  for (const n of nodes) {
    const u = uplink(n, ix);
    if (!u || !pos.has(n) || !pos.has(u)) continue;
    const a = centre(n);
    const b = centre(u);
    const lx0 = Math.min(a.x, b.x);
    const lx1 = Math.max(a.x, b.x);
    const ly0 = Math.min(a.y, b.y);
    const ly1 = Math.max(a.y, b.y);
    for (const r of boxes) {
      if (!r || r.n === n || r.n === u) continue;
      if (r.x1 < lx0 || r.x0 > lx1 || r.y1 < ly0 || r.y0 > ly1) continue;
      if (segmentHitsBox(a, b, r)) hits.push([n, r.n]);
    }
  }
  return hits;
}

// The arrangement: a top-left corner for every record, the trees laid out
// for Fit in `view`.
export function tidy(nodes, size = guessSize, view = VIEW) {
  return corners(arrange(nodes, size, view), size);
}

// Where devices just added go without moving any device already placed:
// the new devices hanging from one placed device are arranged round it as
// Tidy would arrange them there, clear of every card and line on the map;
// where every way down from it passes through its own devices, on no card
// and no line, their lines passing through what is in the way; failing
// both, as Tidy would arrange them alone, and then lowered, as a group,
// until none of their cards touches a placed card and no line, old or new,
// passes through a card it does not join, or as near to that as the budget
// finds. New devices that hang from nothing placed are arranged as a map of
// their own to the right of the rest. `added` is the set of new records;
// answers a top-left corner for each of them, and, as `through`, how many
// lines through a card they do not join the new devices brought.
//
// Lowered in steps, and at each depth also tried a card's width or two to
// either side, for a device already standing right under the uplink.
export const PLACE_STEP = 20;
const PLACE_TRIES = 200;
const PLACE_SIDE_STEP = 160;
const PLACE_SIDEWAYS = [0, 1, -1, 2, -2, 3, -3];
const PLACE_COARSE = 8;
// Cells and cards the tries of one group may look at, a few tens of
// milliseconds' work.
const PLACE_BUDGET = 3e5;

export function placeAdded(nodes, added, size = guessSize) {
  const tree = treeOf(nodes);
  const placed = nodes.filter((n) => !added.has(n));
  const pos = new Map(placed.map((n) => [n, { x: +n.x, y: +n.y }]));
  const ix = linkIndex(nodes);
  const lines = [];
  for (const n of nodes) {
    const u = uplink(n, ix);
    if (u) lines.push([n, u]);
  }
  const out = new Map();
  const groups = new Map();
  for (const n of nodes) {
    if (!added.has(n)) continue;
    const u = tree.ups.get(n);
    if (u && added.has(u) && !tree.roots.has(n)) continue;
    const key = u && !added.has(u) && !tree.roots.has(n) ? u : null;
    if (!groups.has(key)) groups.set(key, []);
    groups.get(key).push(n);
  }
  for (const [u, kids] of groups) {
    let centres;
    let settled = false;
    if (u) {
      // Only the new devices hang from the placed one here; its own card
      // stays where it is, and they go round it where they clear every
      // card and line already on the map (and the canvas's left edge).
      const family = families(tree, size, (m) => (m === u ? kids : tree.kids.get(m)));
      const ctx = { size, family, view: null, spreads: new Map() };
      const s = size(u);
      const ux = +u.x + s.w / 2;
      const uy = +u.y + s.h / 2;
      const fixed = standing(nodes, pos, size, ux, uy);
      const blocks = family(u).rest.map((k) => blockOf(k, ctx, 1));
      // Where the placed device's own devices stand right below it, every
      // way down passes through one of them: the new devices then go round
      // it all the same, on no card and on no line, and only their lines
      // pass through the cards in the way. A fan lowered as a whole instead
      // would send the lines to its outer rings through its inner ones.
      let spread = blocks.length ? spreadSearch(s, blocks, null, fixed) : [];
      if (!spread) {
        spread = spreadSearch(s, blocks, null, { ...fixed, pass: true });
        // Lowered, its lines would pass through its own cards as well.
        settled = spread !== null;
      }
      // Where no fan round it clears what stands there, the family is fanned
      // as if alone, and the tries below move it as a whole.
      if (!spread) spread = spreadSearch(s, blocks, null, null, true);
      centres = [];
      for (const { b, x, y } of spread) for (const [m, dx, dy] of b.items) centres.push([m, ux + x + dx, uy + y + dy]);
      // Free Ports of the placed device stand beside it as usual.
      const b = blockOf(u, { ...ctx, family: (m) => (m === u ? { ports: family(u).ports, rest: [] } : family(m)) });
      for (const [m, x, y] of b.items) if (m !== u) centres.push([m, ux + x, uy + y]);
    } else {
      const sub = nodes.filter((n) => added.has(n) && kidsOfAny(n, kids, tree));
      const c = arrange(sub, size, VIEW);
      const map = cardsBox(pos, size);
      const right = Math.max(0, map?.x1 ?? 0);
      const top = map?.y0 ?? TIDY.margin;
      const { x0, y0 } = cardsBox(cornersOf(c, size), size);
      const dx = (pos.size ? right + TIDY.bandGap : TIDY.margin) - x0;
      centres = [...c].map(([n, p]) => [n, p.x + dx, p.y + top - y0]);
    }
    // The group moves as one; where a card would leave the canvas on the
    // left, the whole group goes right instead, keeping its own spacing.
    const base = new Map(centres.map(([m, x, y]) => [m, { x: x - size(m).w / 2, y: y - size(m).h / 2 }]));
    const { x0: left, y0: high } = cardsBox(base, size);
    const count = clashCounter(lines, pos, base, size, TIDY.gapX / 2, TIDY.clear / 2);
    // The best try so far bounds the next: a try stops counting as soon as
    // it cannot match it, fewer cards on cards first, then fewer lines
    // through cards; of two alike, the earlier try stands.
    let best = null;
    const attempt = (dx, dy, i) => {
      const got = count(dx, dy, best ?? undefined);
      if (!got) return;
      if (best && got.over === best.over && got.through === best.through && i > best.i) return;
      best = { ...got, dx, dy, i };
    };
    const sides = PLACE_SIDEWAYS.length;
    const tryAt = (i) => attempt(Math.max(PLACE_SIDEWAYS[i % sides] * PLACE_SIDE_STEP, -left), Math.floor(i / sides) * PLACE_STEP, i);
    const clean = () => best.over + best.through === 0;
    // The tries run from the highest, and the first clean one is taken.
    // Every few depths are tried first: a clean one there bounds the others
    // so tightly that each try above it stops at its first clash. Where none
    // is clean (a wide family under a device with its own devices right
    // below it), each try counts hundreds of clashes, so they go on only as
    // long as the budget lasts, and the best one found stands.
    // A fan that stands round its uplink is only counted.
    const tries = settled ? 1 : PLACE_TRIES * sides;
    const coarse = (i) => Math.floor(i / sides) % PLACE_COARSE === 0;
    for (let i = 0; i < tries; i += coarse(i + 1) ? 1 : sides * (PLACE_COARSE - 1) + 1) {
      tryAt(i);
      if (clean() || count.work.done > PLACE_BUDGET) break;
    }
    for (let i = 0; i < tries; i++) {
      if (clean() ? i >= best.i : count.work.done > PLACE_BUDGET) break;
      if (!coarse(i)) tryAt(i);
    }
    // Below the lowest placed card no new card can lie on one.
    if (best.over > 0) {
      const low = cardsBox(pos, size).y1;
      attempt(Math.max(0, -left), low + TIDY.gapY - high, tries);
    }
    for (const [m, p] of base) {
      const q = { x: p.x + best.dx, y: p.y + best.dy };
      out.set(m, q);
      pos.set(m, q);
    }
  }
  // Where no try could keep every line clear of the cards, how many lines
  // now pass through a card they do not join that did not before.
  const before = new Map(placed.map((n) => [n, { x: +n.x, y: +n.y }]));
  out.through = linksThroughCards(nodes, pos, size).length - linksThroughCards(nodes, before, size).length;
  return out;
}

// What stands on the map round the placed device at (ux, uy): its cards and
// its lines relative to that centre, and the canvas's left edge as a card
// that nothing may enter.
function standing(nodes, pos, size, ux, uy) {
  const boxes = [{ x0: -1e7, y0: -1e7, x1: -ux - TIDY.gapX, y1: 1e7 }];
  const centre = new Map();
  for (const [n, p] of pos) {
    const s = size(n);
    const b = { x0: p.x - ux, y0: p.y - uy, x1: p.x + s.w - ux, y1: p.y + s.h - uy };
    if (b.x0 < 0 && b.x1 > 0 && b.y0 < 0 && b.y1 > 0) continue;
    boxes.push(b);
    centre.set(n, { x: (b.x0 + b.x1) / 2, y: (b.y0 + b.y1) / 2 });
  }
  const ix = linkIndex(nodes);
  const lines = [];
  for (const n of nodes) {
    const u = uplink(n, ix);
    const a = centre.get(n) ?? (pos.has(n) ? { x: 0, y: 0 } : null);
    const b = u && (centre.get(u) ?? (pos.has(u) ? { x: 0, y: 0 } : null));
    if (a && b) lines.push([a.x, a.y, b.x, b.y]);
  }
  return { boxes, lines };
}

// The devices of `roots`' trees, for a map of their own.
function kidsOfAny(n, roots, tree) {
  for (let cur = n, i = 0; cur && i <= tree.kids.size; cur = tree.ups.get(cur), i++) {
    if (roots.includes(cur)) return true;
    if (tree.roots.has(cur)) return false;
  }
  return false;
}
