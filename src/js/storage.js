// Page storage under the "zemvo" prefix. Every access is guarded: a browser
// that refuses storage (private mode, a full quota) keeps working for the run,
// and a storage failure is never reported.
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
    store()?.setItem(PREFIX + suffix, String(value));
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
