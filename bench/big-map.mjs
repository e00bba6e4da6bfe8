// The benchmark's full /24, shared with the arrangement's tests.
// 1 router, 10 switches, 8 access points, 235 other devices. Every third
// device hangs from a switch (some with a port label), every third from an
// access point, the rest from the router; about half are online.
export function bigMap() {
  const kinds = ['pc', 'laptop', 'phone', 'tablet', 'tv', 'console', 'nas', 'pi', 'camera', 'printer', 'speaker', 'iot', 'other'];
  const nodes = [];
  const at = (i) => ({ x: 40 + (i % 17) * 150, y: 40 + Math.floor(i / 17) * 112 });
  const add = (type, extra) => {
    const i = nodes.length;
    nodes.push({ id: 'n' + (i + 1) + 'abc', type, name: `${type} ${i + 1}`, ip: `192.168.1.${i + 1}`, mac: '', ...at(i), on: i % 2 === 0, parent: null, conn: 'auto', det: '', port: '', user: '', pass: '', admin: '', notes: '', ...extra });
    return nodes[i];
  };
  add('router', { on: true });
  const switches = Array.from({ length: 10 }, () => add('switch'));
  const aps = Array.from({ length: 8 }, () => add('ap'));
  while (nodes.length < 254) {
    const i = nodes.length;
    const type = kinds[i % kinds.length];
    if (i % 3 === 0) add(type, { parent: switches[i % switches.length].id, port: i % 2 ? 'LAN' + (i % 8) : '' });
    else if (i % 3 === 1) add(type, { parent: aps[i % aps.length].id });
    else add(type, {});
  }
  return { nodes, snap: true, seq: 255 };
}

