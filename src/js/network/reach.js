// Whether a device answers. The installed program asks its native probe; the
// browser version can only time a web request whose answer it may not read.
import { invoke, isApp } from './bridge.js';
import { commit, NO_STEP } from '../map/doc.js';
import { probeAddress, setOnline } from '../device/presence.js';
import { setBadge } from '../map/canvas.js';
import { drawLinks } from '../map/links.js';

// The browser version gives up on a request after ABORT_MS; a failure that
// comes within QUICK_MS is a refusal, so something at that address answered.
export const ABORT_MS = 2500;
export const QUICK_MS = 1500;

// True when the native answer's first pair says the address answered.
export const firstAnswered = (pairs) => Array.isArray(pairs) && Array.isArray(pairs[0]) && pairs[0][1] === true;

// The native side leaves out the pair of a probe that could not run (no
// process, no socket): that says nothing about the device, so it is no
// verdict (null) rather than "no answer". A failed call still counts as no
// answer.
export function firstVerdict(pairs) {
  if (!Array.isArray(pairs) || !Array.isArray(pairs[0]) || typeof pairs[0][0] !== 'string') return null;
  return pairs[0][1] === true;
}

async function appVerdict(ip) {
  try {
    return firstVerdict(await invoke('ping_hosts', { ips: [ip] }));
  } catch {
    return false;
  }
}

// `env` lets tests supply the clock and the request; the page uses its own.
export async function webPing(ip, env = {}) {
  // An address that makes no web address fails before any request is made;
  // that failure says nothing about the device, so it is no answer.
  let url;
  try {
    url = new URL('http://' + ip + '/').href;
  } catch {
    return false;
  }
  const fetchFn = env.fetch ?? globalThis.fetch.bind(globalThis);
  const now = env.now ?? (() => performance.now());
  const ctl = new AbortController();
  const timer = (env.setTimeout ?? setTimeout)(() => ctl.abort(), ABORT_MS);
  const t0 = now();
  try {
    await fetchFn(url, { mode: 'no-cors', cache: 'no-store', signal: ctl.signal });
    return true;
  } catch (e) {
    if (ctl.signal.aborted || e?.name === 'AbortError') return false;
    return now() - t0 <= QUICK_MS;
  } finally {
    (env.clearTimeout ?? clearTimeout)(timer);
  }
}

// True, false, or null when the probe could not run. Never fails: a question
// that could not be asked counts as no answer.
export function verdict(ip) {
  return isApp() ? appVerdict(ip) : webPing(ip).catch(() => false);
}

// The same as a plain answer: a probe that could not run is no answer.
export const ping = async (ip) => (await verdict(ip)) === true;

// The single-device check. No Undo step: it records a fact, not an edit.
export async function checkOne(n) {
  const ip = probeAddress(n);
  if (ip === '') return;
  const on = await verdict(ip);
  // The address was changed again while this one was tested: the newer
  // check decides. A probe that could not run leaves the status as it was.
  if (on === null || probeAddress(n) !== ip) return;
  commit(
    () => setOnline(n, on),
    () => {
      setBadge(n);
      drawLinks();
    },
    NO_STEP,
  );
}
