// The devices the latest scan added, marked "NEW" on their cards until the
// next scan, or until the user moves or opens one. Kept under its own storage
// key, so the marks survive a restart; it names devices, and a device that is
// no longer on the map simply shows no mark.
import { sget, sset } from '../base/storage.js';

export const FRESH_KEY = '-new';
let fresh = new Set();

export function loadFresh() {
  fresh = new Set();
  try {
    const v = JSON.parse(sget(FRESH_KEY) ?? '[]');
    if (Array.isArray(v)) for (const id of v) if (typeof id === 'string') fresh.add(id);
  } catch {
    /* an unreadable list marks nothing */
  }
}

const keep = () => sset(FRESH_KEY, JSON.stringify([...fresh]));

export const isFresh = (id) => fresh.has(id);

// A scan's additions replace the last scan's.
export function setFresh(ids) {
  fresh = new Set(ids);
  keep();
}

// True when the device carried the mark.
export function dropFresh(id) {
  if (!fresh.delete(id)) return false;
  keep();
  return true;
}
