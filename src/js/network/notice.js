// Desktop notifications: through the installed program's `notify`, through
// the browser's notifications where the user allowed them, and otherwise as
// a toast, so the news is never lost. Each also goes wherever the user asked
// alerts to be sent.
import { invoke, isApp } from './bridge.js';
import { toast } from '../base/toast.js';
import { forwardAlert } from './alerts.js';

const web = () => globalThis.Notification ?? null;

export const noticeToast = (title, body) => (body ? `${title}: ${body}` : title);

// `about` ({event, device}) is for the alert sent on.
export async function notify(title, body = '', about = null) {
  forwardAlert({ title, body }, about);
  if (isApp()) {
    try {
      await invoke('notify', { title, body });
      return 'desktop';
    } catch {
      /* no notification service: the toast below */
    }
  } else if (web()?.permission === 'granted') {
    try {
      const n = new (web())(title, { body });
      n.onclick = () => globalThis.focus?.();
      return 'web';
    } catch {
      /* a browser that only shows them from a service worker */
    }
  }
  toast(noticeToast(title, body));
  return 'toast';
}

// The browser asks the user once, when watching is turned on (a click, which
// browsers require for the question).
export function askNotices() {
  const N = web();
  if (isApp() || !N || N.permission !== 'default' || typeof N.requestPermission !== 'function') return;
  try {
    N.requestPermission()?.catch?.(() => {});
  } catch {
    /* refused outright: toasts then */
  }
}
