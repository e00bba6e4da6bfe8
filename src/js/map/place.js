// Where new devices go: a free spot on a lattice, or the point where a palette
// entry was dropped.
import { S, sn, mk, commit, setSel, DEFAULT_ROUTER } from './doc.js';
import { tidy, placeAdded, VIEW } from './tidy.js';
import { pageCardSize } from './card-size.js';

// The lattice: rows from the top every 150 px (y below 1700), 150 px steps
// along each row (x below 2500): 11 rows of 17 candidates.
export const SPOT = { first: 60, step: 150, xEnd: 2500, yEnd: 1700, near: 130 };

export function freeSpot(nodes = S.nodes) {
  const { first, step, xEnd, yEnd, near } = SPOT;
  for (let y = first; y < yEnd; y += step) {
    for (let x = first; x < xEnd; x += step) {
      const taken = nodes.some((n) => Math.abs(n.x - x) < near && Math.abs(n.y - y) < near);
      if (!taken) return { x, y };
    }
  }
  return { x: first, y: first };
}

// A drop puts the card's top-left corner 62 canvas pixels left of and 45
// above the pointer, so the pointer ends up over the card's icon.
export const DROP = { dx: 62, dy: 45 };

export function dropPos(clientX, clientY, canvasRect, z) {
  return { x: (clientX - canvasRect.left) / z - DROP.dx, y: (clientY - canvasRect.top) / z - DROP.dy };
}

// Places a new device of kind `type`, at `pos` or at a free spot, and selects it.
export function addAt(type, pos) {
  return commit(() => {
    const p = pos ?? freeSpot();
    const rec = mk(type, sn(p.x), sn(p.y), { on: type === 'router' });
    S.nodes.push(rec);
    setSel(rec.id);
    return rec;
  });
}

// The part of the map on screen, in screen pixels, or the usual window's.
export function viewSize() {
  const wrap = globalThis.document?.getElementById('wrap');
  return wrap && wrap.clientWidth > 0 ? { w: wrap.clientWidth, h: wrap.clientHeight } : VIEW;
}

// The map as a fresh start leaves it: only the default router, untouched.
export function onlyDefaultRouter(nodes = S.nodes) {
  if (nodes.length !== 1) return false;
  const r = nodes[0];
  const blank = ['mac', 'port', 'user', 'pass', 'admin', 'notes', 'det'].every((k) => (r[k] ?? '') === '');
  return (
    blank &&
    r.type === 'router' &&
    r.name === DEFAULT_ROUTER.name &&
    r.ip === DEFAULT_ROUTER.ip &&
    r.x === DEFAULT_ROUTER.x &&
    r.y === DEFAULT_ROUTER.y &&
    r.parent == null &&
    (r.conn ?? 'auto') === 'auto'
  );
}

// Positions for the devices a scan added (`added`, a set of records): where
// Tidy would put them, beneath the device they hang from, moving nothing
// already placed; or, with `everything`, the whole map tidied.
export function placeScanned(added, everything = false) {
  if (added.size === 0 && !everything) return;
  const pos = everything ? tidy(S.nodes, pageCardSize, viewSize()) : placeAdded(S.nodes, added, pageCardSize);
  for (const [n, p] of pos) {
    n.x = Math.max(0, sn(p.x));
    n.y = Math.max(0, sn(p.y));
  }
}
