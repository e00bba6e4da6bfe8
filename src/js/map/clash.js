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

// Cards in cells of CELL pixels, each card in every cell its box touches;
// the cells cover only the cards' extent, so that a question about a place
// far from them costs nothing. Asked thousands of times a placing, so its
// questions allocate nothing.
function grid(cards, work) {
  let gx0 = Infinity;
  let gy0 = Infinity;
  let gx1 = -Infinity;
  let gy1 = -Infinity;
  for (const c of cards) {
    gx0 = Math.min(gx0, Math.floor(c.x0 / CELL));
    gy0 = Math.min(gy0, Math.floor(c.y0 / CELL));
    gx1 = Math.max(gx1, Math.floor(c.x1 / CELL));
    gy1 = Math.max(gy1, Math.floor(c.y1 / CELL));
  }
  const w = cards.length ? gx1 - gx0 + 1 : 0;
  const h = cards.length ? gy1 - gy0 + 1 : 0;
  const cells = Array.from({ length: w * h }, () => []);
  cards.forEach((c, i) => {
    for (let gx = Math.floor(c.x0 / CELL); gx <= Math.floor(c.x1 / CELL); gx++) {
      for (let gy = Math.floor(c.y0 / CELL); gy <= Math.floor(c.y1 / CELL); gy++) cells[(gy - gy0) * w + gx - gx0].push(i);
    }
  });
  // A card found through two cells is looked at once per question.
  const seen = new Uint32Array(cards.length);
  let stamp = 0;
  const range = (v, lo, n) => Math.min(Math.max(Math.floor(v / CELL) - lo, -1), n);

  // How many cards, moved by (cx, cy), the box x0…y1 overlaps, counted up
  // to one past `most`.
  function overlaps(x0, y0, x1, y1, cx, cy, most) {
    stamp += 1;
    let got = 0;
    const ax = Math.max(range(x0 - cx, gx0, w), 0);
    const bx = Math.min(range(x1 - cx, gx0, w), w - 1);
    const ay = Math.max(range(y0 - cy, gy0, h), 0);
    const by = Math.min(range(y1 - cy, gy0, h), h - 1);
    for (let gy = ay; gy <= by; gy++) {
      for (let gx = ax; gx <= bx; gx++) {
        const l = cells[gy * w + gx];
        work.done += 1 + l.length;
        for (const i of l) {
          if (seen[i] === stamp) continue;
          seen[i] = stamp;
          const c = cards[i];
          if (x0 < c.x1 + cx && c.x0 + cx < x1 && y0 < c.y1 + cy && c.y0 + cy < y1 && ++got > most) return got;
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
    const k = Math.max(1, Math.ceil(Math.max(Math.abs(dx), Math.abs(dy)) / CELL));
    for (let p = 0; p < k; p++) {
      const px = ax + (dx * p) / k;
      const py = ay + (dy * p) / k;
      const qx = ax + (dx * (p + 1)) / k;
      const qy = ay + (dy * (p + 1)) / k;
      const lx = Math.max(range(Math.min(px, qx) - g - cx, gx0, w), 0);
      const hx = Math.min(range(Math.max(px, qx) + g - cx, gx0, w), w - 1);
      const ly = Math.max(range(Math.min(py, qy) - g - cy, gy0, h), 0);
      const hy = Math.min(range(Math.max(py, qy) + g - cy, gy0, h), h - 1);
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
