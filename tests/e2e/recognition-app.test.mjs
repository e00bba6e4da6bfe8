// Auto trace in the real program on the fake home network with the three
// devices that tell what they are only as real ones do: a speaker by its UPnP
// answer (its name starts with its address), a camera and an access point by
// their own web pages.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import path from 'node:path';
import { BUILD } from './browser.mjs';
import { newSession } from './webdriver.mjs';
import { programOnNetwork, shooter, until, STORED_NOW } from './netns-app.mjs';

const BINARY = path.join(BUILD, 'zemvo-automation');

const app = programOnNetwork('rc', { more: true });

test('the speaker, the camera and the access point are drawn as what they are, the speaker under its whole name', async (t) => {
  if (app.skip) return t.skip(app.skip);
  const s = await newSession(app.driver, BINARY);
  try {
    await s.exec('document.getElementById("bScan").click()');
    const found = await until(s, 'const t = document.getElementById("toast").textContent; return t.startsWith("Scanned ") && t', 'the scan');
    assert.equal(found, 'Scanned 192.0.2.0/24: 18 devices found');
    const doc = JSON.parse(await s.exec(STORED_NOW));
    const at = (ip) => {
      const n = doc.nodes.find((d) => d.ip === ip);
      return n && [n.type, n.name, n.notes];
    };
    assert.deepEqual(at('192.0.2.160'), ['speaker', '192.0.2.160 - Sonos One', 'Vendor: Sonos\nModel: Sonos One']);
    assert.deepEqual(at('192.0.2.170'), ['camera', 'Realtek Semiconductor', 'Vendor: Realtek Semiconductor']);
    assert.deepEqual(at('192.0.2.250'), ['ap', 'TP-Link', 'Vendor: TP-Link\nModel: EAP225']);
    // Nothing else changed its word: the first network's devices keep theirs.
    assert.deepEqual(at('192.0.2.150').slice(0, 2), ['tv', 'Living Room TV']);
    assert.equal(doc.nodes.find((d) => d.ip === '192.0.2.254').type, 'other');

    await shooter(s, t, { settle: true })('trace-recognised');
  } finally {
    await s.close();
  }
});
