// A moved device and a replaced one in the real program, on the fake home
// network of tests/netns: the NAS is given another address and the phone's
// address goes to a device with another hardware address, between two Auto
// traces.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import path from 'node:path';
import { BUILD } from './browser.mjs';
import { newSession } from './webdriver.mjs';
import { programOnNetwork, shooter, until, STORED_NOW } from './netns-app.mjs';
import { dayText } from '../../src/js/network/day.js';

const BINARY = path.join(BUILD, 'zemvo-automation');
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

const app = programOnNetwork('id');


// Auto trace pressed, and the map as the page stores it once it has changed.
async function trace(s) {
  const before = await s.exec(STORED_NOW);
  await s.exec('document.getElementById("toast").textContent = ""; document.getElementById("bScan").click()');
  await until(s, 'const t = document.getElementById("toast").textContent; return t.startsWith("Scanned ") && t', 'the scan');
  for (let i = 0; i < 150; i++) {
    const text = await s.exec(STORED_NOW);
    if (text !== before) return JSON.parse(text);
    await sleep(200);
  }
  throw new Error('the page did not store the merge');
}

// Types into the device dialog of the card at `ip`, as the user would.
async function fillIn(s, ip, values) {
  await s.exec(
    `const card = [...document.querySelectorAll('#nodes .node')].find((el) => el.querySelector('.ip').textContent === arguments[0]);
     card.querySelector('.ico').dispatchEvent(new MouseEvent('dblclick', { bubbles: true }));`,
    [ip],
  );
  await until(s, 'return !document.getElementById("mDev").hidden', 'the dialog');
  await s.exec(
    `for (const [k, v] of Object.entries(arguments[0])) {
       const f = document.getElementById('f-' + k);
       f.value = v;
       f.dispatchEvent(new Event('input', { bubbles: true }));
     }
     document.getElementById('dDone').click();`,
    [values],
  );
  await until(s, 'return document.getElementById("mDev").hidden', 'the dialog to close');
}

const inNs = (role, ...args) => {
  const r = spawnSync('ip', ['netns', 'exec', app.ns(role), ...args], { encoding: 'utf8' });
  assert.equal(r.status, 0, `${args.join(' ')}: ${r.stderr}`);
};

test('the real program follows a moved device by its hardware address and keeps a stranger off a known card', async (t) => {
  if (app.skip) return t.skip(app.skip);
  const s = await newSession(app.driver, BINARY);
  try {
    const first = await trace(s);
    assert.equal(first.nodes.length, 15);
    await fillIn(s, '192.0.2.200', { name: 'Attic NAS', pass: 'secret', notes: 'RAID 1' });
    await fillIn(s, '192.0.2.100', { name: "Anna's phone", user: 'anna' });
    const nas = first.nodes.find((n) => n.ip === '192.0.2.200').id;
    const phone = first.nodes.find((n) => n.ip === '192.0.2.100').id;

    // The router gives the NAS another address, and a device with another
    // hardware address now has the phone's. Both happened long before the
    // next scan: the scanning host has forgotten the old neighbour entries,
    // which the first scan left REACHABLE for half a minute or so.
    inNs('nas', 'ip', 'addr', 'flush', 'dev', 'eth0');
    inNs('nas', 'ip', 'addr', 'add', '192.0.2.201/24', 'dev', 'eth0');
    inNs('phone', 'ip', 'link', 'set', 'dev', 'eth0', 'address', '02:aa:bb:cc:dd:01');
    inNs('host', 'ip', 'neigh', 'flush', 'to', '192.0.2.100');
    inNs('host', 'ip', 'neigh', 'flush', 'to', '192.0.2.200');

    const doc = await trace(s);
    const today = dayText(new Date(await s.exec('return Date.now()')));
    const byId = Object.fromEntries(doc.nodes.map((n) => [n.id, n]));
    const pick = (n) => [n.name, n.ip, n.mac, n.on, n.user, n.pass, n.notes];
    assert.deepEqual(pick(byId[nas]), [
      'Attic NAS', '192.0.2.201', '00:11:32:00:02:00', true, '', 'secret',
      `RAID 1\nAddress changed from 192.0.2.200 on ${today}`,
    ]);
    assert.deepEqual(pick(byId[phone]), [
      "Anna's phone", '', 'da:a1:19:00:11:22', false, 'anna', '', `Address 192.0.2.100 went to another device on ${today}`,
    ]);
    // The newcomer has a private hardware address and the name the phone
    // reported: a card of its own, marked as maybe the phone, and nothing merged.
    const stranger = doc.nodes.find((n) => n.ip === '192.0.2.100');
    assert.deepEqual(pick(stranger), ['phone', '192.0.2.100', '02:aa:bb:cc:dd:01', true, '', '', "May be Anna's phone with a new private address"]);
    assert.equal(stranger.maybe, phone);
    assert.equal(doc.nodes.length, 16, 'one card more: the stranger; none for the address the NAS left');
    assert.equal(doc.nodes.filter((n) => n.ip === '192.0.2.200').length, 0);
    const fresh = await s.exec('return [...document.querySelectorAll("#nodes .node.fresh")].map((el) => el.dataset.id)');
    assert.deepEqual(fresh, [stranger.id]);

    await shooter(s, t, { settle: true })('identity-moved');
  } finally {
    await s.close();
  }
});
