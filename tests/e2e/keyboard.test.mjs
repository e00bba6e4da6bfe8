// The everyday path with the keyboard alone, in the installed program with a
// stand-in bridge: devices added from the palette, linked, one opened and
// given its address, Auto trace, Check all and Undo. Then the card keys that
// path does not need: moving, unlinking, deleting, Escape.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { launch } from './browser.mjs';
import { open, saved, rec } from './editor-kit.mjs';
import { tabTo, spoken } from './access-kit.mjs';
import { bigMap } from '../../bench/big-map.mjs';

let browser;
before(async () => {
  browser = await launch();
});
after(async () => {
  await browser?.close();
});

const host = (ip, extra = {}) => ({
  ip, mac: '', vendor: '', hostname: '', private_mac: false, link: '', is_self: false, online: true, ...extra,
});

const SCAN = {
  local_ip: '10.77.0.20',
  subnet: '10.77.0.0/24',
  gateway: '10.77.0.1',
  hosts: [
    host('10.77.0.1', { mac: '3c:52:82:00:00:01', hostname: 'router.lan' }),
    host('10.77.0.20', { hostname: 'desk.lan', is_self: true }),
    host('10.77.0.31', { mac: '02:5e:10:00:00:31', private_mac: true, link: 'wifi' }),
  ],
};

const focusedId = (page) => page.evaluate(() => document.activeElement?.dataset?.id ?? null);
const focusedKind = (page) => page.evaluate(() => document.activeElement?.dataset?.t ?? null);

// Back to the palette's one Tab stop, then along it with the arrow keys to `kind`.
async function toKind(page, kind) {
  await tabTo(page, '#palette .pal', { back: true });
  await page.keyboard.press('Home');
  for (let i = 0; i < 20 && (await focusedKind(page)) !== kind; i++) await page.keyboard.press('ArrowDown');
  assert.equal(await focusedKind(page), kind);
}
const waitToast = (page, text) =>
  page.waitForFunction((t) => document.getElementById('toast').textContent.startsWith(t), text);

