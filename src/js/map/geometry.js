// Card and plane geometry: the sizes cards are taken to have, the limits Fit
// keeps to, the box round cards, the width of a port label, and the segment
// tests the arrangement and its checks share. Pure; the segment tests are
// asked many thousands of times an arrangement, so they allocate nothing.

// A card's size before the page has measured one of its kind: the
// stylesheet's width and the height its fixed lines give. A Free Port's card
// is smaller.
export const CARD = { dev: { w: 136, h: 118 }, port: { w: 96, h: 82 } };
export const guessSize = (n) => (n.type === 'port' ? CARD.port : CARD.dev);

// The zoom's limits, and Fit's: never past 125%, with a 60 px margin round
// the cards.
export const ZOOM = { min: 0.1, max: 2.5 };
export const FIT = { max: 1.25, margin: 60 };

// The box round the cards of `entries` ([record, top-left corner] pairs; a
// record is its own corner), or null when there are none. `size(n)` gives a
// card's size, or null for one not measured: the guess then stands.
export function cardsBox(entries, size = guessSize) {
  let x0 = Infinity;
  let y0 = Infinity;
  let x1 = -Infinity;
  let y1 = -Infinity;
  for (const [n, p] of entries) {
    const s = size(n) ?? guessSize(n);
    x0 = Math.min(x0, +p.x);
    y0 = Math.min(y0, +p.y);
    x1 = Math.max(x1, +p.x + s.w);
    y1 = Math.max(y1, +p.y + s.h);
  }
  return x0 === Infinity ? null : { x0, y0, x1, y1 };
}

// The records of a map as such pairs, each at its own place.
export const atOwnPlace = (nodes) => nodes.map((n) => [n, n]);

// The zoom at which the box `b`, with Fit's margin, fills the view `view`
// ({ w, h }), before it is held to the limits.
export function fitScale(b, view) {
  const m = 2 * FIT.margin;
  return Math.min(view.w / (b.x1 - b.x0 + m), view.h / (b.y1 - b.y0 + m));
}

// A port label's width: 6.6 px a character and 6 px padding each side.
export const labelWidth = (port) => [...String(port)].length * 6.6 + 12;

// A port label on the line between the card centres a and b: its box, 20 px
// high and centred on the line's middle, and where its text's baseline
// starts (the text is centred on it).
export function labelBox(a, b, port) {
  const w = labelWidth(port);
  const mx = (a.x + b.x) / 2;
  const my = (a.y + b.y) / 2;
  return { x: mx - w / 2, y: my - 10, w, h: 20, tx: mx, ty: my + 4 };
}

// Whether the segment from the origin to (ax, ay) passes through the box
// (the slabs: the part of the segment within the box's columns and the part
// within its rows overlap).
export function hits(ax, ay, x0, y0, x1, y1) {
  let t0 = 0;
  let t1 = 1;
  if (ax === 0) {
    if (x0 > 0 || x1 < 0) return false;
  } else {
    const a = x0 / ax;
    const b = x1 / ax;
    t0 = Math.max(t0, Math.min(a, b));
    t1 = Math.min(t1, Math.max(a, b));
  }
  if (ay === 0) {
    if (y0 > 0 || y1 < 0) return false;
  } else {
    const a = y0 / ay;
    const b = y1 / ay;
    t0 = Math.max(t0, Math.min(a, b));
    t1 = Math.min(t1, Math.max(a, b));
  }
  return t0 <= t1;
}

// Whether the segment a–b passes through the rectangle r.
export function segmentHitsBox(a, b, r) {
  return hits(b.x - a.x, b.y - a.y, r.x0 - a.x, r.y0 - a.y, r.x1 - a.x, r.y1 - a.y);
}
