import { test } from 'node:test';
import assert from 'node:assert/strict';
import { fakeStorage } from './fakes.mjs';
import { carryOver, sset } from '../../src/js/base/storage.js';

test('values kept only under the old name are copied across once; the rest stays', () => {
  const ls = fakeStorage({
    brisvel: '{"nodes":[]}',
    'brisvel-zoom': '1.44',
    'brisvel-stats': 'off',
    'brisvel-id': 'old-id',
    'zemvo-id': 'new-id',
    'brisvel-theme': 'light',
    'brisvel-browser': 'edge',
    'brisvel-https': '1',
  });
  carryOver();
  assert.equal(ls.getItem('zemvo'), '{"nodes":[]}');
  assert.equal(ls.getItem('zemvo-zoom'), '1.44');
  assert.equal(ls.getItem('zemvo-stats'), 'off');
  assert.equal(ls.getItem('zemvo-id'), 'new-id', 'the new key wins');
  for (const s of ['-theme', '-browser', '-https']) assert.equal(ls.getItem('zemvo' + s), null, s);
  assert.equal(ls.getItem('brisvel'), '{"nodes":[]}', 'old keys stay');
});

test('carry-over with failing storage says nothing', () => {
  globalThis.localStorage = {
    getItem() {
      throw new Error('denied');
    },
  };
  carryOver();
  delete globalThis.localStorage;
  carryOver();
});

test('sset answers whether the value was kept', () => {
  const ls = fakeStorage();
  assert.equal(sset('-zoom', 1.5), true);
  assert.equal(ls.getItem('zemvo-zoom'), '1.5');
  ls.setItem = () => {
    throw new DOMException('quota', 'QuotaExceededError');
  };
  assert.equal(sset('-zoom', 2), false, 'a full quota');
  delete globalThis.localStorage;
  assert.equal(sset('-zoom', 2), false, 'no storage at all');
});
