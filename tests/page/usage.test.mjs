import { test, afterEach } from 'node:test';
import assert from 'node:assert/strict';
import { fakeStorage } from './fakes.mjs';
import { STATS_KEY, ID_KEY, statsOn, installId, newId, validId, pageLocale } from '../../src/js/network/usage.js';

afterEach(() => {
  delete globalThis.localStorage;
});

test('the keys are the page prefix and their suffixes', () => {
  assert.equal(STATS_KEY, 'zemvo-stats');
  assert.equal(ID_KEY, 'zemvo-id');
});

test('reporting is off only for exactly "off"', () => {
  const cases = [[undefined, true], ['off', false], ['on', true], ['no', true], ['false', true], ['0', true], ['OFF', true]];
  for (const [stored, on] of cases) {
    fakeStorage(stored === undefined ? {} : { 'zemvo-stats': stored });
    assert.equal(statsOn(), on, String(stored));
  }
  globalThis.localStorage = {
    getItem() {
      throw new Error('denied');
    },
  };
  assert.equal(statsOn(), true, 'unreadable storage counts as on');
});

test('a valid stored ID stays; anything else is replaced and stored', () => {
  const keep = '0f8c2a1e-5b7d-4c3a-9e2f-1a2b3c4d5e6f';
  let ls = fakeStorage({ 'zemvo-id': keep });
  assert.equal(installId(), keep);
  assert.equal(ls.writes, 0);

  for (const bad of [undefined, 'ABCDEFGH', 'abcdefg', 'a'.repeat(65), 'abcd_efgh', '']) {
    ls = fakeStorage(bad === undefined ? {} : { 'zemvo-id': bad });
    const id = installId();
    assert.ok(validId(id), `new ID for ${bad}: ${id}`);
    assert.notEqual(id, bad);
    assert.equal(ls.getItem('zemvo-id'), id);
    assert.equal(installId(), id, 'the same ID the next time');
  }
});

test('no ID when storage cannot keep it', () => {
  globalThis.localStorage = {
    getItem: () => null,
    setItem() {
      throw new Error('quota');
    },
  };
  assert.equal(installId(), null);
  // A storage that accepts writes but never keeps them.
  globalThis.localStorage = { getItem: () => null, setItem() {} };
  assert.equal(installId(), null);
});

test('a new ID is a UUID when the web view offers one, else time and randomness in hex', () => {
  const uuid = 'F47AC10B-58CC-4372-A567-0E02B2C3D479';
  assert.equal(newId({ randomUUID: () => uuid }), uuid.toLowerCase());
  const fallback = newId(null, 0x18c2f3a4b5c, 0.5);
  assert.equal(fallback, '18c2f3a4b5c' + '8' + '00000000');
  assert.ok(validId(fallback));
  assert.ok(validId(newId(globalThis.crypto)));
  assert.equal(newId({ randomUUID: () => 'x'.repeat(70) + '_!' }), 'x'.repeat(64));
});

test('the language tag loses an encoding or modifier suffix', () => {
  const cases = [['en-GB', 'en-GB'], ['de_DE.UTF-8', 'de_DE'], ['sr_RS@latin', 'sr_RS'], ['', ''], [undefined, '']];
  for (const [language, want] of cases) assert.equal(pageLocale({ language }), want, String(language));
  assert.equal(pageLocale(undefined), '');
});
