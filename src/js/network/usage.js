// The anonymous usage report: on unless the user switched it off, sent by the
// installed program with a random installation ID that the page keeps. The
// browser version never reports.
import { invoke, isApp } from './bridge.js';
import { PREFIX, sget, sset } from '../base/storage.js';

const STATS = '-stats';
const ID = '-id';
export const STATS_KEY = PREFIX + STATS;
export const ID_KEY = PREFIX + ID;
export const ALIVE_EVERY = 600000; // ten minutes

const ID_OK = /^[a-z0-9-]{8,64}$/;

export const validId = (id) => typeof id === 'string' && ID_OK.test(id);

// A fresh ID: a random UUID where the web view offers one, else the time and
// a random number in hexadecimal.
export function newId(crypto = globalThis.crypto, now = Date.now(), random = Math.random()) {
  const raw =
    typeof crypto?.randomUUID === 'function'
      ? crypto.randomUUID()
      : now.toString(16) + random.toString(16).slice(2) + '00000000';
  return raw
    .toLowerCase()
    .replace(/[^a-z0-9-]/g, '')
    .slice(0, 64);
}

// Reporting is on unless switched off; unreadable storage counts as on.
export function statsOn() {
  return sget(STATS) !== 'off';
}

// The stored ID, made and stored first when there is none or it is not
// valid; null when storage cannot keep it (a new one every time would count
// one user many times).
export function installId() {
  const stored = sget(ID);
  if (validId(stored)) return stored;
  const id = newId();
  return sset(ID, id) && sget(ID) === id ? id : null;
}

// The page's language tag without an encoding or modifier suffix (de_DE.UTF-8 → de_DE).
export function pageLocale(nav = globalThis.navigator) {
  return String(nav?.language ?? '').split(/[@.]/)[0];
}

export function sendPing(state) {
  if (!isApp() || !statsOn()) return;
  const id = installId();
  if (!id) return;
  invoke('send_ping', { installId: id, locale: pageLocale(), state: state ?? 'alive' }).catch(() => {});
}

export function startUsage() {
  sendPing('start');
  setInterval(() => sendPing('alive'), ALIVE_EVERY);
}