test('the everyday path with the keyboard alone', async () => {
  const { context, page, errors } = await open(browser, {
    bridge: {
      scan_network: { ok: SCAN },
      ping_hosts: { ok: [['10.77.0.20', true], ['10.77.0.1', true], ['10.77.0.31', false]] },
      check_update: { ok: {} },
      send_ping: { ok: false },
    },
  });
  // The toast and the spoken messages are live regions.
  assert.deepEqual(
    await page.evaluate(() => ['toast', 'say'].map((id) => document.getElementById(id).getAttribute('aria-live'))),
    ['polite', 'polite'],
  );
  // One Tab stop reaches the map: the default router's card, named.
  await tabTo(page, '#nodes .node');
  assert.equal((await spoken(page)).name, 'Router, 192.168.1.1, online');
  // Out of the way with Delete, to start from nothing.
  await page.keyboard.press('Delete');
  assert.equal(await page.locator('#nodes .node').count(), 0);

  // Router, switch and PC from the palette: each lands on the map with the focus.
  const added = {};
  for (const kind of ['router', 'switch', 'pc']) {
    await toKind(page, kind);
    await page.keyboard.press('Enter');
    added[kind] = await focusedId(page);
    assert.ok(added[kind], `${kind}: the new card has the focus`);
  }
  assert.equal(await page.locator('#nodes .node').count(), 3);
  assert.equal((await spoken(page)).name, 'PC, no address, offline');

  // The PC through the switch: L, the arrow to the switch, Enter.
  await page.keyboard.press('l');
  await page.keyboard.press('ArrowLeft');
  assert.equal(await focusedId(page), added.switch);
  await page.keyboard.press('Enter');
  assert.equal(await focusedId(page), added.pc, 'the focus goes back to the linked card');
  assert.equal((await spoken(page)).desc, 'connected to Switch by cable');
  // The switch by cable to the router the same way.
  await page.keyboard.press('ArrowLeft');
  await page.keyboard.press('l');
  await page.keyboard.press('ArrowLeft');
  await page.keyboard.press('Enter');
  assert.equal((await spoken(page)).desc, 'connected to Router by cable; PC connects through it');
  let doc = await saved(page);
  assert.deepEqual(doc.nodes.map((n) => [n.type, n.parent, n.conn]), [
    ['router', null, 'auto'],
    ['switch', null, 'wired'],
    ['pc', added.switch, 'auto'],
  ]);

  // The PC's dialog, its address typed, Escape: back on the PC's card.
  await page.keyboard.press('ArrowRight');
  await page.keyboard.press('Enter');
  await page.waitForSelector('#mDev:not([hidden])');
  assert.equal(await page.textContent('#devBox h2'), 'PC');
  await tabTo(page, '#f-ip', { back: true });
  await page.keyboard.type('10.77.0.20');
  await page.keyboard.press('Escape');
  await page.waitForSelector('#mDev[hidden]', { state: 'attached' });
  assert.equal(await focusedId(page), added.pc);
  await page.waitForFunction(() => document.activeElement.getAttribute('aria-label') === 'PC, 10.77.0.20, online');

  // Auto trace, from the header: its progress and its result are spoken by the toast.
  await tabTo(page, '#bScan', { back: true });
  await page.keyboard.press('Enter');
  await waitToast(page, 'Scanned 10.77.0.0/24: 3 devices found');
  assert.equal(await page.getAttribute('#toast', 'role'), 'status');
  await page.waitForFunction(() => document.activeElement?.id === 'bScan');
  doc = await saved(page);
  assert.deepEqual(doc.nodes.map((n) => [n.type, n.ip]), [
    ['router', '10.77.0.1'],
    ['switch', ''],
    ['pc', '10.77.0.20'],
    ['phone', '10.77.0.31'],
  ]);

  // Check all, then Undo takes the check back.
  await tabTo(page, '#bCheck');
  await page.keyboard.press('Enter');
  await waitToast(page, 'Check complete');
  doc = await saved(page);
  // The switch has no address, so it is not checked and stays as it was.
  assert.deepEqual(doc.nodes.map((n) => n.on), [true, false, true, false]);
  await page.keyboard.press('Control+z');
  doc = await saved(page);
  assert.deepEqual(doc.nodes.map((n) => n.on), [true, false, true, true], 'the phone is back as the scan left it');
  assert.deepEqual(errors, []);
  await context.close();
});

