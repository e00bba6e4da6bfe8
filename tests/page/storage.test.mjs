import { test } from 'node:test';
import assert from 'node:assert/strict';
import { fakeStorage } from './fakes.mjs';
import { carryOver } from '../../src/js/storage.js';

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
