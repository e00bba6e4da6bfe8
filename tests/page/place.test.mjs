import { test, beforeEach } from 'node:test';
import assert from 'node:assert/strict';
import { fakeStorage } from './fakes.mjs';
import * as D from '../../src/js/map/doc.js';
import { hooks } from '../../src/js/base/hooks.js';
import { freeSpot, dropPos, addAt } from '../../src/js/map/place.js';

beforeEach(() => {
  fakeStorage();
  D.resetDoc();
  hooks.render = () => {};
});

test('clicks fill the top row, skipping the spot next to the default router', () => {
  D.load();
  const spots = [];
  for (let i = 0; i < 9; i++) {
    const r = addAt('pc');
    spots.push([r.x, r.y]);
  }
  assert.deepEqual(spots, [
    [60, 60], [210, 60], [360, 60], [510, 60], [660, 60], [810, 60], [960, 60], [1260, 60], [1410, 60],
  ]);
  assert.equal(D.undoSteps().length, 9, 'one snapshot per placement');
  assert.equal(D.sel, D.S.nodes.at(-1).id, 'the new device is selected');
});

test('freeSpot: the 130 px rule on both axes, rows from the top, and the full lattice', () => {
  const at = (x, y) => ({ x, y });
  const cases = [
    [[], at(60, 60)],
    [[at(189, 189)], at(360, 60)], // within 130 of (60,60) and of (210,60) on both axes
    [[at(190, 60)], at(60, 60)], // 130 away on x: free
    [[at(60, 189)], at(210, 60)],
    [[at(60, 190)], at(60, 60)],
  ];
  for (const [nodes, want] of cases) assert.deepEqual(freeSpot(nodes), want, JSON.stringify(nodes));
  const full = [];
  for (let y = 60; y < 1700; y += 150) for (let x = 60; x < 2500; x += 150) full.push(at(x, y));
  assert.equal(full.length, 187);
  assert.deepEqual(freeSpot(full), at(60, 60), 'all taken: on top of the first');
  assert.deepEqual(freeSpot(full.slice(0, 186)), at(2460, 1560), 'the last candidate');
  assert.deepEqual(freeSpot(full.slice(0, 17)), at(60, 210), 'the second row');
});

test('a drop puts the card 62 px left of and 45 px above the pointer, then snaps', () => {
  const rect = { left: 200, top: 50 };
  const cases = [
    // client point, zoom, expected card corner after snapping
    [[700, 350], 1, [440, 260]],
    [[700, 350], 2, [190, 110]],
    [[200 + 500 * 0.5, 50 + 300 * 0.5], 0.5, [440, 260]],
  ];
  for (const [[cx, cy], z, [x, y]] of cases) {
    const p = dropPos(cx, cy, rect, z);
    const r = addAt('switch', p);
    assert.deepEqual([r.x, r.y], [x, y], `${cx},${cy} at ${z}`);
  }
  D.S.snap = false;
  const r = addAt('switch', dropPos(701, 351, rect, 1));
  assert.deepEqual([r.x, r.y], [439, 256]);
});

test('a router starts online, every other kind offline', () => {
  assert.equal(addAt('router').on, true);
  for (const k of ['switch', 'pc', 'port', 'other']) assert.equal(addAt(k).on, false, k);
});
