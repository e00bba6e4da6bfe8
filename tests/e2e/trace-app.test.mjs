// Auto trace and Check all in the real program on the fake home network of
// tests/netns: the program runs inside the scanning host's namespace, driven
// through WebKitWebDriver started there too.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { mkdirSync, writeFileSync, readFileSync } from 'node:fs';
import path from 'node:path';
import { BUILD } from './browser.mjs';
import { newSession } from './webdriver.mjs';
import { programOnNetwork, SHOTS, shooter, until } from './netns-app.mjs';
import { clashesInPage } from './editor-kit.mjs';

const BINARY = path.join(BUILD, 'zemvo-automation');
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// The pictures go to the Documents folder of the program's home.
const app = programOnNetwork('tr', {
  prepare: (home, env) => {
    mkdirSync(path.join(home, 'Documents'));
    return env;
  },
});


const toastIs = (text) => `const t = document.getElementById('toast'); return t.textContent === ${JSON.stringify(text)} && t.textContent`;
// The map as the page stores it, once it differs from `before` (the text
// stored earlier): the page writes a moment after each change.
async function savedDoc(s, before) {
  for (let i = 0; i < 150; i++) {
    const text = await s.exec('return localStorage.getItem("zemvo")');
    if (text !== before) return JSON.parse(text);
    await sleep(200);
  }
  throw new Error('the page did not store the change');
}

// Kind, name, hardware address, link guess, note and how the line is drawn,
// for every address of the fake network (see tests/netns/layout.sh).
const EXPECTED = {
  '192.0.2.1': ['router', 'Router', '3c:52:82:00:00:01', '', '', null],
  '192.0.2.2': ['pi', 'pi', 'b8:27:eb:12:34:56', '', 'Vendor: Raspberry Pi', 'Wired'],
  // The printer, the Windows PC and the TV say what they are; the NAS's maker makes only NAS boxes.
  '192.0.2.5': ['printer', 'office-printer', '00:1b:a9:00:00:05', '', 'Vendor: Brother\nModel: Brother HL-L2350DW', 'Wireless'],
  '192.0.2.10': ['iot', 'plug', '24:0a:c4:00:11:22', 'wifi', 'Vendor: Espressif', 'Wireless'],
  '192.0.2.17': ['phone', 'Device .17', '02:5e:10:00:00:17', 'wifi', '', 'Wireless'],
  '192.0.2.23': ['pc', 'This PC', '', '', '', 'Wired'],
  '192.0.2.30': ['pc', 'DESKTOP-7QX2', '00:15:5d:00:00:30', '', 'Vendor: Microsoft', 'Wired'],
  '192.0.2.37': ['pi', 'Raspberry Pi', 'dc:a6:32:00:00:37', '', 'Vendor: Raspberry Pi', 'Wired'],
  '192.0.2.42': ['pi', 'Raspberry Pi', '2c:cf:67:00:00:42', '', 'Vendor: Raspberry Pi', 'Wired'],
  '192.0.2.77': ['other', 'Brother', '00:1b:a9:00:00:77', '', 'Vendor: Brother', 'Wireless'],
  '192.0.2.64': ['iot', 'Espressif', 'a4:cf:12:00:00:64', 'wifi', 'Vendor: Espressif', 'Wireless'],
  '192.0.2.100': ['phone', 'phone', 'da:a1:19:00:11:22', 'wifi', '', 'Wireless'],
  '192.0.2.150': ['tv', 'Living Room TV', '00:09:df:00:01:50', '', 'Vendor: Vestel\nModel: Smart TV 43FA7000', 'Wireless'],
  '192.0.2.200': ['nas', 'nas', '00:11:32:00:02:00', '', 'Vendor: Synology', 'Wired'],
  '192.0.2.254': ['other', 'Hewlett Packard', '3c:52:82:00:00:fe', '', 'Vendor: Hewlett Packard', 'Wireless'],
};

