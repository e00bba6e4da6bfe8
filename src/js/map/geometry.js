// Plane geometry the arrangement and its checks share. Asked many
// thousands of times an arrangement, so nothing here allocates.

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
