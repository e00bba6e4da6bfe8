// Which network a scan covers: the adapter named in Settings ("Network to
// scan"), kept as zemvo-network = {"adapter": name}, or nothing for the
// automatic choice the native side makes.
import { sget, sset, sdel } from '../base/storage.js';

const KEY = '-network';

// The adapter's name, or '' for Automatic (also for a stored value that is
// not one this page wrote).
export function chosenAdapter() {
  try {
    const v = JSON.parse(sget(KEY) ?? 'null');
    return v && typeof v.adapter === 'string' ? v.adapter : '';
  } catch {
    return '';
  }
}

export function setAdapter(name) {
  if (typeof name === 'string' && name !== '') sset(KEY, JSON.stringify({ adapter: name }));
  else sdel(KEY);
}

// The arguments of scan_network: none for Automatic.
export const scanArgs = () => {
  const adapter = chosenAdapter();
  return adapter === '' ? {} : { adapter };
};

const MARKS = { vpn: ' (VPN)', virtual: ' (virtual)' };

// One adapter of list_networks as Settings lists it: "Wi-Fi (wlp2s0)
// 192.168.1.23/24"; a tunnel or virtual one by its own name with its mark,
// "wg0 10.13.13.2/32 (VPN)", "docker0 172.17.0.1/16 (virtual)"; a name that
// is already what a person calls it once, "Wi-Fi 192.168.1.23/24".
export function networkEntry(n) {
  const name = String(n?.name ?? '');
  const label = String(n?.label ?? '');
  const where = `${String(n?.address ?? '')}/${Number(n?.prefix)}`;
  const mark = MARKS[n?.kind];
  if (mark) return `${name} ${where}${mark}`;
  return name === label || label === '' ? `${name} ${where}` : `${label} (${name}) ${where}`;
}

// The options of "Network to scan" from list_networks' answer: Automatic
// first, saying which adapter it takes, then every adapter; a chosen adapter
// that is not connected stays listed so the choice can be seen and changed.
export function networkOptions(list, chosen = '') {
  const rows = Array.isArray(list) ? list.filter((n) => n && typeof n.name === 'string' && n.name !== '') : [];
  const auto = rows.find((n) => n.chosen === true);
  const options = [{ value: '', text: auto ? `Automatic: ${networkEntry(auto)}` : 'Automatic' }];
  for (const n of rows) options.push({ value: n.name, text: networkEntry(n) });
  if (chosen !== '' && !rows.some((n) => n.name === chosen)) options.push({ value: chosen, text: `${chosen} (not connected)` });
  return options;
}
