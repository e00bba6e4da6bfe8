// Counting how a group of new cards, moved as one, clashes with the cards
// and lines already on the map: a card on a card (with a gap's room), or a
// line through a card it does not join.
//
// Placing a scan's devices tries the group at hundreds of depths and sides.
// Testing every line against every card at each try made a scan of a few
// hundred devices freeze the page for seconds, so everything that does not
// change as the group moves (the cards' outlines, which lines are old, new or
// between the two, the new lines against the new cards) is worked out once,
// and a try only asks a grid of cells for the cards near each box and line.
//
// Pure: records, positions and card sizes in, a counting function out.
import { hits } from './geometry.js';

const CELL = 256;
// At most this many cells a grid. A card far out (a hand-edited map, x = 1e8)
// would otherwise ask for a cell every 256 px all the way to it: the cells
// grow instead, so that a far card costs as much as a near one, and an
// ordinary map keeps its 256 px cells.
export const MAX_CELLS = 1 << 14;

// Cards in cells, each card in every cell its box touches; the cells cover
// only the cards' extent, so that a question about a place far from them
// costs nothing. Cells are counted from the extent's corner, so their
// numbers stay small and exact however far out the cards lie. Asked
// thousands of times a placing, so its questions allocate nothing.
function grid(cards, work) {
  let x0 = Infinity;
  let y0 = Infinity;
  let x1 = -Infinity;
  let y1 = -Infinity;
  for (const c of cards) {
    x0 = Math.min(x0, c.x0);
    y0 = Math.min(y0, c.y0);
    x1 = Math.max(x1, c.x1);
    y1 = Math.max(y1, c.y1);
  }
  // The cells are whole multiples of their size, as they would be for a grid
  // over the whole plane; their numbers start at the extent's corner.
  let cell = CELL;
  const edge = (v) => Math.floor(v / cell) * cell;
  const span = (lo, hi) => (cards.length ? Math.floor((hi - edge(lo)) / cell) + 1 : 0);
  while (span(x0, x1) * span(y0, y1) > MAX_CELLS) cell *= 2;
  const w = span(x0, x1);
  const h = span(y0, y1);
  const ox = edge(x0);
  const oy = edge(y0);
  // A value's cell along one axis, held to one cell either side of the grid.
  const range = (v, lo, n) => Math.min(Math.max(Math.floor((v - lo) / cell), -1), n);
  const cells = Array.from({ length: w * h }, () => []);
  cards.forEach((c, i) => {
    for (let gx = range(c.x0, ox, w); gx <= range(c.x1, ox, w - 1); gx++) {
      for (let gy = range(c.y0, oy, h); gy <= range(c.y1, oy, h - 1); gy++) cells[gy * w + gx].push(i);
    }
  });
  // A card found through two cells is looked at once per question.
  const seen = new Uint32Array(cards.length);
  let stamp = 0;

  // How many cards, moved by (cx, cy), the box x0…y1 overlaps, counted up
  // to one past `most`.
  function overlaps(bx0, by0, bx1, by1, cx, cy, most) {
    stamp += 1;
    let got = 0;
    const ax = Math.max(range(bx0 - cx, ox, w), 0);
    const bx = Math.min(range(bx1 - cx, ox, w), w - 1);
    const ay = Math.max(range(by0 - cy, oy, h), 0);
    const by = Math.min(range(by1 - cy, oy, h), h - 1);
    for (let gy = ay; gy <= by; gy++) {
      for (let gx = ax; gx <= bx; gx++) {
        const l = cells[gy * w + gx];
        work.done += 1 + l.length;
        for (const i of l) {
          if (seen[i] === stamp) continue;
          seen[i] = stamp;
          const c = cards[i];
          if (bx0 < c.x1 + cx && c.x0 + cx < bx1 && by0 < c.y1 + cy && c.y0 + cy < by1 && ++got > most) return got;
        }
      }
    }
    return got;
  }

  // How many cards, moved by (cx, cy) and grown by `g`, the segment a–b
  // passes through, other than the two it joins (`n`, `u`), counted up to
  // one past `most`. The segment asks the cells of its pieces no longer
  // than a cell, so that a long slanting line asks only those it crosses.
  function crossed(n, u, ax, ay, bx, by, cx, cy, g, most) {
    stamp += 1;
    let got = 0;
    const dx = bx - ax;
    const dy = by - ay;
    // Only the part of the segment over the grid asks any cells: a line to
    // a card far out is not cut into pieces all the way there.
    const t = clip(ax - cx, ay - cy, dx, dy, ox - g, oy - g, ox + w * cell + g, oy + h * cell + g);
    if (!t) return 0;
    const k = Math.max(1, Math.ceil(((t[1] - t[0]) * Math.max(Math.abs(dx), Math.abs(dy))) / cell));
    for (let p = 0; p < k; p++) {
      const px = ax + dx * (t[0] + ((t[1] - t[0]) * p) / k);
      const py = ay + dy * (t[0] + ((t[1] - t[0]) * p) / k);
      const qx = ax + dx * (t[0] + ((t[1] - t[0]) * (p + 1)) / k);
      const qy = ay + dy * (t[0] + ((t[1] - t[0]) * (p + 1)) / k);
      const lx = Math.max(range(Math.min(px, qx) - g - cx, ox, w), 0);
      const hx = Math.min(range(Math.max(px, qx) + g - cx, ox, w), w - 1);
      const ly = Math.max(range(Math.min(py, qy) - g - cy, oy, h), 0);
      const hy = Math.min(range(Math.max(py, qy) + g - cy, oy, h), h - 1);
      for (let gy = ly; gy <= hy; gy++) {
        for (let gx = lx; gx <= hx; gx++) {
          const l = cells[gy * w + gx];
          work.done += 1 + l.length;
          for (const i of l) {
            if (seen[i] === stamp) continue;
            seen[i] = stamp;
            const c = cards[i];
            if (c.n === n || c.n === u) continue;
            const ox = ax - cx;
            const oy = ay - cy;
            if (hits(dx, dy, c.x0 - g - ox, c.y0 - g - oy, c.x1 + g - ox, c.y1 + g - oy) && ++got > most) return got;
          }
        }
      }
    }
    return got;
  }
  return { overlaps, crossed };
}