test('the everyday path with the keyboard alone, on a map of 1,022 devices at fit zoom', async () => {
  const { context, page, errors } = await open(browser, {
    map: bigMap(1022).nodes,
    bridge: {
      scan_network: { ok: SCAN },
      ping_hosts: { ok: [['192.168.0.1', true], ['10.77.0.20', true]] },
      check_update: { ok: {} },
      send_ping: { ok: false },
    },
  });
  // Too many to show at 100%: the page fits them, in the far form.
  const view = () =>
    page.evaluate(() => ({ zoom: document.getElementById('zPct').textContent, far: document.getElementById('canvas').classList.contains('far') }));
  const fit = await view();
  await page.keyboard.press('f');
  assert.deepEqual(await view(), fit, 'already at fit');
  assert.deepEqual(fit, { zoom: '20%', far: true });
  await tabTo(page, '#nodes .node');
  assert.equal((await spoken(page)).name, 'router 1, 192.168.0.1, online');
  // The focus shows at this zoom: a ring of at least 2 px on the screen.
  assert.ok(await page.evaluate(() => parseFloat(getComputedStyle(document.activeElement).outlineWidth) * 0.2 >= 2));
  // Arrows, Home and End go from card to card.
  await page.keyboard.press('ArrowRight');
  assert.equal(await focusedId(page), 'n2abc');
  await page.keyboard.press('ArrowDown');
  assert.equal((await spoken(page)).name, 'iot 38, 192.168.0.38, offline');
  await page.keyboard.press('End');
  assert.equal((await spoken(page)).name, 'pi 1022, 192.168.3.254, offline');
  await page.keyboard.press('Home');
  assert.equal(await focusedId(page), 'n1abc');

  // A PC from the palette lands with the focus.
  await toKind(page, 'pc');
  await page.keyboard.press('Enter');
  const pc = await focusedId(page);
  assert.ok(pc, 'the new card has the focus');
  assert.equal(await page.locator('#nodes .node').count(), 1023);
  assert.equal((await spoken(page)).name, 'PC, no address, offline');
  // Linked through the card to its left: L, the arrow, Enter.
  await page.keyboard.press('l');
  await page.keyboard.press('ArrowLeft');
  const through = await page.evaluate(() => [document.activeElement.dataset.id, document.activeElement.getAttribute('aria-label').split(',')[0]]);
  assert.notEqual(through[0], pc);
  await page.keyboard.press('Enter');
  assert.equal(await focusedId(page), pc, 'the focus goes back to the linked card');
  assert.match((await spoken(page)).desc, new RegExp(`^connected to ${through[1]} by (cable|Wi-Fi)$`));
  // Through the router is a cable straight to it, stored as no parent.
  assert.equal((await saved(page)).nodes.at(-1).parent, through[0] === 'n1abc' ? null : through[0]);

  // Its dialog, its address typed, Escape: back on its card.
  await page.keyboard.press('Enter');
  await page.waitForSelector('#mDev:not([hidden])');
  await tabTo(page, '#f-ip', { back: true });
  await page.keyboard.type('10.77.0.20');
  await page.keyboard.press('Escape');
  await page.waitForSelector('#mDev[hidden]', { state: 'attached' });
  assert.equal(await focusedId(page), pc);
  await page.waitForFunction(() => document.activeElement.getAttribute('aria-label') === 'PC, 10.77.0.20, online');

  // Auto trace and Check all, from the header.
  await tabTo(page, '#bScan', { back: true });
  await page.keyboard.press('Enter');
  await waitToast(page, 'Scanned 10.77.0.0/24: 3 devices found');
  await page.waitForFunction(() => document.activeElement?.id === 'bScan');
  const traced = (await saved(page)).nodes.length;
  assert.ok(traced >= 1023, String(traced));
  await tabTo(page, '#bCheck');
  await page.keyboard.press('Enter');
  await waitToast(page, 'Check complete');
  let doc = await saved(page);
  assert.deepEqual([doc.nodes[0].on, doc.nodes[1].on, doc.nodes.find((n) => n.id === pc).on], [true, false, true]);
  await page.keyboard.press('Control+z');
  doc = await saved(page);
  assert.equal(doc.nodes[1].on, false, 'switch 2 was offline before the check too');
  assert.equal(doc.nodes[2].on, true, 'Undo brings back what the check changed');
  // Still one Tab stop on the map, and every card named.
  assert.equal(await page.locator('#nodes .node[tabindex="0"]').count(), 1);
  assert.equal(await page.locator('#nodes .node:not([aria-label])').count(), 0);
  assert.deepEqual(errors, []);
  await context.close();
});

