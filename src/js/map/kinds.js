// The twenty device kinds, in palette order. The icon of a kind has the same
// name as its key.
export const TYPES = [
  ['router', 'Router'],
  ['switch', 'Switch'],
  ['ap', 'Access Point'],
  ['mesh', 'MeshCore'],
  ['ham', 'Ham Radio'],
  ['pc', 'PC'],
  ['laptop', 'Laptop'],
  ['phone', 'Phone'],
  ['tablet', 'Tablet'],
  ['tv', 'TV'],
  ['console', 'Games Console'],
  ['heating', 'Heating'],
  ['nas', 'NAS'],
  ['pi', 'Raspberry Pi'],
  ['camera', 'Camera'],
  ['printer', 'Printer'],
  ['speaker', 'Smart Speaker'],
  ['iot', 'Smart Device'],
  ['port', 'Free Port'],
  ['other', 'Other'],
].map(([key, label]) => ({ key, icon: key, label }));

const BY_KEY = new Map(TYPES.map((t) => [t.key, t]));

// A key from a loaded file that is not in the table behaves like "other"
// (its icon name stays its own, so it is drawn without an icon).
export function kind(key) {
  return BY_KEY.get(key) ?? BY_KEY.get('other');
}

// Kinds guessed to sit on a cable, and kinds through which a device is wireless.
export const WIRED_TYPES = new Set(['switch', 'ap', 'pc', 'nas', 'pi', 'console', 'ham', 'port']);
export const WIFI_HUBS = new Set(['ap', 'mesh']);
export const CONN_NAME = { wired: 'Wired', wifi: 'Wireless' };
