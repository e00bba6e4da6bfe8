// Watching the network in Chromium with a stand-in bridge: the setting, the
// rounds on the page's clock, the toast and notifications, and the device
// dialog's offline notice and presence time.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { launch } from './browser.mjs';
import { open, rec, calls, setAnswer, toasts, saved, openDevice } from './device-kit.mjs';

let browser;
before(async () => {
  browser = await launch();
});
after(async () => {
  await browser?.close();
});

const MIN = 60_000;
const host = (ip, mac, extra = {}) => ({ ip, mac, vendor: '', hostname: '', online: true, ...extra });
const map = [
  rec('r', 'router', 1100, 80, { name: 'Router', ip: '192.168.1.1', mac: 'aa:00:00:00:00:01', on: true }),
  rec('pc', 'pc', 1100, 300, { name: 'desk', ip: '192.168.1.20', mac: 'aa:00:00:00:00:20', on: true }),
];
const known = [host('192.168.1.1', 'aa:00:00:00:00:01'), host('192.168.1.20', 'aa:00:00:00:00:20')];
const scan = (hosts) => ({ ok: { local_ip: '192.168.1.50', subnet: '192.168.1.0/24', gateway: '192.168.1.1', hosts } });

test('off by default: no rounds, and Settings shows it off at 15 minutes', async () => {
  const { context, page } = await open(browser, { map, answers: { scan_network: scan(known), notify: { ok: true } } });
  await page.clock.runFor(61 * MIN);
  assert.deepEqual(await calls(page, 'scan_network'), []);
  await page.click('#bSet');
  assert.deepEqual(await page.evaluate(() => [document.getElementById('setWatch').checked, document.getElementById('setWatchMin').value]), [false, '15']);
  // Turned on with a choice of length, it is stored and the rounds begin.
  await page.selectOption('#setWatchMin', '5');
  await page.check('#setWatch');
  assert.equal(await page.evaluate(() => localStorage.getItem('zemvo-watch')), '{"on":true,"minutes":5}');
  await page.clock.runFor(5 * MIN + 100);
  assert.equal((await calls(page, 'scan_network')).length, 1);
  await context.close();
});

test('rounds: one toast and one notification for a new device, nothing for known ones, the offline notice once gone for 10 minutes', async () => {
  const { context, page } = await open(browser, {
    map,
    entries: { 'zemvo-watch': '{"on":true,"minutes":5}' },
    answers: { scan_network: scan(known), notify: { ok: true } },
  });
  await page.clock.runFor(5 * MIN + 100);
  assert.equal((await calls(page, 'scan_network')).length, 1);
  assert.deepEqual(await toasts(page), [], 'a round that changed nothing says nothing');

  await setAnswer(page, 'scan_network', scan([...known, host('192.168.1.44', 'aa:00:00:00:00:44', { hostname: 'cam.lan', vendor: 'Espressif' })]));
  await page.clock.runFor(5 * MIN);
  assert.deepEqual(await toasts(page), ['1 new device']);
  assert.deepEqual(await calls(page, 'notify'), [{ title: 'New device on your network', body: 'cam (Espressif) at 192.168.1.44' }]);
  const doc = await saved(page);
  const cam = doc.nodes.find((n) => n.ip === '192.168.1.44');
  assert.ok(await page.$eval(`#nodes .node[data-id="${cam.id}"]`, (el) => el.classList.contains('fresh')));

  // The desk asks to be told; it goes, stays away a second round, and comes back.
  await openDevice(page, 'pc');
  assert.equal(await page.textContent('label:has(#fWatch)'), 'Tell me when it goes offline');
  await page.check('#fWatch');
  await page.click('#dDone');
  assert.equal((await saved(page)).nodes.find((n) => n.id === 'pc').watchOff, true);
  const withoutDesk = scan([known[0], host('192.168.1.44', 'aa:00:00:00:00:44')]);
  await setAnswer(page, 'scan_network', withoutDesk);
  await page.clock.runFor(5 * MIN);
  assert.equal((await toasts(page)).at(-1), '1 gone');
  assert.equal((await calls(page, 'notify')).length, 1);
  await page.clock.runFor(5 * MIN);
  assert.deepEqual((await calls(page, 'notify')).at(-1), { title: 'desk went offline', body: 'No answer at 192.168.1.20 for 10 minutes' });
  await page.clock.runFor(5 * MIN);
  assert.equal((await calls(page, 'notify')).length, 2, 'told once per absence');

  await openDevice(page, 'pc');
  assert.match(await page.textContent('#devSeen'), /Offline since /);
  await page.click('#dDone');
  await context.close();
});

test('a device the user deleted stays off the map through rounds; a failed notify falls back to the toast', async () => {
  const cam = host('192.168.1.44', 'aa:00:00:00:00:44', { hostname: 'cam.lan' });
  const { context, page } = await open(browser, {
    map,
    entries: { 'zemvo-watch': '{"on":true,"minutes":5}' },
    answers: { scan_network: scan(known), notify: { err: "Couldn't show a desktop notification: no service" } },
  });
  await openDevice(page, 'pc');
  await page.click('#dDel');
  await page.clock.runFor(5 * MIN + 100);
  const doc = await saved(page);
  assert.deepEqual(doc.deleted, ['aa:00:00:00:00:20']);
  assert.equal(doc.nodes.some((n) => n.id === 'pc' || n.ip === '192.168.1.20'), false);
  await setAnswer(page, 'scan_network', scan([...known, cam]));
  await page.clock.runFor(5 * MIN);
  assert.equal((await saved(page)).nodes.filter((n) => n.ip === '192.168.1.20').length, 0);
  assert.equal((await toasts(page)).at(-1), 'New device on your network: cam at 192.168.1.44');
  await context.close();
});

test('a round while the device dialog is open: the fields show what the round wrote, and typing on keeps it', async () => {
  const { context, page } = await open(browser, {
    map,
    entries: { 'zemvo-watch': '{"on":true,"minutes":5}' },
    answers: { scan_network: scan(known), notify: { ok: true } },
  });
  await openDevice(page, 'pc', 'notes');
  await page.focus('#f-notes');
  await page.keyboard.type('my words');
  // Another device now answers at the desk's address: the desk gives it up.
  await setAnswer(page, 'scan_network', scan([known[0], host('192.168.1.20', 'aa:00:00:00:00:77')]));
  await page.clock.runFor(5 * MIN + 100);
  assert.deepEqual(await toasts(page), ['1 new device, 1 gone, 1 gave up its address']);
  assert.equal(await page.inputValue('#f-ip'), '', 'the address field follows the record');
  await page.keyboard.type(' too');
  await page.click('#dDone');
  const desk = (await saved(page)).nodes.find((n) => n.id === 'pc');
  assert.equal(desk.ip, '');
  assert.match(desk.notes, /^my words too\nAddress 192\.168\.1\.20 went to another device on \d+ \w{3} \d{4}$/);
  assert.equal(desk.on, false);
  await context.close();
});
