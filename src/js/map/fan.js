// Hanging a device's children below it so that the straight line from its
// centre to each child's centre passes clear of every other child.
//
// The children go round the device on arcs (rings) about its centre, swept
// from the left to the right in their order: each takes the first angle, on
// whichever ring gives the smallest, where
//   - its block (its card, its Free Ports and everything hanging from it)
//     lies on no block placed before it, with the usual gaps;
//   - the line to it passes no block placed before it;
//   - no line to a child placed before it passes through its block;
//   - its block lies wholly below the device's card.
// Each pair of children is thus tested, exactly, when the later of the two is
// placed, so the finished fan has no line through a card by construction. A
// block's own line ends at its top card's centre coming from above, and what
// hangs below that card hangs lower, so the line meets nothing else of it;
// the Free Ports beside it stand on the side away from the line.
//
// Pure: block outlines in, positions relative to the device's centre out.

import { hits } from './geometry.js';

const SIDE = Math.PI / 2 - 1e-3;
const NUDGE = 1e-4;
// The sweep gives up on a ring after this many moves (a ring too small for
// a block fails far sooner); the next ring, or the next size, is tried.
const MOVES = 400;

const angle = (x, y) => Math.atan2(x, y);

// Where a child at angle `phi` (0 straight down) stands on ring `r`: on a
// circle, or on a box `r` deep and `wide` times as wide on each side, whose
// rows under the device leave room in the corners that a circle would not.
export const ROUND = (phi, r) => [r * Math.sin(phi), r * Math.cos(phi)];
export const boxShape = (wide) => Object.defineProperty((phi, r) => {
  const t = Math.tan(phi);
  return Math.abs(t) <= wide ? [r * t, r] : [Math.sign(t) * wide * r, (wide * r) / Math.abs(t)];
}, 'name', { value: 'box' + wide });

// The smallest and largest angle, seen from the origin, of a box below it.
// Below the origin the angle grows with x; it is nearest the side (±90°)
// where the box is nearest the origin's level.
const spanLo = (x0, y0, y1) => (x0 < 0 ? angle(x0, y0) : angle(x0, y1));
const spanHi = (x1, y0, y1) => (x1 < 0 ? angle(x1, y1) : angle(x1, y0));

// One sweep. `head` is the device's card, `blocks` the children's outlines
// relative to their top card's centre, `turn(b)` the outline with its Free
// Ports on the left (for a child left of the device, whose line comes from
// the right), `rings` the rings' sizes (or, given a block, the rings it may
// take), `shape` how a ring runs. Answers the placements, or null when the
// children do not fit on these rings.
//
// `fixed`, when given, holds what already stands round the device and must
// stay: cards (`boxes`) and lines (`lines`, as [x, y, x, y]), both relative
// to the device's centre; no block lands on those cards, and neither the new
// lines nor those lines pass through a card they do not join; with `pass`
// set, the new lines may pass through those cards.
export function sweep(head, blocks, turn, rings, gap, start = -SIDE, shape = ROUND, fixed = null) {
  const { gapX, gapY, clear } = gap;
  const top = head.h / 2 + gapY;
  const placed = [];
  // The largest angle any block placed so far reaches, by placing order:
  // the search for clashes stops at the first block before which none
  // reaches the new one's side.
  const reach = [];
  let phi = start;
  for (const b0 of blocks) {
    let best = null;
    for (const r of typeof rings === 'function' ? rings(b0) : rings) {
      const got = slide(b0, r, phi);
      if (got && (!best || got.phi < best.phi - 1e-9)) best = got;
    }
    if (!best) return null;
    placed.push(best);
    reach.push(Math.max(best.hi, reach.length ? reach[reach.length - 1] : -Infinity));
    phi = best.phi + NUDGE;
  }
  return placed;

  function slide(b0, r, phi) {
    for (let move = 0; move < MOVES; move++) {
      if (phi > SIDE) return null;
      const b = phi < 0 ? turn(b0) : b0;
      const [x, y] = shape(phi, r);
      const x0 = x + b.x0;
      const y0 = y + b.y0;
      const x1 = x + b.x1;
      const y1 = y + b.y1;
      if (y0 < top) {
        // Down the ring to where the block clears the card: the first
        // angle, to a hundredth of a pixel's worth, at which it does.
        const low = (a) => shape(a, r)[1] + b.y0 < top;
        if (phi >= 0 || low(0)) return null;
        let lo = phi;
        let hi = 0;
        while ((hi - lo) * r > 0.01) {
          const mid = (lo + hi) / 2;
          if (low(mid)) lo = mid;
          else hi = mid;
        }
        phi = hi;
        continue;
      }
      let need = 0;
      const near = spanLo(x0 - gapX, y0 - gapY, y1 + gapY);
      for (let i = placed.length - 1; i >= 0 && reach[i] >= near; i--) {
        const p = placed[i];
        if (x0 < p.x1 + gapX && p.x0 < x1 + gapX && y0 < p.y1 + gapY && p.y0 < y1 + gapY) {
          // Along the arc, by at least the overlap across it.
          const over = Math.min(p.x1 + gapX - x0, y1 + gapY - p.y0, p.y1 + gapY - y0);
          need = Math.max(need, Math.max(over, 1) / r);
        }
        if (hits(x, y, p.x0 - clear, p.y0 - clear, p.x1 + clear, p.y1 + clear)) need = Math.max(need, p.hi - phi + NUDGE);
        if (hits(p.x, p.y, x0 - clear, y0 - clear, x1 + clear, y1 + clear)) {
          need = Math.max(need, p.phi - spanLo(x0 - clear, y0 - clear, y1 + clear) + NUDGE);
        }
      }
      if (fixed && need === 0) need = clashFixed(fixed, gap, x, y, x0, y0, x1, y1, r, phi);
      if (need === 0) {
        return { b, phi, r, x, y, x0, y0, x1, y1, hi: spanHi(x1 + clear, y0 - clear, y1 + clear) };
      }
      phi += need;
    }
    return null;
  }
}