test('Auto trace fills the map from the network, and Check all finds the host that went silent', async (t) => {
  if (app.skip) return t.skip(app.skip);
  const s = await newSession(app.driver, BINARY);
  try {
    assert.equal(await s.exec('return localStorage.getItem("zemvo")'), null, 'fresh storage');
    assert.equal(await s.exec('return document.querySelector("#nodes .node .ip").textContent'), '192.168.1.1');

    const face = await s.exec('const b = document.getElementById("bScan"); b.click(); return [b.disabled, b.textContent]');
    assert.deepEqual(face, [true, ' Scanning…']);
    const found = await until(s, 'const t = document.getElementById("toast").textContent; return t.startsWith("Scanned ") && t', 'the scan');
    assert.equal(found, 'Scanned 192.0.2.0/24: 15 devices found');
    assert.deepEqual(await s.exec('const b = document.getElementById("bScan"); return [b.disabled, b.textContent]'), [false, ' Auto trace']);

    const doc = await savedDoc(s, null);
    const kinds = await s.exec(
      'return Object.fromEntries([...document.querySelectorAll("#links g.cpill")].map((g) => [g.dataset.id, /: (Wired|Wireless) \\(/.exec(g.querySelector("title").textContent)[1]]))',
    );
    const got = Object.fromEntries(doc.nodes.map((n) => [n.ip, [n.type, n.name, n.mac, n.det, n.notes, kinds[n.id] ?? null]]));
    assert.deepEqual(got, EXPECTED);
    assert.ok(doc.nodes.every((n) => n.on === true && n.parent === null));
    // The map was the fresh start's, so the whole of it is arranged: every
    // device beneath the router, no card on another, no line through a card.
    assert.deepEqual(await s.exec(`return (${clashesInPage})()`), { overlaps: [], through: [], above: [] });
    assert.ok(doc.nodes.slice(1).every((n) => n.y > doc.nodes[0].y), 'beneath the router');
    const zoom = await s.exec('return parseInt(document.getElementById("zPct").textContent, 10)');
    // A home of about fifteen devices fits 1600×1000 at 50% or more; this
    // window is 1280×800, where the same map fits at 40% or more.
    assert.ok(zoom >= 40, `in view at ${zoom}%`);
    const marked = await s.exec('return document.querySelectorAll("#nodes .node.fresh").length');
    assert.equal(marked, doc.nodes.length - 1, 'every device the scan added (all but the router it moved) is marked new');
    assert.ok(doc.nodes.every((n) => typeof n.firstSeen === 'string' && n.lastSeen === n.firstSeen));
    const inView = await s.exec(`const w = document.getElementById('wrap'); const r = w.getBoundingClientRect();
      return [...document.querySelectorAll('#nodes .node')].every((el) => { const c = el.getBoundingClientRect();
        return c.left >= r.left - 0.5 && c.top >= r.top - 0.5 && c.right <= r.left + w.clientWidth + 0.5 && c.bottom <= r.top + w.clientHeight + 0.5; })`);
    assert.equal(inView, true, 'every device found is in view');

    const shoot = shooter(s, t, { settle: true });
    for (const theme of ['dark', 'light', 'neon']) {
      await s.exec('document.documentElement.setAttribute("data-theme", arguments[0])', [theme]);
      await shoot(`trace-${theme}`);
    }
    await s.exec('document.documentElement.setAttribute("data-theme", "dark")');

    // The map as pictures, written beside the map file by the native side.
    for (const format of ['svg', 'png']) {
      const file = path.join(app.home, 'Documents', `home-network.${format}`);
      await s.exec(`document.getElementById('bImage').click(); document.getElementById('img${format === 'svg' ? 'Svg' : 'Png'}').click()`);
      await until(s, toastIs('Saved to ' + file), `the ${format} picture`, 30000);
      const bytes = readFileSync(file);
      if (format === 'svg') {
        const svg = bytes.toString('utf8');
        assert.ok(svg.startsWith('<svg xmlns="http://www.w3.org/2000/svg"') && svg.includes('>192.0.2.150</text>'));
      } else {
        assert.equal(bytes.subarray(1, 4).toString(), 'PNG');
        t.diagnostic(`picture: ${file}, ${bytes.readUInt32BE(16)} × ${bytes.readUInt32BE(20)}`);
        writeFileSync(path.join(SHOTS, 'trace-picture.png'), bytes);
      }
    }

    // The Raspberry Pi at .2 leaves the network, and the scanning computer
    // forgets its row. The devices that only drop (.37), answer late (.42)
    // or refuse (.77) echo requests are still there, and stay green.
    for (const args of [
      ['netns', 'exec', app.ns('pi'), 'ip', 'link', 'set', 'eth0', 'down'],
      ['netns', 'exec', app.ns('host'), 'ip', 'neigh', 'flush', 'to', '192.0.2.2'],
    ]) {
      const r = spawnSync('ip', args, { encoding: 'utf8' });
      assert.equal(r.status, 0, r.stderr);
    }
    await s.exec('document.getElementById("bCheck").click()');
    await until(s, toastIs('Check complete (devices that block ping show red)'), 'Check all', 30000);
    const checked = await savedDoc(s, JSON.stringify(doc));
    const red = checked.nodes.filter((n) => !n.on).map((n) => n.ip);
    assert.deepEqual(red, ['192.0.2.2']);
    assert.equal(checked.nodes.length, 15);
    const badges = await s.exec('return [...document.querySelectorAll("#nodes .node .badge")].filter((b) => b.classList.contains("off")).length');
    assert.equal(badges, 1);
    await shoot('trace-checked-dark');

    await s.exec('document.getElementById("bUndo").click()');
    assert.deepEqual(await savedDoc(s, JSON.stringify(checked)), doc, 'one Undo brings back every status');
  } finally {
    await s.close();
  }
});