// The part [t0, t1] of the segment from (ax, ay) along (dx, dy) that lies in
// the box x0…y1, or null when none does.
function clip(ax, ay, dx, dy, x0, y0, x1, y1) {
  let t0 = 0;
  let t1 = 1;
  for (const [a, d, lo, hi] of [
    [ax, dx, x0, x1],
    [ay, dy, y0, y1],
  ]) {
    if (d === 0) {
      if (a < lo || a > hi) return null;
      continue;
    }
    const p = (lo - a) / d;
    const q = (hi - a) / d;
    t0 = Math.max(t0, Math.min(p, q));
    t1 = Math.min(t1, Math.max(p, q));
  }
  return t0 <= t1 ? [t0, t1] : null;
}

// `lines` are [device, uplink] pairs as drawn, `pos` the placed cards'
// top-left corners, `base` the new cards' top-left corners before any move.
// Answers count(dx, dy, bound): the clashes with the group moved by (dx, dy)
// as { over, through }, or null as soon as they are known to be worse than
// `bound` (cards on cards first, then lines through cards);
// `count.work.done` grows with the cells and cards it has looked at.
export function clashCounter(lines, pos, base, size, gap, clear) {
  const boxOf = (n, p) => ({ n, x0: p.x, y0: p.y, x1: p.x + size(n).w, y1: p.y + size(n).h });
  const placed = [...pos].map(([n, p]) => boxOf(n, p));
  const fresh = [...base].map(([n, p]) => boxOf(n, p));
  // The cells and cards looked at so far, for the caller's budget.
  const work = { done: 0 };
  const inPlaced = grid(placed, work);
  const inFresh = grid(fresh, work);
  const centre = (n, p) => ({ x: p.x + size(n).w / 2, y: p.y + size(n).h / 2 });
  // Old lines (both ends placed), new lines (both ends new), and the lines
  // from a placed card to a new one, with the new end first.
  const old = [];
  const both = [];
  const across = [];
  for (const [n, u] of lines) {
    if (pos.has(n) && pos.has(u)) old.push([n, u, centre(n, pos.get(n)), centre(u, pos.get(u))]);
    else if (base.has(n) && base.has(u)) both.push([n, u, centre(n, base.get(n)), centre(u, base.get(u))]);
    else if (base.has(n) && pos.has(u)) across.push([n, u, centre(n, base.get(n)), centre(u, pos.get(u))]);
    else if (pos.has(n) && base.has(u)) across.push([n, u, centre(u, base.get(u)), centre(n, pos.get(n))]);
  }
  // New lines against new cards: the same wherever the group goes.
  let inner = 0;
  for (const [n, u, a, b] of both) inner += inFresh.crossed(n, u, a.x, a.y, b.x, b.y, 0, 0, clear, Infinity);

  const count = (dx, dy, bound = { over: Infinity, through: Infinity }) => {
    let over = 0;
    for (const c of fresh) {
      over += inPlaced.overlaps(c.x0 + dx - gap, c.y0 + dy - gap, c.x1 + dx + gap, c.y1 + dy + gap, 0, 0, bound.over - over);
      if (over > bound.over) return null;
    }
    // Past the bound: as many cards on cards and more lines through cards.
    const room = over < bound.over ? Infinity : bound.through;
    let cross = inner;
    if (cross > room) return null;
    for (const [n, u, a, b] of old) {
      cross += inFresh.crossed(n, u, a.x, a.y, b.x, b.y, dx, dy, clear, room - cross);
      if (cross > room) return null;
    }
    for (const [n, u, a, b] of both) {
      cross += inPlaced.crossed(n, u, a.x + dx, a.y + dy, b.x + dx, b.y + dy, 0, 0, clear, room - cross);
      if (cross > room) return null;
    }
    for (const [n, u, a, b] of across) {
      cross += inPlaced.crossed(n, u, a.x + dx, a.y + dy, b.x, b.y, 0, 0, clear, room - cross);
      if (cross > room) return null;
      cross += inFresh.crossed(n, u, a.x + dx, a.y + dy, b.x, b.y, dx, dy, clear, room - cross);
      if (cross > room) return null;
    }
    return { over, through: cross };
  };
  count.work = work;
  return count;
}
