// Stand-ins for the browser's storage and the toast element, for node tests.
import { initToast } from '../../src/js/base/toast.js';

export function fakeStorage(entries = {}) {
  const m = new Map(Object.entries(entries));
  const ls = {
    getItem: (k) => (m.has(k) ? m.get(k) : null),
    setItem: (k, v) => m.set(k, String(v)),
    removeItem: (k) => m.delete(k),
    writes: 0,
    map: m,
  };
  const set = ls.setItem;
  ls.setItem = (k, v) => {
    ls.writes += 1;
    set(k, v);
  };
  globalThis.localStorage = ls;
  return ls;
}

// Collects every toast message.
export function fakeToast() {
  const seen = [];
  initToast({
    set textContent(v) {
      seen.push(v);
    },
    classList: { add() {}, remove() {} },
  });
  return seen;
}

// Stands in for the native side: notes every call, and answers from `answers`
// (a value, or a function of the call's arguments); a command given no answer
// gives true.
export function fakeBridge() {
  const calls = [];
  const answers = {};
  globalThis.__ZEMVO__ = {
    invoke(name, args) {
      calls.push({ name, args });
      const a = answers[name];
      return typeof a === 'function' ? a(args) : Promise.resolve(a ?? true);
    },
  };
  return { calls, answers };
}

export function dropBridge() {
  delete globalThis.__ZEMVO__;
}
