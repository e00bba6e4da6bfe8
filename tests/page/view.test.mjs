import { test } from 'node:test';
import assert from 'node:assert/strict';
import { revealPlan } from '../../src/js/map/view.js';
import { cardsBox, atOwnPlace } from '../../src/js/map/geometry.js';

const box = (x0, y0, x1, y1) => ({ x0, y0, x1, y1 });
const view = (left, top, w, h) => ({ left, top, w, h });

test('revealPlan: leave, scroll to the centre, or fit', () => {
  const cases = [
    ['an empty map', null, view(0, 0, 1090, 752), 1, null],
    ['already in view', box(60, 60, 800, 400), view(0, 0, 1090, 752), 1, null],
    ['the edge of the view still counts as in view', box(0, 0, 1090, 752), view(0, 0, 1090, 752), 1, null],
    // The default router in a 1280 × 800 window: just right of the first view.
    ['the default router at start', box(1100, 80, 1236, 190), view(0, 0, 1090, 752), 1, { left: 623, top: 0 }],
    ['scrolled away from a small map', box(60, 60, 400, 300), view(900, 500, 1090, 752), 1, { left: 0, top: 0 }],
    ['clamped to the canvas end', box(2400, 1600, 2540, 1710), view(0, 0, 1090, 752), 1, { left: 1510, top: 1048 }],
    ['at half zoom', box(1100, 80, 1236, 190), view(0, 0, 545, 376), 0.5, { left: 312, top: 0 }],
    ['part of it out of view and too wide to fit', box(60, 60, 2000, 300), view(0, 0, 1090, 752), 1, { fit: true }],
    ['too tall once the margins are added', box(60, 60, 400, 760), view(0, 0, 1090, 752), 1, { fit: true }],
  ];
  for (const [what, b, v, z, want] of cases) assert.deepEqual(revealPlan(b, v, z), want, what);
});

test('cardsBox: laid-out sizes, or the usual card size for a device without a card', () => {
  const nodes = [
    { id: 'a', x: 100, y: 50 },
    { id: 'b', x: 400, y: 300 },
    { id: 'c', type: 'port', x: 700, y: '20' },
  ];
  assert.deepEqual(
    cardsBox(atOwnPlace(nodes), (n) => (n.id === 'a' ? { w: 136, h: 120 } : null)),
    box(100, 20, 796, 418),
  );
  assert.deepEqual(cardsBox(new Map([[nodes[0], { x: -5, y: 7 }]])), box(-5, 7, 131, 125), 'corners apart from the records');
  assert.equal(cardsBox([], () => null), null);
});