test('the card keys: arrows go by position, Shift+arrows move with one Undo each, U unlinks, Escape cancels linking', async () => {
  const map = [
    rec('r', 'router', 400, 60, { name: 'Router', on: true }),
    rec('a', 'switch', 200, 300, { name: 'Left' }),
    rec('b', 'ap', 600, 300, { name: 'Right', parent: 'a' }),
    rec('c', 'pc', 420, 560, { name: 'Below', parent: 'b' }),
  ];
  const { context, page, errors } = await open(browser, { map });
  await tabTo(page, '#nodes .node');
  assert.equal(await focusedId(page), 'r');
  // Only one card is a Tab stop: the next Tab leaves the map.
  assert.equal(await page.locator('#nodes .node[tabindex="0"]').count(), 1);
  for (const [key, to] of [['ArrowDown', 'c'], ['ArrowLeft', 'a'], ['ArrowRight', 'b'], ['ArrowDown', 'c'], ['ArrowUp', 'r'], ['End', 'c'], ['Home', 'r'], ['ArrowUp', 'r']]) {
    await page.keyboard.press(key);
    assert.equal(await focusedId(page), to, key);
  }
  assert.equal((await spoken(page)).desc, 'Left connects through it');
  await page.keyboard.press('End');
  assert.equal((await spoken(page)).desc, 'connected to Right by Wi-Fi');
  // Two moves, two Undo steps.
  await page.keyboard.press('Shift+ArrowRight');
  await page.keyboard.press('Shift+ArrowDown');
  let doc = await saved(page);
  assert.deepEqual([doc.nodes[3].x, doc.nodes[3].y], [440, 580]);
  await page.keyboard.press('Control+z');
  doc = await saved(page);
  assert.deepEqual([doc.nodes[3].x, doc.nodes[3].y], [440, 560]);
  await page.keyboard.press('Control+z');
  doc = await saved(page);
  assert.deepEqual([doc.nodes[3].x, doc.nodes[3].y], [420, 560]);
  // Undo redrew the map: the focus is still on a card.
  assert.ok(await focusedId(page));
  await page.focus('#nodes .node[data-id="c"]');
  // U takes the explicit link back to the router; Escape leaves a link unmade.
  await page.keyboard.press('u');
  assert.equal((await saved(page)).nodes[3].parent, null);
  await page.keyboard.press('l');
  await page.keyboard.press('ArrowUp');
  await page.keyboard.press('Escape');
  await page.keyboard.press('Enter');
  await page.waitForSelector('#mDev:not([hidden])');
  assert.equal(await page.textContent('#devBox h2'), 'Router', 'Enter after Escape opens the card, links nothing');
  await page.keyboard.press('Escape');
  assert.equal((await saved(page)).nodes[3].parent, null);
  // Delete, and Undo brings the device back.
  await page.keyboard.press('Delete');
  assert.equal(await page.locator('#nodes .node').count(), 3);
  assert.ok(await focusedId(page), 'the focus goes on to a neighbouring card');
  await page.keyboard.press('Control+z');
  assert.equal(await page.locator('#nodes .node').count(), 4);
  // F2 edits the name in place, the old name selected to be typed over; Enter
  // goes back to the card, which is then called by its new name.
  await page.focus('#nodes .node[data-id="r"]');
  await page.keyboard.press('F2');
  assert.deepEqual(
    await page.evaluate(() => {
      const f = document.activeElement;
      return [f.localName, f.getAttribute('aria-label'), f.value.slice(f.selectionStart, f.selectionEnd), document.querySelectorAll('#nodes input').length];
    }),
    ['input', 'Name', 'Router', 1],
  );
  await page.keyboard.type('Gateway');
  await page.keyboard.press('Enter');
  assert.equal(await focusedId(page), 'r');
  assert.match((await spoken(page)).name, /^Gateway, /);
  assert.equal(await page.locator('#nodes input').count(), 0, 'the name is text again');
  // "?" lists the shortcuts.
  await page.keyboard.press('?');
  await page.waitForSelector('#mHelp:not([hidden])');
  assert.match(await page.textContent('#mHelp'), /Shift \+ arrow keys/);
  assert.match(await page.textContent('#mHelp'), /Go to the palette \(one stop\)/);
  assert.deepEqual(errors, []);
  await context.close();
});

