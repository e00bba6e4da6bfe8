// Page storage under the "zemvo" prefix. Every access is guarded: a browser
// that refuses storage (private mode, a full quota) keeps working for the run.
// sset answers whether the value was kept, so the map's writer can tell the
// user once that changes are being lost; nothing else reports a failure.
export const PREFIX = 'zemvo';

function store() {
  try {
    return globalThis.localStorage ?? null;
  } catch {
    return null;
  }
}

export function sget(suffix = '') {
  try {
    return store()?.getItem(PREFIX + suffix) ?? null;
  } catch {
    return null;
  }
}

export function sset(suffix, value) {
  try {
    const ls = store();
    if (!ls) return false;
    ls.setItem(PREFIX + suffix, String(value));
    return true;
  } catch {
    return false;
  }
}

export function sdel(suffix) {
  try {
    store()?.removeItem(PREFIX + suffix);
  } catch {
    /* ignored: see above */
  }
}

// The program once kept its data under the prefix "brisvel". At every start,
// before the map is read, a value that exists only under the old name is
// copied across; the old keys stay, so an older copy of the program still
// finds its data. The theme and the browser choices are deliberately not
// carried over.
export const OLD_PREFIX = 'brisvel';
export const CARRIED = ['', '-zoom', '-stats', '-id'];

export function carryOver() {
  const ls = store();
  if (!ls) return;
  for (const suffix of CARRIED) {
    try {
      const old = ls.getItem(OLD_PREFIX + suffix);
      if (old !== null && ls.getItem(PREFIX + suffix) === null) ls.setItem(PREFIX + suffix, old);
    } catch {
      /* ignored: see above */
    }
  }
}
