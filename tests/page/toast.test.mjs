import { test } from 'node:test';
import assert from 'node:assert/strict';
import { makeToast, TOAST_MS } from '../../src/js/base/toast.js';

function fakeElement() {
  const classes = new Set();
  return {
    textContent: '',
    classes,
    classList: { add: (c) => classes.add(c), remove: (c) => classes.delete(c) },
  };
}

test('a toast shows its text for 2200 ms', (t) => {
  t.mock.timers.enable({ apis: ['setTimeout'] });
  const el = fakeElement();
  const toast = makeToast(el, globalThis);
  assert.equal(TOAST_MS, 2200);

  toast('Saved');
  assert.equal(el.textContent, 'Saved');
  assert.ok(el.classes.has('show'));
  t.mock.timers.tick(2199);
  assert.ok(el.classes.has('show'));
  t.mock.timers.tick(1);
  assert.ok(!el.classes.has('show'));
});

test('a second toast replaces the first at once and gets its own full time', (t) => {
  t.mock.timers.enable({ apis: ['setTimeout'] });
  const el = fakeElement();
  const toast = makeToast(el, globalThis);

  toast('first');
  t.mock.timers.tick(1000);
  toast('second');
  assert.equal(el.textContent, 'second');
  // The first message's timer would have ended at 2200 ms; it must not cut the second short.
  t.mock.timers.tick(1200);
  assert.ok(el.classes.has('show'));
  t.mock.timers.tick(999);
  assert.ok(el.classes.has('show'));
  t.mock.timers.tick(1);
  assert.ok(!el.classes.has('show'));
  assert.equal(el.textContent, 'second');
});

test('a warning may ask for a longer time than the usual 2200 ms', (t) => {
  t.mock.timers.enable({ apis: ['setTimeout'] });
  const el = fakeElement();
  const toast = makeToast(el, globalThis);
  toast('read me', 8000);
  t.mock.timers.tick(7999);
  assert.ok(el.classes.has('show'));
  t.mock.timers.tick(1);
  assert.ok(!el.classes.has('show'));
});
