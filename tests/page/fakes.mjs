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
