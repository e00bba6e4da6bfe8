import { test, afterEach } from 'node:test';
import assert from 'node:assert/strict';
import { fakeStorage } from './fakes.mjs';
import { brSet, setBrowser, setHttps, forgetUnsaved } from '../../src/js/dialogs/settings.js';

afterEach(() => {
  delete globalThis.localStorage;
  forgetUnsaved();
});

const throwing = () => ({
  getItem() {
    throw new Error('denied');
  },
  setItem() {
    throw new Error('denied');
  },
});

test('brSet: known browsers kept, anything else is the default; https only for "1"', () => {
  const cases = [
    [{}, { browser: 'default', https: false }],
    [{ 'zemvo-browser': 'chrome', 'zemvo-https': '1' }, { browser: 'chrome', https: true }],
    [{ 'zemvo-browser': 'edge', 'zemvo-https': '0' }, { browser: 'edge', https: false }],
    [{ 'zemvo-browser': 'firefox' }, { browser: 'firefox', https: false }],
    [{ 'zemvo-browser': 'default', 'zemvo-https': 'true' }, { browser: 'default', https: false }],
    [{ 'zemvo-browser': 'opera', 'zemvo-https': 'on' }, { browser: 'default', https: false }],
    [{ 'zemvo-browser': 'Chrome', 'zemvo-https': ' 1' }, { browser: 'default', https: false }],
    [{ 'zemvo-browser': '', 'zemvo-https': '' }, { browser: 'default', https: false }],
    [{ 'brisvel-browser': 'edge', 'brisvel-https': '1' }, { browser: 'default', https: false }],
  ];
  for (const [stored, want] of cases) {
    fakeStorage(stored);
    assert.deepEqual(brSet(), want, JSON.stringify(stored));
  }
  globalThis.localStorage = throwing();
  assert.deepEqual(brSet(), { browser: 'default', https: false }, 'unreadable storage');
});

test('choices are stored at once and read back at the next use', () => {
  const ls = fakeStorage();
  setBrowser('edge');
  setHttps(true);
  assert.equal(ls.getItem('zemvo-browser'), 'edge');
  assert.equal(ls.getItem('zemvo-https'), '1');
  assert.deepEqual(brSet(), { browser: 'edge', https: true });
  setHttps(false);
  assert.equal(ls.getItem('zemvo-https'), '0');
  // Storage changed from elsewhere is what the next use sees.
  ls.setItem('zemvo-browser', 'firefox');
  assert.deepEqual(brSet(), { browser: 'firefox', https: false });
});

test('a choice that storage refuses still holds for the run', () => {
  globalThis.localStorage = throwing();
  setBrowser('firefox');
  setHttps(true);
  assert.deepEqual(brSet(), { browser: 'firefox', https: true });
  // Storage that works again takes over.
  const ls = fakeStorage({ 'zemvo-https': '1' });
  setBrowser('chrome');
  assert.equal(ls.getItem('zemvo-browser'), 'chrome');
  assert.deepEqual(brSet(), { browser: 'chrome', https: true });
});
