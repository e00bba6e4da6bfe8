// The device dialog's texts and rules that need no page: the connection
// choice, the connection note, the ping report sentence, the command lines
// and the sentences each button leaves in the result line. Kept pure so every
// wording can be checked on its own.
import { linkIndex } from '../map/doc.js';
import { effConn, connWhy } from '../map/conn.js';
import { knownServices } from '../network/services.js';

export const WATCH_OFF = 'Tell me when it goes offline';
export const WATCH_AFTER = 'after it has been gone for';
export const AFTER_LABELS = { 10: '10 minutes', 60: '1 hour', 1440: '1 day' };
export const SLEEPY = 'Sleeps often (phones, laptops)';

export const VIA_AUTO = '@auto';
export const VIA_WIFI = '@wifi';
export const VIA_CABLE = '@cable';

// The value the "Connected via" list shows for a device.
export function viaValue(n) {
  if (n.parent != null) return n.parent;
  if (n.conn === 'wifi') return VIA_WIFI;
  if (n.conn === 'wired') return VIA_CABLE;
  return VIA_AUTO;
}

// What a choice beginning with "@" stores as the connection kind.
export const VIA_CONN = { [VIA_AUTO]: 'auto', [VIA_WIFI]: 'wifi', [VIA_CABLE]: 'wired' };

export const ROUTER_VIA = 'Internet (this is the router)';

// The entries of the "Connected via" list: a router's single disabled entry,
// or the three choices and every other device that is not a router.
export function viaOptions(n, nodes) {
  if (n.type === 'router') return [{ value: '', label: ROUTER_VIA }];
  const opts = [
    { value: VIA_AUTO, label: 'Router (auto)' },
    { value: VIA_WIFI, label: 'WiFi' },
    { value: VIA_CABLE, label: 'Router (cable)' },
  ];
  for (const d of nodes) {
    if (d === n || d.type === 'router') continue;
    const ip = d.ip == null ? '' : String(d.ip);
    opts.push({ value: d.id, label: String(d.name ?? '') + (ip !== '' ? ' (' + ip + ')' : '') });
  }
  return opts;
}

export function noteText(n, ix = linkIndex()) {
  if (n.type === 'router') {
    return n.on ? 'Online: the router badge and its own status are green.' : 'Offline: the router badge is red.';
  }
  const line = effConn(n, ix) === 'wired' ? 'wired (solid)' : 'WiFi (dotted, moving)';
  return 'Line: ' + line + ', ' + (n.on ? 'green (online)' : 'red (offline)') + ' - ' + connWhy(n, ix);
}

// A reply time in milliseconds as the result line shows it.
export function fmtMs(t) {
  if (typeof t !== 'number' || !Number.isFinite(t)) return '-';
  if (t < 1) return '<1';
  return String(Math.round(t * 10) / 10);
}

export const NO_ADDRESS = 'Type an IP address for this device first.';

// The sentence for a ping report, with its class; an `error` text is shown
// as it is and says nothing about the device's status (`on` stays undefined).
export function pingLine(addr, r) {
  const report = r ?? {};
  if (report.error != null && String(report.error) !== '') return { text: String(report.error), cls: 'bad' };
  if (report.ok) {
    return {
      text:
        `Reply from ${addr}: ${report.received} of ${report.sent} received, average ${fmtMs(report.avg)} ms ` +
        `(fastest ${fmtMs(report.min)}, slowest ${fmtMs(report.max)})`,
      cls: 'good',
      on: true,
    };
  }
  return {
    text: `No reply from ${addr} (0 of ${report.sent}). It may be off, or set to ignore pings.`,
    cls: 'bad',
    on: false,
  };
}

export const pingingText = (addr) => `Pinging ${addr} ...`;
export const pingFailed = (err) => 'Ping failed: ' + err;
export const pingCommand = (addr) => 'ping ' + addr;
export const webPingText = (addr) =>
  `The browser version cannot ping. The command "${pingCommand(addr)}" has been copied: paste it into Command Prompt. The installed program pings from here.`;

// The command line a session runs. Telnet never carries the user name.
export function sessionCommand(kind, user, addr) {
  if (kind === 'telnet') return 'telnet ' + addr;
  const u = String(user ?? '').trim();
  return 'ssh ' + (u !== '' ? u + '@' : '') + addr;
}

export const SESSION_NAME = { ssh: 'SSH', telnet: 'Telnet' };

export function sessionOpened(kind, cmd) {
  const tail =
    kind === 'ssh'
      ? 'It will ask for the password: use the copy button next to Password here.'
      : 'Telnet sends everything, including passwords, unencrypted: use SSH if the device allows it. ' +
        'If Windows says telnet is not recognised, turn on "Telnet Client" in Windows Features.';
  return `${SESSION_NAME[kind]} window opened and running: ${cmd}  (the user name comes from the Username box above). ${tail}`;
}

