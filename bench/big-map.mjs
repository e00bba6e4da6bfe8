// The benchmark's big maps, shared with the arrangement's tests.
//
// bigMap(): a full /24, 254 devices: 1 router, 10 switches, 8 access points,
// 235 other devices, 17 to a row.
// bigMap(1022): a /22's worth of hosts (192.168.0.1 to 192.168.3.254) under
// one router: 1 router, 16 switches, 12 access points, 993 other devices,
// 36 to a row.
// Every third device hangs from a switch (some with a port label), every
// third from an access point, the rest from the router; about half are online.
const SHAPES = {
  254: { switches: 10, aps: 8, perRow: 17 },
  1022: { switches: 16, aps: 12, perRow: 36 },
};

// The address of the i-th host (from 0) of 192.168.0.0/22 for the large map,
// of 192.168.1.0/24 for the /24.
const hostIp = (total, i) => (total > 254 ? `192.168.${(i + 1) >> 8}.${(i + 1) & 255}` : `192.168.1.${i + 1}`);

export function bigMap(total = 254) {
  const shape = SHAPES[total];
  if (!shape) throw new Error(`bigMap: no map of ${total} devices (${Object.keys(SHAPES).join(' or ')})`);
  const kinds = ['pc', 'laptop', 'phone', 'tablet', 'tv', 'console', 'nas', 'pi', 'camera', 'printer', 'speaker', 'iot', 'other'];
  const nodes = [];
  const at = (i) => ({ x: 40 + (i % shape.perRow) * 150, y: 40 + Math.floor(i / shape.perRow) * 112 });
  const add = (type, extra) => {
    const i = nodes.length;
    nodes.push({ id: 'n' + (i + 1) + 'abc', type, name: `${type} ${i + 1}`, ip: hostIp(total, i), mac: '', ...at(i), on: i % 2 === 0, parent: null, conn: 'auto', det: '', port: '', user: '', pass: '', admin: '', notes: '', ...extra });
    return nodes[i];
  };
  add('router', { on: true });
  const switches = Array.from({ length: shape.switches }, () => add('switch'));
  const aps = Array.from({ length: shape.aps }, () => add('ap'));
  while (nodes.length < total) {
    const i = nodes.length;
    const type = kinds[i % kinds.length];
    if (i % 3 === 0) add(type, { parent: switches[i % switches.length].id, port: i % 2 ? 'LAN' + (i % 8) : '' });
    else if (i % 3 === 1) add(type, { parent: aps[i % aps.length].id });
    else add(type, {});
  }
  return { nodes, snap: true, seq: total + 1 };
}