test('the palette is one Tab stop: a toolbar of the kinds, with the arrow keys, Home and End, and Enter to add', async () => {
  const { context, page, errors } = await open(browser, {});
  const kinds = await page.$$eval('#palette .pal', (els) => els.map((e) => e.dataset.t));
  assert.equal(kinds.length, 20);
  assert.deepEqual(
    await page.$eval('#palette [role="toolbar"]', (t) => [t.getAttribute('aria-label'), t.getAttribute('aria-orientation'), t.querySelectorAll('.pal').length]),
    ['Add a device', 'vertical', 20],
  );
  // From the page's start: the header's buttons, then one stop for the
  // whole palette, then the map.
  await tabTo(page, '#palette .pal');
  await page.keyboard.press('Tab');
  assert.ok(await page.evaluate(() => document.activeElement.classList.contains('node')), 'one Tab from the palette to the map');
  await tabTo(page, '#palette .pal', { back: true });
  assert.equal(await focusedKind(page), 'router');
  await page.keyboard.press('Shift+Tab');
  assert.equal(await page.evaluate(() => document.activeElement.closest('#palette')), null, 'one Shift+Tab leaves the palette');
  assert.equal(await page.locator('#palette .pal[tabindex="0"]').count(), 1);
  await tabTo(page, '#palette .pal');
  const steps = [
    ['ArrowDown', kinds[1]],
    ['ArrowRight', kinds[2]],
    ['ArrowUp', kinds[1]],
    ['ArrowLeft', kinds[0]],
    ['ArrowUp', kinds[19]],
    ['ArrowDown', kinds[0]],
    ['End', kinds[19]],
    ['Home', kinds[0]],
    ['End', kinds[19]],
  ];
  for (const [key, want] of steps) {
    await page.keyboard.press(key);
    assert.equal(await focusedKind(page), want, key);
  }
  // The entry last reached keeps the stop, and each keeps its name.
  assert.deepEqual(await page.$$eval('#palette .pal[tabindex="0"]', (els) => els.map((e) => e.dataset.t)), [kinds[19]]);
  const names = await page.$$eval('#palette .pal', (els) => els.map((e) => e.textContent));
  assert.deepEqual(names.slice(0, 3), ['Router', 'Switch', 'Access Point']);
  await page.keyboard.press('Home');
  await page.keyboard.press('ArrowDown');
  await page.keyboard.press('Enter');
  assert.equal((await spoken(page)).name, 'Switch, no address, offline', 'Enter adds the kind, the focus on its card');
  const doc = await saved(page);
  assert.deepEqual(doc.nodes.map((n) => n.type), ['router', 'switch']);
  assert.deepEqual(errors, []);
  await context.close();
});

test('Delete in a device opened from the list: the focus stays in the list, and no map key acts behind it', async () => {
  const map = [
    rec('r', 'router', 400, 60, { name: 'Router', ip: '10.77.0.1', on: true }),
    rec('a', 'pc', 200, 300, { name: 'Desk', ip: '10.77.0.20' }),
    rec('b', 'nas', 600, 300, { name: 'Store', ip: '10.77.0.9' }),
  ];
  const { context, page, errors } = await open(browser, { map });
  await tabTo(page, '#nodes .node');
  await page.keyboard.press('d');
  await page.waitForSelector('#mList:not([hidden])');
  await tabTo(page, 'button.open[data-id="a"]');
  await page.keyboard.press('Enter');
  await page.waitForSelector('#mDev:not([hidden])');
  await tabTo(page, '#dDel');
  await page.keyboard.press('Enter');
  await page.waitForSelector('#mDev[hidden]', { state: 'attached' });
  await page.waitForFunction(() => document.activeElement !== document.body);
  assert.ok(await page.evaluate(() => document.getElementById('mList').contains(document.activeElement)), 'the focus is in the list');
  for (const key of ['Delete', 'Backspace']) await page.keyboard.press(key);
  // A card that gets the focus behind the open list takes no keys either.
  await page.focus('#nodes .node[data-id="r"]');
  for (const key of ['Delete', 'Backspace', 'Shift+ArrowRight', 'u']) await page.keyboard.press(key);
  assert.equal(await page.isVisible('#mList'), true);
  const doc = await saved(page);
  assert.deepEqual(doc.nodes.map((n) => [n.id, n.x]), [['r', 400], ['b', 600]]);
  assert.deepEqual(errors, []);
  await context.close();
});