export const sessionFailed = (err) => 'Could not open the window: ' + err;
export const webSessionText = (cmd) =>
  `The browser version cannot open a session. "${cmd}" has been copied: paste it into Command Prompt.`;

export const pageUrl = (addr, https) => (https ? 'https://' : 'http://') + addr;

export const BROWSER_NAME = { chrome: 'Google Chrome', edge: 'Microsoft Edge', firefox: 'Firefox' };

export function browserOpened(url, browser) {
  return 'Opened ' + url + (Object.hasOwn(BROWSER_NAME, browser) ? ' in ' + BROWSER_NAME[browser] + '.' : ' in your default browser.');
}

export const browserFailed = (err) => 'Could not open the browser: ' + err;
export const tabOpened = (url) => 'Opened ' + url + ' in a new browser tab.';
export const NOT_IPV4 = 'That is not a valid IPv4 address.';

// Four decimal octets 0 to 255, nothing around them, no leading zero in a
// multi-digit octet: the rule the installed program applies. A browser reads
// "010" as octal, so a looser test would open a different address than the
// one shown.
const OCTET = '(?:25[0-5]|2[0-4][0-9]|1[0-9][0-9]|[1-9][0-9]|[0-9])';
const IPV4 = new RegExp(`^${OCTET}(?:\\.${OCTET}){3}$`);
export const isIPv4 = (s) => typeof s === 'string' && IPV4.test(s);

export const CHECK_ON = 'Responding ✓';
export const CHECK_OFF = 'No response ✕';
export const DELETED = 'Deleted (Ctrl+Z to undo)';
export const LOOP = 'That would make a loop';

// Waking: the address as the result line shows it, upper case with colons.
export const wakeSent = (mac) =>
  `Wake-up sent to ${String(mac).trim().toUpperCase().replaceAll('-', ':')}. It may take a minute to answer.`;
export const WAKE_TITLE = 'Wake this device from sleep (sends a Wake-on-LAN packet to its MAC address)';

// Short readable names of the TCP ports a scan looks for. A name that several
// ports share carries its port, so the line says which one answered.
export const SERVICE_NAMES = {
  21: 'FTP',
  22: 'SSH',
  23: 'Telnet',
  80: 'Web (80)',
  139: 'File sharing (139)',
  443: 'Web (443)',
  445: 'File sharing (445)',
  515: 'Printing (515)',
  554: 'Video stream (554)',
  631: 'Printing (631)',
  3389: 'Remote desktop',
  5000: 'Web (5000)',
  8008: 'Web (8008)',
  8009: 'Casting (8009)',
  8080: 'Web (8080)',
  8443: 'Web (8443)',
  9100: 'Printing (9100)',
  62078: 'Apple device sync',
};

export const serviceName = (port) => (Object.hasOwn(SERVICE_NAMES, port) ? SERVICE_NAMES[port] : 'Port ' + port);

export const NO_SERVICES = 'No services found';

// The dialog's services line; empty (no line) before any scan.
export function offersText(services) {
  const s = knownServices(services);
  if (s === null) return '';
  return s.length === 0 ? NO_SERVICES : 'Offers: ' + s.map(serviceName).join(', ');
}

// The hint a session or browser button's tooltip gets when the last scan
// found nothing on the port it would use. Only a hint: a scan can miss a
// service, so the button stays usable.
export function missingHint(services, port, what) {
  const s = knownServices(services);
  return s === null || s.includes(port) ? '' : `no ${what} was found on the last scan`;
}

// The ports and words of those hints, per button; the Browser's port follows
// the https setting.
export function buttonHints(services, https) {
  return {
    dWeb: missingHint(services, https ? 443 : 80, `web service on port ${https ? 443 : 80}`),
    dSsh: missingHint(services, 22, 'SSH service'),
    dTel: missingHint(services, 23, 'Telnet service'),
  };
}

export const withHint = (title, hint) => (hint ? `${title}\n(${hint})` : title);

// A hardware address the device made up (a phone's or laptop's private one).
export const PRIVATE = 'Private address';
export const PRIVATE_TITLE =
  'This device chose its hardware address itself, as phones and laptops do on each network, and may choose a new one later';
export const SAME_LABEL = 'Same device as…';
export const SAME_NONE = 'Choose another card';
export const sameAs = (name) => `Same device as ${name}`;
export const joinedText = (gone, kept) => `${gone} joined with ${kept}`;

// The cards another card can be joined with, by name: every other one, named
// with its address where it has one.
export function sameOptions(n, nodes) {
  return nodes
    .filter((o) => o.id !== n.id)
    .map((o) => {
      const name = String(o.name ?? '').trim() || 'Unnamed';
      const ip = String(o.ip ?? '').trim();
      return { value: o.id, label: ip ? `${name} (${ip})` : name };
    })
    .sort((a, b) => a.label.localeCompare(b.label, undefined, { numeric: true, sensitivity: 'base' }));
}
