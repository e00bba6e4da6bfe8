// Sending alerts on to a phone or a home server (an ntfy topic or a webhook)
// through the installed program's `post_alert`. A failure during watching is
// shown once per run, not at every round: a server that is down stays down.
import { invoke, isApp } from './bridge.js';
import { sget, sset, sdel } from '../base/storage.js';
import { toast } from '../base/toast.js';
import * as A from './alert-rules.js';

// A choice whose write failed still holds for the run, as Settings' others do.
let unsaved;
let told = false;

export function alertsSetting() {
  return unsaved !== undefined ? unsaved : A.readAlerts(sget(A.ALERTS_KEY));
}

// null turns alerts off.
export function setAlerts(a) {
  const next = a ? A.readAlerts(A.alertsText(a)) : null;
  const kept = next ? sset(A.ALERTS_KEY, A.alertsText(next)) : (sdel(A.ALERTS_KEY), sget(A.ALERTS_KEY) === null);
  unsaved = kept ? undefined : next;
  // Another address deserves its own first word when it fails.
  told = false;
  return next;
}

export const NOT_HERE = 'Only the installed program sends alerts to a phone or a server';

// Sends one alert where the user chose; resolves to true when it arrived,
// to the failure's text otherwise. Never throws.
export async function sendAlert(notice, about = null, now = new Date(), setting = alertsSetting()) {
  if (!setting) return false;
  if (!isApp()) return NOT_HERE;
  try {
    await invoke('post_alert', A.alertArgs(setting, notice, about, now));
    return true;
  } catch (e) {
    return String(e?.message ?? e);
  }
}

// An alert beside a desktop notification: its failure is told once per run.
export async function forwardAlert(notice, about, now = new Date()) {
  const r = await sendAlert(notice, about, now);
  if (typeof r === 'string' && r !== NOT_HERE && !told) {
    told = true;
    toast(r);
  }
  return r;
}

// Settings' "Send a test alert": always says how it went.
export async function testAlert(setting, now = new Date()) {
  if (!setting) {
    toast('Choose where alerts go: an ntfy topic or a webhook, and its http or https address');
    return false;
  }
  const r = await sendAlert(A.TEST_ALERT, { event: 'test', device: null }, now, setting);
  toast(r === true ? 'Test alert sent' : r);
  return r === true;
}

// Forgets what the run was told (a fresh page, for tests).
export function resetAlerts() {
  unsaved = undefined;
  told = false;
}
