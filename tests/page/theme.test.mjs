import { test, beforeEach } from 'node:test';
import assert from 'node:assert/strict';
import { normTheme, setTheme, storedTheme } from '../../src/js/base/theme.js';
import { hooks } from '../../src/js/base/hooks.js';

// A storage that can be told to fail, and a document with the three theme buttons.
function fakeStorage() {
  const map = new Map();
  return {
    map,
    broken: false,
    getItem(k) {
      if (this.broken) throw new Error('denied');
      return map.has(k) ? map.get(k) : null;
    },
    setItem(k, v) {
      if (this.broken) throw new Error('denied');
      map.set(k, String(v));
    },
    removeItem(k) {
      map.delete(k);
    },
  };
}

function fakeDocument() {
  const attrs = {};
  const buttons = ['dark', 'light', 'neon'].map((th) => {
    const classes = new Set();
    return {
      th,
      classes,
      getAttribute: () => th,
      classList: { toggle: (c, on) => (on ? classes.add(c) : classes.delete(c)) },
    };
  });
  return {
    attrs,
    buttons,
    documentElement: { setAttribute: (k, v) => (attrs[k] = v) },
    querySelectorAll: () => buttons,
  };
}

let storage;
beforeEach(() => {
  storage = fakeStorage();
  globalThis.localStorage = storage;
});

test('theme values outside the three known ones become dark', () => {
  const cases = [
    ['dark', 'dark'],
    ['light', 'light'],
    ['neon', 'neon'],
    ['blue', 'dark'],
    ['Light', 'dark'],
    ['', 'dark'],
    [null, 'dark'],
    [undefined, 'dark'],
  ];
  for (const [given, want] of cases) assert.equal(normTheme(given), want, String(given));
});

test('setTheme applies, stores unless kept, marks the current button and has the cards measured again', () => {
  const doc = fakeDocument();
  let redraws = 0;
  hooks.cardsResized = () => redraws++;

  setTheme('light', false, doc);
  assert.equal(doc.attrs['data-theme'], 'light');
  assert.equal(storage.map.get('zemvo-theme'), 'light');
  assert.deepEqual(doc.buttons.map((b) => b.classes.has('cur')), [false, true, false]);

  setTheme('neon', true, doc);
  assert.equal(doc.attrs['data-theme'], 'neon');
  assert.equal(storage.map.get('zemvo-theme'), 'light', 'kept: nothing written');
  assert.deepEqual(doc.buttons.map((b) => b.classes.has('cur')), [false, false, true]);
  assert.equal(redraws, 2);
});

test('a stored unknown theme starts dark and writes nothing', () => {
  storage.map.set('zemvo-theme', 'blue');
  const doc = fakeDocument();
  setTheme(storedTheme(), true, doc);
  assert.equal(doc.attrs['data-theme'], 'dark');
  assert.equal(storage.map.get('zemvo-theme'), 'blue');
  assert.deepEqual(doc.buttons.map((b) => b.classes.has('cur')), [true, false, false]);
});

test('a storage failure still applies the theme for this run', () => {
  storage.broken = true;
  const doc = fakeDocument();
  assert.equal(storedTheme(), 'dark');
  assert.doesNotThrow(() => setTheme('neon', false, doc));
  assert.equal(doc.attrs['data-theme'], 'neon');
});
