// The installed program injects a bridge object before the page's first
// script; its absence means the page runs as the browser version.
export const BRIDGE_NAME = '__ZEMVO__';

export function bridge() {
  const b = globalThis[BRIDGE_NAME];
  return b && typeof b.invoke === 'function' ? b : null;
}

export const isApp = () => bridge() !== null;

// Resolves with the command's JSON value or rejects with its plain error text.
export function invoke(name, args = {}) {
  const b = bridge();
  if (!b) return Promise.reject('The installed program is needed for this.');
  return b.invoke(name, args);
}
