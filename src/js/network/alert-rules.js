// Alerts beyond the desktop, free of the page: the stored choice of where
// they go, and what one alert sends. The address may hold a secret (a topic
// name, a webhook's key), so nothing here puts it in a text for the user.
export const ALERTS_KEY = '-alerts';
export const ALERT_KINDS = ['ntfy', 'webhook'];
export const EVENTS = ['new', 'offline', 'private-address'];

const text = (v) => (v == null ? '' : String(v));

// The stored setting, from its text; null (off) for anything unreadable, an
// unknown kind or an address that is neither http nor https.
export function readAlerts(stored) {
  let v = null;
  try {
    v = JSON.parse(stored ?? 'null');
  } catch {
    return null;
  }
  if (v === null || typeof v !== 'object' || Array.isArray(v)) return null;
  const url = typeof v.url === 'string' ? v.url.trim() : '';
  if (!ALERT_KINDS.includes(v.kind) || !/^https?:\/\/[^/?#\s]/i.test(url)) return null;
  return { kind: v.kind, url };
}

export const alertsText = (a) => JSON.stringify({ kind: a.kind, url: a.url });

// What a device is, as a webhook is told: its name, address, hardware address
// and maker, each as text (empty when unknown).
export function deviceFacts(n, vendor = '') {
  return {
    name: text(n?.name).trim(),
    ip: text(n?.ip).trim(),
    mac: text(n?.mac).trim(),
    vendor: text(vendor).trim(),
  };
}

// post_alert's arguments for one alert: `about` is {event, device, time}
// (device as deviceFacts gives it; time, a Date, when the news was found,
// else `time`), sent as ISO 8601.
export function alertArgs(setting, { title, body = '' }, about, time) {
  const at = about?.time instanceof Date ? about.time : time;
  const device = { name: '', ip: '', mac: '', vendor: '', ...(about?.device ?? {}) };
  const json = JSON.stringify({
    title: text(title),
    body: text(body),
    device: { name: device.name, ip: device.ip, mac: device.mac, vendor: device.vendor },
    event: text(about?.event),
    time: at.toISOString(),
  });
  return { kind: setting.kind, url: setting.url, title: text(title), body: text(body), json };
}

export const TEST_ALERT = Object.freeze({
  title: 'Test alert from Zemvo',
  body: 'Alerts from Zemvo reach you here.',
});
