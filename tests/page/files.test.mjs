import { test, beforeEach } from 'node:test';
import assert from 'node:assert/strict';
import { fakeStorage, fakeToast } from './fakes.mjs';
import * as D from '../../src/js/map/doc.js';
import { loadText, exportText, LOAD_NOT_KEPT } from '../../src/js/frame/files.js';
import { hooks } from '../../src/js/base/hooks.js';

let toasts;
beforeEach(() => {
  toasts = fakeToast();
  D.resetDoc();
  hooks.render = () => {};
  hooks.syncSnap = () => {};
});

const MAP = JSON.stringify({ nodes: [{ id: 'a', type: 'pc', big: 'x'.repeat(1000) }], seq: 2 });

test('Load says "Loaded" only of a map that storage kept', () => {
  // [storage refuses writes?, toast, map stored]
  const cases = [
    [false, 'Loaded', true],
    [true, 'Loaded' + LOAD_NOT_KEPT, false],
  ];
  for (const [full, message, stored] of cases) {
    const ls = fakeStorage();
    if (full) ls.setItem = () => { throw new DOMException('quota', 'QuotaExceededError'); };
    toasts.length = 0;
    assert.equal(loadText(MAP, 'Loaded'), true);
    assert.deepEqual(toasts, [message]);
    assert.equal(ls.getItem('zemvo') !== null, stored, 'written at once, not after the save delay');
    assert.deepEqual(D.S.nodes.map((n) => n.id), ['a'], 'the map is loaded either way');
    assert.equal(D.savePending(), false);
  }
  assert.match(LOAD_NOT_KEPT, /not being kept.*Export/);
});

test('a refused Load text leaves map and storage alone', () => {
  const ls = fakeStorage();
  assert.equal(loadText('{"nodes":{}}', 'Loaded'), false);
  assert.deepEqual(toasts, ['Not a valid network file']);
  assert.equal(ls.writes, 0);
});

test("Load and Export keep a device's services as they are, and add none to a map without them", () => {
  fakeStorage();
  const older = { nodes: [{ id: 'a', type: 'nas', x: 40, y: 60, ip: '192.168.1.9', on: true, parent: null, conn: 'wired', det: '' }], snap: true, seq: 2 };
  const scanned = { ...older, nodes: [{ ...older.nodes[0], services: [22, 80, 445] }, { ...older.nodes[0], id: 'b', services: [] }] };
  for (const doc of [older, scanned]) {
    assert.equal(loadText(JSON.stringify(doc), 'Loaded'), true);
    assert.deepEqual(JSON.parse(exportText()), doc);
  }
});
