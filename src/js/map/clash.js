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
import { hits } from './fan.js';

const CELL = 256;

// Cards in cells of CELL pixels, each card in every cell its box touches;
// the cells cover only the cards' extent, so that a question about a place
// far from them costs nothing.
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
  // Calls `f` once with the index of each card in the cells of the boxes
  // `x0, y0, x1, y1, …` (a segment's pieces); false from `f` stops it.
  return (f, boxes) => {
    stamp += 1;
    for (let b = 0; b < boxes.length; b += 4) {
      const ax = Math.max(Math.floor(boxes[b] / CELL) - gx0, 0);
      const ay = Math.max(Math.floor(boxes[b + 1] / CELL) - gy0, 0);
      const bx = Math.min(Math.floor(boxes[b + 2] / CELL) - gx0, w - 1);
      const by = Math.min(Math.floor(boxes[b + 3] / CELL) - gy0, h - 1);
      for (let gy = ay; gy <= by; gy++) {
        for (let gx = ax; gx <= bx; gx++) {
          const l = cells[gy * w + gx];
          work.done += 1 + l.length;
          for (const i of l) {
            if (seen[i] === stamp) continue;
            seen[i] = stamp;
            if (f(i) === false) return false;
          }
        }
      }
    }
    return true;
  };
}

// The segment a–b as boxes no longer than a cell along it, each grown by
// `g`, so that a long slanting line asks only the cells it runs through.
function pieces(ax, ay, bx, by, g) {
  const n = Math.max(1, Math.ceil(Math.max(Math.abs(bx - ax), Math.abs(by - ay)) / CELL));
  const out = [];
  for (let i = 0; i < n; i++) {
    const px = ax + ((bx - ax) * i) / n;
    const py = ay + ((by - ay) * i) / n;
    const qx = ax + ((bx - ax) * (i + 1)) / n;
    const qy = ay + ((by - ay) * (i + 1)) / n;
    out.push(Math.min(px, qx) - g, Math.min(py, qy) - g, Math.max(px, qx) + g, Math.max(py, qy) + g);
  }
  return out;
}

// `lines` are [device, uplink] pairs as drawn, `pos` the placed cards'
// top-left corners, `base` the new cards' top-left corners before any move.
// Answers count(dx, dy, bound): the clashes with the group moved by (dx, dy)
// as { over, through }, or null as soon as they are known to be worse than
// `bound` (cards on cards first, then lines through cards);
// `count.work.done` grows with the cells and cards it has looked at.
export function clashCounter(lines, pos, base, size, gap, clear) {
  const boxOf = (n, p, g) => ({ n, x0: p.x - g, y0: p.y - g, x1: p.x + size(n).w + g, y1: p.y + size(n).h + g });
  const placed = [...pos].map(([n, p]) => boxOf(n, p, 0));
  const fresh = [...base].map(([n, p]) => boxOf(n, p, 0));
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
  // A line through a card, with `clear` to spare, among the cards of `find`
  // in `cards`, the line moved by (dx, dy) and the cards by (cx, cy).
  const through = (find, cards, n, u, ax, ay, bx, by, cx, cy, each) => {
    // Relative to the line's start, as the slab test takes it.
    const ox = ax - cx;
    const oy = ay - cy;
    return find(
      (i) => {
        const c = cards[i];
        if (c.n === n || c.n === u) return true;
        return hits(bx - ax, by - ay, c.x0 - clear - ox, c.y0 - clear - oy, c.x1 + clear - ox, c.y1 + clear - oy) ? each() : true;
      },
      pieces(ox, oy, bx - cx, by - cy, clear),
    );
  };
  // New lines against new cards: the same wherever the group goes.
  let inner = 0;
  for (const [n, u, a, b] of both) through(inFresh, fresh, n, u, a.x, a.y, b.x, b.y, 0, 0, () => ++inner);

  const count = (dx, dy, bound = { over: Infinity, through: Infinity }) => {
    let over = 0;
    // Past the bound: as many cards on cards and more lines through cards.
    const worse = () => over > bound.over || (over === bound.over && inner + cross > bound.through);
    for (const c of fresh) {
      const x0 = c.x0 + dx - gap;
      const y0 = c.y0 + dy - gap;
      const x1 = c.x1 + dx + gap;
      const y1 = c.y1 + dy + gap;
      const ok = inPlaced((i) => {
        const p = placed[i];
        if (x0 < p.x1 && p.x0 < x1 && y0 < p.y1 && p.y0 < y1) over += 1;
        return over <= bound.over;
      }, [x0, y0, x1, y1]);
      if (!ok) return null;
    }
    let cross = 0;
    const each = () => {
      cross += 1;
      return !worse();
    };
    if (worse()) return null;
    for (const [n, u, a, b] of old) if (!through(inFresh, fresh, n, u, a.x, a.y, b.x, b.y, dx, dy, each)) return null;
    for (const [n, u, a, b] of both) if (!through(inPlaced, placed, n, u, a.x + dx, a.y + dy, b.x + dx, b.y + dy, 0, 0, each)) return null;
    for (const [n, u, a, b] of across) {
      if (!through(inPlaced, placed, n, u, a.x + dx, a.y + dy, b.x, b.y, 0, 0, each)) return null;
      if (!through(inFresh, fresh, n, u, a.x + dx, a.y + dy, b.x, b.y, dx, dy, each)) return null;
    }
    return { over, through: inner + cross };
  };
  count.work = work;
  return count;
}
