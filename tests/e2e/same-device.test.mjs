// "Same device as…" in Chromium: the guess a scan left is one click, any
// other card is a choice and a click, and either is one Undo step that brings
// both cards back as they were. The list of devices says which addresses
// are private.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { mkdirSync } from 'node:fs';
import path from 'node:path';
import { launch, BUILD } from './browser.mjs';
import { open, rec, openDevice, saved } from './device-kit.mjs';

const SHOTS = process.env.ZEMVO_SHOTS ?? path.join(BUILD, 'screenshots');
let browser;
before(async () => {
  browser = await launch();
});
after(async () => {
  await browser?.close();
});

const OLD = 'da:a1:19:00:11:22';
const NEW = '5e:7f:00:aa:bb:cc';
const MAP = () => [
  rec('r', 'router', 700, 60, { name: 'Router', ip: '192.168.1.1', mac: '3c:52:82:00:00:01', on: true }),
  rec('anna', 'phone', 300, 300, {
    name: 'Anna phone', mac: OLD, user: 'anna', pass: 'pw-anna', notes: 'Bought in May', lastSeen: '2026-12-30T18:00:00.000Z', reported: 'annas-phone.lan',
  }),
  rec('new1', 'phone', 900, 400, {
    name: 'annas-phone', ip: '192.168.1.57', mac: NEW, on: true, notes: 'May be Anna phone with a new private address', maybe: 'anna',
    lastSeen: '2027-01-04T09:05:00.000Z', reported: 'annas-phone.lan',
  }),
  rec('watch', 'iot', 900, 550, { name: 'Watch', parent: 'new1' }),
  rec('nas', 'nas', 500, 500, { name: 'NAS', ip: '192.168.1.200', mac: '00:11:32:00:02:00', on: true }),
];

const ids = async (page) => (await saved(page)).nodes.map((n) => n.id);

test('the guess joins with one click; one Undo brings both cards back', async () => {
  const { context, page, errors } = await open(browser, { map: MAP() });
  await openDevice(page, 'new1');
  const face = await page.evaluate(() => ({
    note: [document.getElementById('macNote').textContent, document.getElementById('macNote').hidden],
    guess: document.getElementById('dSameGuess')?.textContent,
    choices: [...document.querySelectorAll('#fSame option')].map((o) => o.textContent),
    join: document.getElementById('dSame').disabled,
  }));
  assert.deepEqual(face, {
    note: ['Private address', false],
    guess: 'Same device as Anna phone',
    choices: ['Choose another card', 'Anna phone', 'NAS (192.168.1.200)', 'Router (192.168.1.1)', 'Watch'],
    join: true,
  });
  mkdirSync(SHOTS, { recursive: true });
  await page.locator('#mDev .modal').screenshot({ path: path.join(SHOTS, 'same-device-dialog.png') });
  const before = await saved(page);
  await page.locator('#dSameGuess').click();
  assert.equal(await page.$eval('#mDev', (m) => m.hidden), true, 'the dialog closes');
  const doc = await saved(page);
  assert.deepEqual(doc.nodes.map((n) => n.id), ['r', 'anna', 'watch', 'nas']);
  const anna = doc.nodes.find((n) => n.id === 'anna');
  assert.deepEqual(
    [anna.name, anna.user, anna.pass, anna.x, anna.y, anna.ip, anna.mac, anna.on, anna.macs, anna.notes.split('\n')[0]],
    ['Anna phone', 'anna', 'pw-anna', 300, 300, '192.168.1.57', NEW, true, [OLD, NEW], 'Bought in May'],
  );
  assert.match(anna.notes, /^Bought in May\nJoined with annas-phone on \d{1,2} [A-Z][a-z]{2} \d{4}$/);
  assert.equal(doc.nodes.find((n) => n.id === 'watch').parent, 'anna');
  assert.equal(await page.locator('#nodes .node').count(), 4);
  assert.ok((await page.evaluate(() => window.__toasts)).includes('annas-phone joined with Anna phone'));

  await page.keyboard.press('Control+z');
  assert.deepEqual(await saved(page), before, 'one Undo takes the join back');
  assert.equal(await page.locator('#nodes .node').count(), 5);
  assert.deepEqual(errors, []);
  await context.close();
});

test('any other card can be chosen; the list says which hardware addresses are private', async () => {
  const { context, page, errors } = await open(browser, { map: MAP() });
  await openDevice(page, 'nas');
  assert.equal(await page.$eval('#macNote', (n) => n.hidden), true, 'a maker\'s hardware address is not private');
  assert.equal(await page.locator('#dSameGuess').count(), 0, 'no guess on this card');
  await page.locator('#fSame').selectOption('anna');
  await page.locator('#dSame').click();
  assert.deepEqual(await ids(page), ['r', 'anna', 'new1', 'watch']);
  const anna = (await saved(page)).nodes.find((n) => n.id === 'anna');
  // The NAS was never seen by a scan, the phone was: the phone's address and hardware address are the newer.
  assert.deepEqual([anna.name, anna.ip, anna.mac, anna.macs], ['Anna phone', '', OLD, [OLD, '00:11:32:00:02:00']]);
  await page.keyboard.press('Control+z');
  assert.deepEqual(await ids(page), ['r', 'anna', 'new1', 'watch', 'nas']);

  await page.locator('#bList').click();
  const makers = await page.evaluate(() =>
    [...document.querySelectorAll("#mList tbody tr")].map((r) => [r.cells[0].textContent, r.cells[3].textContent]),
  );
  assert.deepEqual(makers.filter(([, m]) => m === 'Private address').map(([n]) => n).sort(), ['Anna phone', 'annas-phone']);
  assert.deepEqual(errors, []);
  await context.close();
});
