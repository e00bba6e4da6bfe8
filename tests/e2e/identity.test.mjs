// A device the router moved and a device whose address went to a stranger,
// through the page in Chromium: by Auto trace with a stand-in bridge, and by
// a pasted neighbour table in the browser version.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { launch } from './browser.mjs';
import { open, rec, cards } from './editor-kit.mjs';
import { dayText } from '../../src/js/network/day.js';

let browser;
before(async () => {
  browser = await launch();
});
after(async () => {
  await browser?.close();
});

const NAS = 'a4:cf:12:0b:3c:5d';
const TV = '3c:52:82:00:00:30';
const GUEST = '02:11:22:33:44:55';
const MAP = [
  rec('n1r', 'router', 600, 60, { name: 'Router', ip: '192.168.1.1', mac: '3c:52:82:00:00:01', on: true }),
  rec('n2n', 'nas', 300, 300, { name: 'Attic NAS', ip: '192.168.1.20', mac: NAS, pass: 'secret', notes: 'RAID 1', on: true }),
  rec('n3t', 'tv', 800, 300, { name: 'Lounge TV', ip: '192.168.1.30', mac: TV, user: 'me', on: true }),
];
const hostEntry = (ip, mac, extra = {}) => ({
  ip, mac, vendor: '', hostname: '', private_mac: false, link: '', is_self: false, online: true, ...extra,
});
const SCAN = {
  local_ip: '192.168.1.5',
  subnet: '192.168.1.0/24',
  gateway: '192.168.1.1',
  hosts: [
    hostEntry('192.168.1.1', '3c:52:82:00:00:01'),
    hostEntry('192.168.1.30', GUEST, { hostname: 'guest-laptop.lan', private_mac: true, link: 'wifi' }),
    hostEntry('192.168.1.33', NAS),
    hostEntry('192.168.1.5', '', { is_self: true, hostname: 'me.lan' }),
  ],
};
const PASTED =
  'Interface: 192.168.1.5 --- 0x7\n  Internet Address      Physical Address      Type\n' +
  '  192.168.1.1           3c-52-82-00-00-01     dynamic\n' +
  '  192.168.1.30          02-11-22-33-44-55     dynamic\n' +
  '  192.168.1.33          a4-cf-12-0b-3c-5d     dynamic\n';

// The dialog's fields of one card, then the dialog closed again.
async function fields(page, id) {
  await page.locator(`#nodes .node[data-id="${id}"] .ico`).dblclick();
  await page.locator('#f-notes').waitFor();
  const v = await page.evaluate(() =>
    Object.fromEntries(['name', 'ip', 'mac', 'user', 'pass', 'notes'].map((k) => [k, document.getElementById('f-' + k).value])),
  );
  await page.keyboard.press('Escape');
  await page.locator('#mDev').waitFor({ state: 'hidden' });
  return v;
}

async function checkMerged(page, errors) {
  const today = dayText(new Date(await page.evaluate(() => Date.now())));
  const all = await cards(page);
  const byName = Object.fromEntries(all.map((c) => [c.name, c]));
  assert.deepEqual([byName['Attic NAS'].ip, byName['Attic NAS'].on], ['192.168.1.33', true], 'the moved device keeps its card');
  assert.deepEqual([byName['Lounge TV'].ip, byName['Lounge TV'].on], ['', false], 'the replaced card gives its address up');
  const stranger = all.find((c) => c.ip === '192.168.1.30');
  assert.ok(stranger && stranger.name !== 'Lounge TV' && stranger.on, 'the stranger has a card of its own');
  assert.equal(await page.$eval(`#nodes .node[data-id="${stranger.id}"]`, (el) => el.classList.contains('fresh')), true);
  assert.equal(await page.$eval('#nodes .node[data-id="n2n"]', (el) => el.classList.contains('fresh')), false);

  assert.deepEqual(await fields(page, 'n2n'), {
    name: 'Attic NAS', ip: '192.168.1.33', mac: NAS, user: '', pass: 'secret',
    notes: `RAID 1\nAddress changed from 192.168.1.20 on ${today}`,
  });
  assert.deepEqual(await fields(page, 'n3t'), {
    name: 'Lounge TV', ip: '', mac: TV, user: 'me', pass: '',
    notes: `Address 192.168.1.30 went to another device on ${today}`,
  });
  const s = await fields(page, stranger.id);
  assert.deepEqual([s.ip, s.mac, s.user, s.pass, s.notes], ['192.168.1.30', GUEST, '', '', '']);
  assert.deepEqual(errors, []);
}

// The map as the page holds it, without the NEW marks' own key.
const stored = (page) => page.evaluate(() => JSON.parse(localStorage.getItem('zemvo')).nodes);

test('Auto trace: a moved device keeps its card and gets a dated note; a stranger at a known address gets a card of its own; one Undo', async () => {
  const { context, page, errors } = await open(browser, { map: MAP, bridge: { scan_network: { ok: SCAN } } });
  const before = await stored(page);
  await page.click('#bScan');
  await page.waitForFunction(() => document.getElementById('toast').textContent.startsWith('Scanned '));
  await checkMerged(page, errors);
  await page.click('#bUndo');
  await page.waitForTimeout(260);
  assert.deepEqual(await stored(page), before, 'one Undo takes the whole merge back');
  await context.close();
});

test('the browser version: a pasted neighbour table follows the same rules', async () => {
  const { context, page, errors } = await open(browser, { map: MAP });
  await page.click('#bScan');
  await page.fill('#scanTxt', PASTED);
  await page.click('#scanGo');
  await checkMerged(page, errors);
  await context.close();
});