// How far round the ring a block must go to clear what stands there.
function clashFixed(fixed, gap, x, y, x0, y0, x1, y1, r, phi) {
  const { gapX, gapY, clear } = gap;
  // The line's own box, for passing over what lies nowhere near it.
  const lx0 = Math.min(0, x) - clear;
  const lx1 = Math.max(0, x) + clear;
  const ly0 = Math.min(0, y) - clear;
  const ly1 = Math.max(0, y) + clear;
  let need = 0;
  for (const f of fixed.boxes) {
    if (x0 < f.x1 + gapX && f.x0 < x1 + gapX && y0 < f.y1 + gapY && f.y0 < y1 + gapY) {
      const over = Math.min(f.x1 + gapX - x0, y1 + gapY - f.y0, f.y1 + gapY - y0);
      need = Math.max(need, Math.max(over, 1) / r);
    }
    if (fixed.pass || f.x1 < lx0 || f.x0 > lx1 || f.y1 < ly0 || f.y0 > ly1) continue;
    if (hits(x, y, f.x0 - clear, f.y0 - clear, f.x1 + clear, f.y1 + clear)) {
      const past = f.y0 - clear > 0 ? spanHi(f.x1 + clear, f.y0 - clear, f.y1 + clear) - phi : 0;
      need = Math.max(need, past + NUDGE, 4 / r);
    }
  }
  for (const [ax, ay, bx, by] of fixed.lines) {
    if (Math.max(ax, bx) < x0 - clear || Math.min(ax, bx) > x1 + clear || Math.max(ay, by) < y0 - clear || Math.min(ay, by) > y1 + clear) continue;
    if (hits(bx - ax, by - ay, x0 - clear - ax, y0 - clear - ay, x1 + clear - ax, y1 + clear - ay)) need = Math.max(need, 4 / r);
  }
  return need;
}

// The box around the device's card and its children's blocks.
export function extent(head, placed) {
  const e = { x0: -head.w / 2, y0: -head.h / 2, x1: head.w / 2, y1: head.h / 2 };
  for (const p of placed) {
    e.x0 = Math.min(e.x0, p.x0);
    e.y0 = Math.min(e.y0, p.y0);
    e.x1 = Math.max(e.x1, p.x1);
    e.y1 = Math.max(e.y1, p.y1);
  }
  return e;
}

// A sweep turned so that its children spread evenly to both sides: run once
// from the far left, then again starting half the unused angle later.
export function centred(head, blocks, turn, rings, gap, shape = ROUND, fixed = null) {
  const first = sweep(head, blocks, turn, rings, gap, -SIDE, shape, fixed);
  if (!first) return null;
  const e = extent(head, first);
  if (Math.abs(e.x0 + e.x1) < 1) return first;
  const last = first[first.length - 1].phi;
  const again = sweep(head, blocks, turn, rings, gap, -SIDE + (SIDE - last) / 2, shape, fixed);
  if (!again) return first;
  const f = extent(head, again);
  return Math.abs(f.x0 + f.x1) < Math.abs(e.x0 + e.x1) ? again : first;
}
