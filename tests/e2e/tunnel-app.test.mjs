// The real program on the home network with a tunnel that carries the default
// route and an empty bridge beside the LAN (tests/netns/up … tunnel): Auto
// trace scans the LAN, Settings lists all three, and the tunnel chosen there
// is what the next Auto trace scans.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import path from 'node:path';
import { BUILD } from './browser.mjs';
import { newSession } from './webdriver.mjs';
import { programOnNetwork, until } from './netns-app.mjs';

const BINARY = path.join(BUILD, 'zemvo-automation');
const app = programOnNetwork('tn', { variant: 'tunnel' });

// One Auto trace, to its "Scanned …" toast (the toast is emptied first, so an
// earlier scan's message is not taken for this one's).
const trace = async (s) => {
  await s.exec('document.getElementById("toast").textContent = ""; document.getElementById("bScan").click()');
  return until(s, 'const t = document.getElementById("toast").textContent; return t.startsWith("Scanned ") && t', 'the scan');
};

test('Automatic scans the LAN past a tunnel; the tunnel chosen in Settings is scanned next', async (t) => {
  if (app.skip) return t.skip(app.skip);
  const s = await newSession(app.driver, BINARY);
  try {
    assert.equal(await trace(s), 'Scanned 192.0.2.0/24: 15 devices found');

    await s.exec('document.getElementById("bSet").click()');
    const options = await until(s, 'const o = [...document.querySelectorAll("#setNet option")].map((o) => [o.value, o.textContent]); return o.length > 1 && o', 'the adapters');
    assert.deepEqual(options, [
      ['', 'Automatic: eth0 192.0.2.23/24 (virtual)'],
      ['eth0', 'eth0 192.0.2.23/24 (virtual)'],
      ['side0', 'side0 198.51.100.1/24 (virtual)'],
      ['tun0', 'tun0 10.8.0.2/30 (VPN)'],
      ['docker0', 'docker0 172.17.0.1/16 (virtual)'],
    ]);
    await s.exec('const l = document.getElementById("setNet"); l.value = "tun0"; l.dispatchEvent(new Event("change")); document.getElementById("setClose").click()');
    assert.equal(await s.exec('return localStorage.getItem("zemvo-network")'), '{"adapter":"tun0"}');
    assert.equal(await trace(s), 'Scanned 10.8.0.0/30: 1 device found');
  } finally {
    await s.close();
  }
});
