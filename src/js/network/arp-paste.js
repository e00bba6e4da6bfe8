// Reads the neighbour table that Windows' `arp -a` prints, pasted by the user
// into the browser version, as host entries for the merge.
import { macText } from '../device/identity.js';

// Hardware-address prefixes that mean the maker "Raspberry Pi".
export const OUI = {
  'b8:27:eb': 'Raspberry Pi',
  'dc:a6:32': 'Raspberry Pi',
  'e4:5f:01': 'Raspberry Pi',
  '2c:cf:67': 'Raspberry Pi',
  'd8:3a:dd': 'Raspberry Pi',
  '28:cd:c1': 'Raspberry Pi',
};

// An address, an optional ")", then within the same line the shortest run
// without digits or the letters a-f, then a hardware address with ":" or "-".
export const ARP_LINE = /(\d{1,3}(?:\.\d{1,3}){3})\)?[^\n0-9a-f]*?((?:[0-9a-f]{2}[:-]){5}[0-9a-f]{2})/gi;

// Multicast and reserved (224 and up), broadcast (.255) and the broadcast and
// multicast hardware addresses are not devices.
function skipped(octets, mac) {
  return (
    octets[0] >= 224 || octets[3] === 255 || octets.some((o) => o > 255) || mac === 'ff:ff:ff:ff:ff:ff' || mac.startsWith('01:00:5e')
  );
}

export function parseArp(text) {
  const hosts = [];
  for (const m of String(text ?? '').matchAll(ARP_LINE)) {
    const ip = m[1];
    const mac = macText(m[2]);
    const octets = ip.split('.').map(Number);
    if (skipped(octets, mac)) continue;
    const priv = (parseInt(mac.slice(0, 2), 16) & 2) !== 0;
    hosts.push({
      ip,
      mac,
      online: true,
      vendor: OUI[mac.slice(0, 8)] ?? '',
      private_mac: priv,
      link: priv ? 'wifi' : '',
    });
  }
  return hosts;
}
