// Editing on the canvas in a real browser: palette placement, moving, linking,
// connection pills, the status badge, Delete, the keys, zooming and panning.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { launch } from './browser.mjs';
import { open, rec, cards, card, toastText, saved, center, screenOf, drag, linkParts, dotParts, typeInField } from './editor-kit.mjs';

let browser;
before(async () => {
  browser = await launch();
});
after(async () => {
  await browser?.close();
});

const ROUTER = rec('r', 'router', 1100, 80, { on: true, name: 'Router' });

// The page scrolls its devices into view at start; these tests work from the
// canvas's top-left corner.
const scrollHome = (page) => page.$eval('#wrap', (w) => ((w.scrollLeft = 0), (w.scrollTop = 0)));
const pal = (t) => `#palette .pal[data-t="${t}"]`;

test('palette clicks place devices on free spots, selected, one Undo step each', async () => {
  const { context, page, errors } = await open(browser, { map: [ROUTER] });
  for (let i = 0; i < 8; i++) await page.click(pal(i === 7 ? 'router' : 'pc'));
  const c = await cards(page);
  assert.deepEqual(c.slice(1).map((x) => [x.x, x.y]), [
    [60, 60], [210, 60], [360, 60], [510, 60], [660, 60], [810, 60], [960, 60], [1260, 60],
  ]);
  assert.deepEqual(c.map((x) => x.sel), [false, false, false, false, false, false, false, false, true]);
  assert.deepEqual(c.map((x) => x.on), [true, false, false, false, false, false, false, false, true], 'only routers start online');
  assert.equal(c[1].name, 'PC');
  // A press that moves less than 5 px is a click too, and shows no ghost.
  const p = await center(page, pal('nas'));
  await page.mouse.move(p.x, p.y);
  await page.mouse.down();
  await page.mouse.move(p.x + 3, p.y + 2);
  assert.equal(await page.$$eval('.palghost', (g) => g.length), 0);
  await page.mouse.up();
  assert.deepEqual(await card(page, (await cards(page))[9].id).then((x) => [x.x, x.y]), [1410, 60]);
  for (let i = 0; i < 9; i++) await page.keyboard.press('Control+z');
  assert.equal((await cards(page)).length, 1);
  await page.keyboard.press('Control+z');
  assert.equal(await toastText(page), 'Nothing to undo');
  assert.deepEqual(errors, []);
  await context.close();
});

test('dragging a kind onto the map places it under the drop point, snapped', async () => {
  const cases = [
    // zoom, drop at canvas point, card corner
    ['1', [500, 300], [440, 260]],
    ['2', [400, 250], [340, 210]],
    ['0.5', [1003, 707], [940, 660]],
  ];
  for (const [zoom, [cx, cy], [x, y]] of cases) {
    const { context, page } = await open(browser, { map: [ROUTER], entries: { 'zemvo-zoom': zoom } });
    await scrollHome(page);
    const from = await center(page, pal('switch'));
    const to = await screenOf(page, cx, cy);
    await page.mouse.move(from.x, from.y);
    await page.mouse.down();
    await page.mouse.move(from.x + 20, from.y + 20, { steps: 4 });
    const ghost = await page.$eval('.palghost', (g) => [g.style.left, g.style.top, !!g.querySelector('svg.ic.dev')]);
    assert.deepEqual(ghost, [`${from.x + 20}px`, `${from.y + 20}px`, true]);
    await page.mouse.move(to.x, to.y, { steps: 6 });
    await page.mouse.up();
    assert.equal(await page.$$eval('.palghost', (g) => g.length), 0, 'the ghost is gone');
    const c = await cards(page);
    assert.deepEqual([c[1].x, c[1].y, c[1].name, c[1].sel], [x, y, 'Switch', true], `zoom ${zoom}`);
    await context.close();
  }
});

test('a drag released over the palette or the header places nothing and takes no snapshot', async () => {
  const { context, page } = await open(browser, { map: [ROUTER] });
  for (const target of [{ x: 95, y: 500 }, { x: 700, y: 20 }]) {
    await drag(page, await center(page, pal('phone')), target);
    assert.equal((await cards(page)).length, 1);
  }
  await page.click('#bUndo');
  assert.equal(await toastText(page), 'Nothing to undo');
  await context.close();
});

// A card is gripped at its icon, which is clear of the fields, badge and handle.
const grip = (page, id) => center(page, `.node[data-id="${id}"] .ico`);

test('moving a card snaps to 10 px, stops at 0, and takes one snapshot per drag', async () => {
  const { context, page } = await open(browser, { map: [ROUTER, rec('a', 'pc', 300, 300)] });
  await scrollHome(page);
  const g = await grip(page, 'a');
  await drag(page, g, { x: g.x + 123, y: g.y + 57 });
  assert.deepEqual(await card(page, 'a').then((c) => [c.x, c.y, c.sel]), [420, 360, true]);
  const g2 = await grip(page, 'a');
  await drag(page, g2, { x: g2.x - 1000, y: g2.y - 1000 }, 12);
  assert.deepEqual(await card(page, 'a').then((c) => [c.x, c.y]), [0, 0]);
  assert.deepEqual((await saved(page)).nodes[1].x, 0);
  // Snap off: the card follows the pointer exactly.
  await page.click('#snap');
  assert.equal((await saved(page)).snap, false);
  const g3 = await grip(page, 'a');
  await drag(page, g3, { x: g3.x + 77, y: g3.y + 33 });
  assert.deepEqual(await card(page, 'a').then((c) => [c.x, c.y]), [77, 33]);
  // Three drags and the Snap box, four Undo steps, one each.
  await page.keyboard.press('Control+z');
  assert.deepEqual(await card(page, 'a').then((c) => [c.x, c.y]), [0, 0]);
  assert.equal(await page.isChecked('#snap'), false);
  await page.keyboard.press('Control+z');
  assert.equal(await page.isChecked('#snap'), true);
  assert.equal((await saved(page)).snap, true);
  assert.deepEqual(await card(page, 'a').then((c) => [c.x, c.y]), [0, 0]);
  await page.keyboard.press('Control+z');
  await page.keyboard.press('Control+z');
  assert.deepEqual(await card(page, 'a').then((c) => [c.x, c.y, c.sel]), [300, 300, false]);
  await page.keyboard.press('Control+z');
  assert.equal(await toastText(page), 'Nothing to undo');
  await context.close();
});

test('a press without movement selects and saves but takes no snapshot; the canvas clears the selection', async () => {
  const { context, page } = await open(browser, { map: [ROUTER, rec('a', 'pc', 300, 300), rec('b', 'pc', 600, 300)] });
  const writes = () => page.evaluate(() => window.__mapWrites.length);
  await page.mouse.click(...Object.values(await grip(page, 'a')));
  assert.deepEqual((await cards(page)).map((c) => c.sel), [false, true, false]);
  await page.waitForTimeout(260);
  assert.equal(await writes(), 1, 'saved');
  await page.mouse.click(...Object.values(await grip(page, 'b')));
  assert.deepEqual((await cards(page)).map((c) => c.sel), [false, false, true]);
  await page.waitForTimeout(260);
  assert.equal(await writes(), 2, 'saved again');
  const empty = await screenOf(page, 900, 600);
  await page.mouse.click(empty.x, empty.y);
  assert.deepEqual((await cards(page)).map((c) => c.sel), [false, false, false]);
  await page.click('#bUndo');
  assert.equal(await toastText(page), 'Nothing to undo');
  await context.close();
});

const handle = (page, id) => center(page, `.node[data-id="${id}"] .handle`);

async function wireTo(page, from, to) {
  await page.hover(`.node[data-id="${from}"] .ico`);
  await drag(page, await handle(page, from), await grip(page, to));
}

test('linking with the wiring handle: through a switch, an access point, straight to the router', async () => {
  const map = [ROUTER, rec('s', 'switch', 300, 300, { name: 'Switch' }), rec('ap', 'ap', 700, 300, { name: 'AP' }), rec('m', 'mesh', 1100, 300, { name: 'Mesh' }), rec('p', 'phone', 500, 600, { name: 'Phone', on: true })];
  const { context, page } = await open(browser, { map, viewport: { width: 1600, height: 1000 } });
  const pillOf = (id) => page.$eval(`#links .cpill[data-id="${id}"]`, (g) => g.getAttribute('class'));
  const cases = [
    // target, toast, drawn parts of the phone, its dot strip, pill class
    ['s', 'Phone → Switch', ['lk g@', 'hit@p', 'cpill g@p'], [], 'cpill g'],
    ['ap', 'Phone → AP', ['wb g@', 'hit@p', 'cpill g@p'], ['wl g on@p'], 'cpill g'],
    ['m', 'Phone → Mesh', ['wb g@', 'hit@p', 'cpill g@p'], ['wl g on@p'], 'cpill g'],
    ['r', 'Phone → Router', ['lk g@', 'cpill g set@p'], [], 'cpill g set'],
  ];
  for (const [target, msg, parts, dots, pill] of cases) {
    await wireTo(page, 'p', target);
    assert.equal(await toastText(page), msg);
    const all = await linkParts(page);
    assert.deepEqual(all.slice(all.length - parts.length), parts, target);
    assert.deepEqual((await dotParts(page)).filter((d) => d.endsWith('@p')), dots, target);
    assert.equal(await pillOf('p'), pill);
  }
  const doc = await saved(page);
  assert.deepEqual([doc.nodes[4].parent, doc.nodes[4].conn], [null, 'wired']);
  // Each link took one Undo step.
  await page.keyboard.press('Control+z');
  assert.equal((await saved(page)).nodes[4].parent, 'm');
  await context.close();
});

test('linking refuses loops and ignores releases off another card', async () => {
  const map = [ROUTER, rec('a', 'switch', 300, 300, { name: 'A' }), rec('b', 'switch', 600, 300, { name: 'B', parent: 'a' }), rec('c', 'switch', 900, 300, { name: 'C', parent: 'b' })];
  const { context, page } = await open(browser, { map });
  for (const target of ['b', 'c']) {
    await wireTo(page, 'a', target);
    assert.equal(await toastText(page), "Can't link: that would make a loop");
  }
  await page.evaluate(() => document.getElementById('toast').classList.remove('show'));
  await page.hover('.node[data-id="a"] .ico');
  const h = await handle(page, 'a');
  await drag(page, h, await screenOf(page, 900, 900));
  assert.equal(await page.$$eval('#links .wire', (w) => w.length), 0, 'the temporary line is gone');
  await drag(page, await handle(page, 'a'), await grip(page, 'a'));
  await drag(page, await handle(page, 'a'), { x: 95, y: 400 });
  assert.equal(await toastText(page), '');
  await page.click('#bUndo');
  assert.equal(await toastText(page), 'Nothing to undo');
  await page.waitForTimeout(260);
  assert.equal(await page.evaluate(() => window.__mapWrites.length), 0, 'nothing was saved');
  await context.close();
});

test('the temporary wiring line follows the pointer', async () => {
  const { context, page } = await open(browser, { map: [ROUTER, rec('a', 'pc', 300, 300)] });
  await page.hover('.node[data-id="a"] .ico');
  const h = await handle(page, 'a');
  await page.mouse.move(h.x, h.y);
  await page.mouse.down();
  const to = await screenOf(page, 800, 700);
  await page.mouse.move(to.x, to.y, { steps: 4 });
  const w = await page.$eval('#links .wire', (l) => ['x1', 'y1', 'x2', 'y2'].map((a) => Math.round(+l.getAttribute(a))));
  const a = await page.$eval('.node[data-id="a"]', (e) => [300 + e.offsetWidth / 2, 300 + e.offsetHeight / 2].map(Math.round));
  assert.deepEqual(w, [...a, 800, 700]);
  await page.mouse.up();
  await context.close();
});

test('clicking a pill cycles the connection kind with its toasts', async () => {
  const { context, page } = await open(browser, { map: [ROUTER, rec('p', 'phone', 400, 400, { name: 'Phone' })] });
  const cycle = [
    ['Phone: Wired (set by you)', 'cpill r set', 'lk r'],
    ['Phone: Wireless (set by you)', 'cpill r set', 'wb r'],
    ['Phone: Auto (wireless)', 'cpill r', 'wb r'],
  ];
  assert.equal(await page.getAttribute('#links .cpill', 'class'), 'cpill r');
  assert.equal(await page.$eval('#links .cpill circle', (c) => getComputedStyle(c).strokeDasharray), '3px, 2px');
  for (const [msg, pill, line] of cycle) {
    await page.click('#links .cpill');
    assert.equal(await toastText(page), msg);
    assert.equal(await page.getAttribute('#links .cpill', 'class'), pill);
    assert.equal((await linkParts(page))[0], line + '@');
  }
  assert.equal(await page.textContent('#links .cpill title'), 'Phone: Wireless (guess from the kind of device). Click to change.');
  await context.close();
});

test('double-clicking an explicit link resets it to the router; implicit links have no hit line', async () => {
  const map = [ROUTER, rec('s', 'switch', 300, 300), rec('p', 'pc', 300, 700, { parent: 's', conn: 'wifi' })];
  const { context, page } = await open(browser, { map });
  assert.equal(await page.$$eval('#links .hit', (h) => h.map((x) => x.dataset.id).join()), 'p');
  const mid = await screenOf(page, 368, 560);
  await page.mouse.dblclick(mid.x, mid.y);
  assert.equal(await toastText(page), 'Link reset to router');
  assert.equal(await page.$$eval('#links .hit', (h) => h.length), 0);
  const doc = await saved(page);
  assert.deepEqual([doc.nodes[2].parent, doc.nodes[2].conn], [null, 'wifi']);
  await page.keyboard.press('Control+z');
  assert.equal((await saved(page)).nodes[2].parent, 's');
  await context.close();
});

test('the status badge toggles the device and the colour of its line', async () => {
  const { context, page } = await open(browser, { map: [ROUTER, rec('p', 'pc', 300, 300, { on: false })] });
  const state = () => page.evaluate(() => [
    document.querySelector('.node[data-id="p"] .badge').className,
    document.querySelector('.node[data-id="p"] .badge').title,
    document.querySelector('#links .lk').getAttribute('class'),
    getComputedStyle(document.querySelector('#links .lk')).stroke,
  ]);
  assert.deepEqual(await state(), ['badge off', 'Click to toggle', 'lk r', 'rgb(245, 66, 107)']);
  await page.click('.node[data-id="p"] .badge');
  assert.deepEqual(await state(), ['badge on', 'Click to toggle', 'lk g', 'rgb(61, 220, 132)']);
  assert.equal((await card(page, 'p')).sel, false, 'the badge does not select');
  assert.equal((await saved(page)).nodes[1].on, true);
  await page.keyboard.press('Control+z');
  assert.deepEqual((await state()).slice(0, 1), ['badge off']);
  await context.close();
});

test('Delete removes the selected device; devices through it fall back to the router', async () => {
  const map = [ROUTER, rec('s', 'switch', 300, 300), rec('a', 'pc', 200, 600, { parent: 's' }), rec('b', 'pc', 500, 600, { parent: 's' })];
  const { context, page } = await open(browser, { map });
  // In the name field Delete edits the text.
  await page.click('.node[data-id="s"] .nm');
  await page.keyboard.press('Home');
  await page.keyboard.press('Delete');
  assert.equal((await card(page, 's')).name, '');
  assert.equal((await cards(page)).length, 4);
  await page.mouse.click(...Object.values(await grip(page, 's')));
  await page.keyboard.press('Delete');
  assert.deepEqual((await cards(page)).map((c) => c.id), ['r', 'a', 'b']);
  assert.equal(await toastText(page), '');
  assert.deepEqual((await saved(page)).nodes.map((n) => n.parent), [null, null, null]);
  assert.equal(await page.$$eval('#links .lk', (l) => l.length), 2);
  // Ctrl+Shift+Z is not Undo.
  await page.keyboard.press('Control+Shift+Z');
  assert.equal((await cards(page)).length, 3);
  await page.keyboard.press('Control+z');
  assert.deepEqual((await cards(page)).map((c) => c.id), ['r', 's', 'a', 'b']);
  assert.deepEqual((await saved(page)).nodes.map((n) => n.parent), [null, null, 's', 's']);
  await context.close();
});

test('zoom keys, buttons and their limits; stored and restored', async () => {
  const { context, page } = await open(browser, { map: [ROUTER] });
  const pct = () => page.textContent('#zPct');
  const seen = [];
  for (let i = 0; i < 7; i++) {
    await page.keyboard.press(i % 2 ? '=' : '+');
    seen.push(await pct());
  }
  assert.deepEqual(seen, ['120%', '144%', '173%', '207%', '249%', '250%', '250%']);
  await page.keyboard.press('0');
  assert.equal(await pct(), '100%');
  const out = [];
  for (let i = 0; i < 14; i++) {
    await page.click('#zOut');
    out.push(await pct());
  }
  assert.deepEqual(out, ['83%', '69%', '58%', '48%', '40%', '33%', '28%', '23%', '19%', '16%', '13%', '11%', '10%', '10%']);
  await page.click('#zPct');
  await page.click('#zIn');
  await page.keyboard.press('_');
  await page.keyboard.press('-');
  assert.equal(await pct(), '83%');
  assert.equal(await page.evaluate(() => localStorage.getItem('zemvo-zoom')), String(1 / 1.2));
  const size = await page.$eval('#sizer', (s) => [s.offsetWidth, s.offsetHeight]);
  assert.deepEqual(size, [Math.round(2600 / 1.2), Math.round(1800 / 1.2)]);
  // Titles of the zoom box.
  assert.deepEqual(await page.$$eval('#zoom button', (b) => b.map((x) => [x.id, x.title])), [
    ['zOut', 'Zoom out (-)'], ['zPct', 'Reset to 100% (0)'], ['zIn', 'Zoom in (+)'], ['zFit', 'Fit all devices (F)'],
  ]);
  // The keys do nothing while the Snap box has the focus or a dialog is open.
  await page.focus('#snap');
  await page.keyboard.press('+');
  await page.evaluate(() => document.activeElement.blur());
  await page.click('#bClear');
  await page.keyboard.press('+');
  await page.keyboard.press('Escape');
  assert.equal(await pct(), '83%');
  await page.reload();
  assert.equal(await pct(), '83%');
  await context.close();

  for (const stored of ['3', 'big']) {
    const o = await open(browser, { map: [ROUTER], entries: { 'zemvo-zoom': stored } });
    assert.equal(await o.page.textContent('#zPct'), '100%', stored);
    await o.context.close();
  }
});

test('zooming holds the point under the pointer; the wheel zooms and never scrolls', async () => {
  const { context, page } = await open(browser, { map: [ROUTER] });
  await page.$eval('#wrap', (w) => w.scrollTo(400, 300));
  const before = await screenOf(page, 900, 500);
  await page.mouse.move(before.x, before.y);
  await page.mouse.wheel(0, 100);
  await page.waitForFunction(() => document.getElementById('zPct').textContent !== '100%');
  assert.equal(await page.textContent('#zPct'), '90%');
  const after = await screenOf(page, 900, 500);
  assert.ok(Math.abs(after.x - before.x) < 1 && Math.abs(after.y - before.y) < 1, JSON.stringify([before, after]));
  await page.mouse.wheel(0, -100);
  await page.waitForFunction(() => document.getElementById('zPct').textContent === '100%');
  // Zoom in by a key about the view's centre: the centre point stays.
  const mid = await page.evaluate(() => {
    const w = document.getElementById('wrap');
    const r = w.getBoundingClientRect();
    return { x: r.left + r.width / 2, y: r.top + r.height / 2, sl: w.scrollLeft, st: w.scrollTop };
  });
  await page.keyboard.press('+');
  const scroll = await page.$eval('#wrap', (w) => [w.scrollLeft, w.scrollTop]);
  const wr = await page.$eval('#wrap', (w) => w.getBoundingClientRect().toJSON());
  const px = (mid.x - wr.left + mid.sl) / 1;
  assert.ok(Math.abs(scroll[0] - (px * 1.2 - (mid.x - wr.left))) <= 1);
  await context.close();
});

test('Fit frames the devices, at most 125%; on an empty map it resets to 100%', async () => {
  const { context, page } = await open(browser, { map: [rec('a', 'pc', 60, 60)], viewport: { width: 1600, height: 1000 } });
  await page.keyboard.press('f');
  assert.equal(await page.textContent('#zPct'), '125%');
  assert.deepEqual(await page.$eval('#wrap', (w) => [w.scrollLeft, w.scrollTop]), [0, 0]);
  await page.click('#bClear');
  await page.click('#clrYes');
  await page.click('#zIn');
  await page.click('#zFit');
  assert.equal(await page.textContent('#zPct'), '100%');
  await context.close();

  const far = await open(browser, { map: [rec('a', 'pc', 100, 100), rec('b', 'pc', 2300, 1500)] });
  await far.page.keyboard.press('F');
  const fit = await far.page.evaluate(() => {
    const w = document.getElementById('wrap');
    const z = document.getElementById('canvas').getBoundingClientRect().width / 2600;
    const b = document.querySelector('.node[data-id="b"]');
    return { z, cw: w.clientWidth, ch: w.clientHeight, sl: w.scrollLeft, st: w.scrollTop, bw: b.offsetWidth, bh: b.offsetHeight };
  });
  const want = Math.max(0.1, Math.min(fit.cw / (2300 + fit.bw - 100 + 120), fit.ch / (1500 + fit.bh - 100 + 120)));
  assert.ok(Math.abs(fit.z - want) < 1e-6, JSON.stringify(fit));
  assert.ok(Math.abs(fit.sl - 40 * want) <= 1 && Math.abs(fit.st - 40 * want) <= 1);
  await far.context.close();
});

test('dragging empty map pans; the middle button pans over a card too', async () => {
  const { context, page } = await open(browser, { map: [ROUTER, rec('a', 'pc', 300, 300)] });
  await scrollHome(page);
  const start = await screenOf(page, 900, 600);
  await page.mouse.move(start.x, start.y);
  await page.mouse.down();
  assert.equal(await page.$eval('#wrap', (w) => w.classList.contains('pan')), true);
  await page.mouse.move(start.x - 150, start.y - 100, { steps: 5 });
  await page.mouse.up();
  assert.deepEqual(await page.$eval('#wrap', (w) => [w.scrollLeft, w.scrollTop, w.classList.contains('pan')]), [150, 100, false]);
  const g = await grip(page, 'a');
  await page.mouse.move(g.x, g.y);
  await page.mouse.down({ button: 'middle' });
  await page.mouse.move(g.x - 50, g.y - 20, { steps: 3 });
  await page.mouse.up({ button: 'middle' });
  assert.deepEqual(await page.$eval('#wrap', (w) => [w.scrollLeft, w.scrollTop]), [200, 120]);
  assert.deepEqual(await card(page, 'a').then((c) => [c.x, c.y]), [300, 300], 'the card stayed');
  await context.close();
});

test('the card fields save the text as typed; each field edited is one Undo step', async () => {
  const { context, page } = await open(browser, { map: [ROUTER, rec('a', 'pc', 300, 300)] });
  const first = await card(page, 'a');
  // An address no web request can be made to: committing it runs the
  // single-device check, which then asks nothing on the network.
  await typeInField(page, '.node[data-id="a"] .ip', ' 192.168.1.700 ');
  await typeInField(page, '.node[data-id="a"] .nm', 'Desk <PC>');
  const doc = await saved(page);
  assert.deepEqual([doc.nodes[1].ip, doc.nodes[1].name], [' 192.168.1.700 ', 'Desk <PC>']);
  // A press on empty map takes the focus out of the field: the keys act on
  // the map again instead of typing into the name.
  const empty = await screenOf(page, 900, 600);
  await page.mouse.click(empty.x, empty.y);
  await page.keyboard.press('+');
  assert.equal(await page.textContent('#zPct'), '120%');
  assert.equal((await card(page, 'a')).name, 'Desk <PC>');
  // One step per field: the name, then the address.
  await page.keyboard.press('Control+z');
  assert.deepEqual(await card(page, 'a').then((c) => [c.name, c.ip]), [first.name, ' 192.168.1.700 ']);
  await page.keyboard.press('Control+z');
  assert.deepEqual(await card(page, 'a').then((c) => [c.name, c.ip]), [first.name, first.ip]);
  await page.keyboard.press('Control+z');
  assert.equal(await toastText(page), 'Nothing to undo');
  // Typing after another action is a step of its own: one Undo takes back
  // the typing only, the next the action.
  await page.click('.node[data-id="a"] .badge');
  await typeInField(page, '.node[data-id="a"] .nm', 'Renamed');
  await page.keyboard.press('Enter');
  await typeInField(page, '.node[data-id="a"] .nm', 'Renamed again');
  await page.mouse.click(empty.x, empty.y);
  await page.keyboard.press('Control+z');
  assert.deepEqual(await card(page, 'a').then((c) => [c.name, c.on]), ['Renamed', true], 'Enter commits the edit');
  await page.keyboard.press('Control+z');
  assert.deepEqual(await card(page, 'a').then((c) => [c.name, c.on]), [first.name, true]);
  await page.keyboard.press('Control+z');
  assert.deepEqual(await card(page, 'a').then((c) => [c.name, c.on]), [first.name, false]);
  await context.close();
});

test('a card shows its fields as text: a press edits one where it was pressed, a drag from the text moves the card', async () => {
  const { context, page } = await open(browser, { map: [ROUTER, rec('a', 'pc', 300, 300, { name: 'Desk', ip: '192.168.1.20' })] });
  const editors = () =>
    page.$$eval('#nodes input', (els) => els.map((i) => [i.className, i.value, document.activeElement === i, i.selectionStart]));
  assert.deepEqual(await editors(), [], 'no card holds an input of its own');
  // A press between "De" and "sk": the cursor lands there.
  const nm = await page.locator('.node[data-id="a"] .nm').boundingBox();
  const at = await page.evaluate(() => {
    const t = document.querySelector('.node[data-id="a"] .nm').firstChild;
    const r = document.createRange();
    r.setStart(t, 2);
    r.setEnd(t, 2);
    return r.getBoundingClientRect().x;
  });
  // A hand that shakes by two pixels still clicks.
  await page.mouse.move(at + 1, nm.y + nm.height / 2);
  await page.mouse.down();
  await page.mouse.move(at + 2, nm.y + nm.height / 2 + 2);
  await page.mouse.up();
  assert.deepEqual(await editors(), [['nm', 'Desk', true, 2]]);
  await page.keyboard.type('X');
  // Moving on to the address gives the name back as text: one input at a time.
  await page.click('.node[data-id="a"] .ip');
  assert.deepEqual((await editors()).map(([c, v, f]) => [c, v, f]), [['ip', '192.168.1.20', true]]);
  assert.equal(await page.$eval('.node[data-id="a"] .nm', (f) => [f.localName, f.textContent].join()), 'div,DeXsk');
  assert.equal((await saved(page)).nodes[1].name, 'DeXsk');
  await page.keyboard.press('Escape');
  assert.deepEqual(await editors(), []);
  // A drag that starts on the name moves the card and edits nothing.
  const from = await center(page, '.node[data-id="a"] .nm');
  await drag(page, from, { x: from.x + 120, y: from.y + 60 });
  assert.deepEqual(await editors(), []);
  const moved = await card(page, 'a');
  assert.ok(moved.x > 300 && moved.y > 300, JSON.stringify(moved));
  await context.close();
});

test('a rename with the mouse renames the card for screen readers, and the cards that speak of it', async () => {
  const map = [ROUTER, rec('s', 'switch', 300, 300, { name: 'Switch', on: true }), rec('a', 'pc', 300, 600, { name: 'Desk', parent: 's' })];
  const { context, page } = await open(browser, { map });
  const spokenOf = (id) =>
    page.$eval(`.node[data-id="${id}"]`, (el) => [el.getAttribute('aria-label'), document.getElementById(el.getAttribute('aria-describedby')).textContent]);
  for (const [how, name] of [['leaving it with a click on the map', 'Core'], ['Enter', 'Spine']]) {
    await page.click('.node[data-id="s"] .nm');
    await page.keyboard.press('Control+a');
    await page.keyboard.type(name);
    if (how === 'Enter') await page.keyboard.press('Enter');
    else await page.mouse.click(...Object.values(await screenOf(page, 1500, 1200)));
    assert.equal(await page.$$eval('#nodes input', (i) => i.length), 0, how);
    assert.deepEqual(await spokenOf('s'), [`${name}, no address, online`, 'connected to Router by cable; Desk connects through it'], how);
    assert.deepEqual((await spokenOf('a'))[1], `connected to ${name} by cable`, how);
    assert.match((await spokenOf('r'))[1], new RegExp(`^${name} connects through it`), how);
  }
  await context.close();
});

test('zoomed out past where text can be read, cards take the far form in place and the links become plain lines on a bitmap', async () => {
  const map = [ROUTER, rec('s', 'switch', 300, 300, { on: true }), rec('a', 'pc', 200, 600, { parent: 's', port: 'LAN1' }), rec('b', 'phone', 700, 600, { on: true }), rec('c', 'tv', 500, 600)];
  const { context, page, errors } = await open(browser, { map });
  const boxes = () => page.$$eval('#nodes .node', (els) => els.map((el) => [el.offsetLeft, el.offsetTop, el.offsetWidth, el.offsetHeight].join()));
  // What is drawn, and the bitmap's colour halfway along the switch's line
  // (online, green), the PC's (offline, red) and at a spot between cards.
  const form = () =>
    page.evaluate(() => {
      const bitmap = document.getElementById('farLinks');
      const shown = !!bitmap && !bitmap.hidden && bitmap.width > 0;
      // The bitmap's box is in canvas pixels, as the cards' are.
      const colourAt = (x, y) => {
        if (!shown) return null;
        const k = bitmap.width / parseFloat(bitmap.style.width);
        const at = [(x - parseFloat(bitmap.style.left)) * k, (y - parseFloat(bitmap.style.top)) * k].map(Math.round);
        const [r, g, , a] = bitmap.getContext('2d').getImageData(...at, 1, 1).data;
        return a === 0 ? 'none' : g > r ? 'green' : 'red';
      };
      const mid = (id, up) => {
        const c = (i) => {
          const el = document.querySelector(`.node[data-id="${i}"]`);
          return [el.offsetLeft + el.offsetWidth / 2, el.offsetTop + el.offsetHeight / 2];
        };
        const [a, b] = [c(id), c(up)];
        return colourAt((a[0] + b[0]) / 2, (a[1] + b[1]) / 2);
      };
      return {
        far: document.getElementById('canvas').classList.contains('far'),
        lines: shown ? [mid('s', 'r'), mid('a', 's'), colourAt(1500, 1500)] : [],
        pills: document.querySelectorAll('#links .cpill').length,
        strips: document.querySelectorAll('#dots .wl').length,
        text: [getComputedStyle(document.querySelector('.node .nm')).display, getComputedStyle(document.querySelector('.node .ip')).color],
      };
    });
  await page.keyboard.press('0');
  const near = await boxes();
  const fullText = ['block', (await form()).text[1]];
  assert.notEqual(fullText[1], 'rgba(0, 0, 0, 0)');
  assert.deepEqual(await form(), { far: false, lines: [], pills: 4, strips: 2, text: fullText });
  // 100% → 83% → 69% → 58%: the far form.
  for (let i = 0; i < 3; i++) await page.keyboard.press('-');
  assert.equal(await page.textContent('#zPct'), '58%');
  assert.deepEqual(await form(), { far: true, lines: ['green', 'red', 'none'], pills: 0, strips: 0, text: ['none', 'rgba(0, 0, 0, 0)'] });
  assert.deepEqual(await boxes(), near, 'no card moves or changes size between the forms');
  // A drag in the far form moves the card; its lines, drawn apart from the
  // rest as paths, follow it.
  const from = await center(page, '.node[data-id="s"] .ico');
  await page.mouse.move(from.x, from.y);
  await page.mouse.down();
  await page.mouse.move(from.x + 60, from.y + 30, { steps: 4 });
  assert.deepEqual(
    await page.$$eval('#farLifted:not([hidden]) > path', (els) => els.map((el) => el.getAttribute('d').split('M').length - 1)),
    [1, 1, 0, 0],
    "the switch's own line and the PC's",
  );
  assert.deepEqual((await form()).lines.slice(0, 2), ['none', 'none'], 'not on the bitmap meanwhile');
  await page.mouse.up();
  assert.equal(await page.locator('#farLifted:not([hidden]) > path').count(), 0);
  const moved = await card(page, 's');
  assert.ok(moved.x > 300 && moved.y > 300, JSON.stringify(moved));
  assert.deepEqual((await form()).lines.slice(0, 2), ['green', 'red'], 'back on the bitmap where the card now is');
  // Linking with the handle, the badge and the dialog work in the far form too.
  await wireTo(page, 'c', 's');
  let doc = await saved(page);
  assert.equal(doc.nodes.find((n) => n.id === 'c').parent, 's');
  await page.click('.node[data-id="c"] .badge');
  doc = await saved(page);
  assert.equal(doc.nodes.find((n) => n.id === 'c').on, true);
  assert.deepEqual(await page.$$eval('.node.sel', (els) => els.map((el) => [el.dataset.id, getComputedStyle(el).outlineWidth])), [['s', '8px']], 'the dragged switch stays selected, its ring thick enough to see');
  await page.dblclick('.node[data-id="b"] .ico');
  await page.waitForSelector('#mDev:not([hidden])');
  await page.keyboard.press('Escape');
  // Zoomed back in, the full form returns (the TV now on a cable through the switch).
  await page.keyboard.press('+');
  assert.deepEqual(await form(), { far: false, lines: [], pills: 4, strips: 1, text: fullText });
  assert.deepEqual(errors, []);
  await context.close();
});

test('at working zoom only the links near the view are drawn, and scrolling brings the others', async () => {
  const map = [
    rec('r', 'router', 100, 80, { on: true, name: 'Router' }),
    rec('a', 'pc', 300, 300),
    rec('s', 'switch', 9000, 5600, { name: 'Far switch' }),
    rec('b', 'pc', 9000, 6000, { name: 'Far PC', parent: 's' }),
  ];
  const { context, page, errors } = await open(browser, { viewport: { width: 1280, height: 800 }, map });
  await page.keyboard.press('0');
  await scrollHome(page);
  const drawnFor = () => page.$$eval('#links .cpill', (els) => els.map((el) => el.dataset.id).sort());
  // The far switch's line starts at the router, in view; the far PC's lies
  // far away. A scroll redraws on the next frame.
  await page.waitForFunction(() => document.querySelector('#links .cpill[data-id="a"]'));
  assert.deepEqual(await drawnFor(), ['a', 's']);
  await page.$eval('#wrap', (w) => ((w.scrollLeft = 8400), (w.scrollTop = 5400)));
  await page.waitForFunction(() => document.querySelector('#links .cpill[data-id="b"]'));
  assert.deepEqual(await drawnFor(), ['b', 's']);
  assert.deepEqual(errors, []);
  await context.close();
});

test('the links layer, redrawn piece by piece while editing, equals a fresh drawing', async () => {
  const map = [ROUTER, rec('s', 'switch', 300, 300), rec('ap', 'ap', 700, 300), rec('a', 'pc', 200, 600, { parent: 's', port: 'LAN1' }), rec('b', 'phone', 700, 600, { parent: 'ap', on: true }), rec('c', 'tv', 500, 600)];
  const { context, page } = await open(browser, { map });
  // Both layers; the dot strips' shared clock phase aside, which depends on when each was made.
  const layer = () =>
    page.evaluate(() => document.getElementById('links').innerHTML + document.getElementById('dots').innerHTML.replace(/ ?--ph: [^;"]*;/g, ''));
  // A fresh drawing: the layers emptied, then redrawn by a zoom there and back.
  const fresh = async () => {
    await page.evaluate(() => ['links', 'dots'].forEach((id) => document.getElementById(id).replaceChildren()));
    await page.keyboard.press('+');
    await page.keyboard.press('0');
    return layer();
  };
  const steps = [
    async () => drag(page, await grip(page, 's'), await screenOf(page, 420, 180)),
    async () => wireTo(page, 'c', 'ap'),
    async () => page.click('#links .cpill[data-id="b"]'),
    async () => page.click('.node[data-id="a"] .badge'),
    async () => page.keyboard.press('Control+z'),
    async () => {
      await page.mouse.click(...Object.values(await grip(page, 'ap')));
      await page.keyboard.press('Delete');
    },
    async () => page.keyboard.press('Control+z'),
  ];
  for (const [i, step] of steps.entries()) {
    await step();
    const patched = await layer();
    assert.equal(patched, await fresh(), `after step ${i}`);
  }
  await context.close();
});

test('while a card is dragged only the lines that end at it are redrawn, and they follow it', async () => {
  const map = [
    ROUTER,
    rec('s', 'switch', 300, 300, { on: true }),
    rec('a', 'pc', 200, 600, { parent: 's', port: 'LAN1' }),
    rec('b', 'phone', 600, 600, { parent: 's', on: true, conn: 'wifi' }),
    rec('c', 'tv', 900, 400),
    rec('d', 'phone', 1000, 600, { on: true }),
  ];
  const { context, page } = await open(browser, { map });
  await scrollHome(page);
  // Every drawn group and strip notes its markup: a redrawn one, moved in
  // place or made anew, no longer matches.
  await page.evaluate(() => {
    for (const el of document.querySelectorAll('#links > g')) el.was = el.outerHTML;
    for (const el of document.querySelectorAll('#dots > .wl')) el.was = el.getAttribute('style');
  });
  const g = await grip(page, 's');
  await page.mouse.move(g.x, g.y);
  await page.mouse.down();
  await page.mouse.move(g.x + 140, g.y + 60, { steps: 4 });
  const mid = await page.evaluate(() => {
    const idOf = (el) => el.querySelector('[data-id]')?.dataset.id ?? el.dataset.id;
    const redrawn = (sel) => [...document.querySelectorAll(sel)].filter((el) => el.outerHTML !== el.was).map(idOf).sort().join();
    const centre = (id) => {
      const c = document.querySelector(`.node[data-id="${id}"]`);
      return [c.offsetLeft + c.offsetWidth / 2, c.offsetTop + c.offsetHeight / 2].map((v) => Math.round(v * 10) / 10);
    };
    const ends = (id) => {
      const l = document.querySelector(`#links .cpill[data-id="${id}"]`).parentNode.firstElementChild;
      const d = l.getAttribute('d');
      const xy = d ? d.slice(1).split('L').map((p) => p.split(' ').map(Number)) : [[+l.getAttribute('x1'), +l.getAttribute('y1')], [+l.getAttribute('x2'), +l.getAttribute('y2')]];
      return xy;
    };
    return {
      groups: redrawn('#links g:has(> .cpill)'),
      lifting: document.getElementById('canvas').classList.contains('lifting'),
      strips: [...document.querySelectorAll('#dots .wl')].filter((w) => w.getAttribute('style') !== w.was).map(idOf).join(),
      s: [ends('s'), [centre('s'), centre('r')]],
      b: [ends('b'), [centre('b'), centre('s')]],
    };
  });
  await page.mouse.up();
  assert.equal(mid.groups, 'a,b,s', "the moved card's line and those of the devices through it");
  assert.equal(mid.strips, 'b', 'of the strips, only that of the phone through the switch moved');
  assert.deepEqual(mid.s[0], mid.s[1], "the switch's line meets the moved card");
  assert.deepEqual(mid.b[0], mid.b[1], "the phone's line meets the moved card");
  assert.equal(mid.lifting, true, 'while the card moves, the two layers are not kept apart');
  // Released: every line back in its own place in the layers, none lifted.
  assert.equal(await page.$$eval('#links .lifted, #dots .lifted', (l) => l.length), 0);
  assert.equal(await page.$$eval('#canvas.lifting', (l) => l.length), 0, 'and after, they are again');
  assert.equal(await page.$$eval('#links > g', (gs) => gs.length), 5);
  assert.equal(await page.$$eval('#dots > .wl', (ws) => ws.map((w) => w.dataset.id).join()), 'b,c,d');
  await context.close();
});

// Whether a strip's dots move within `ms`: its slide along its own axis
// changes. Waiting long for a move and briefly for none keeps a loaded
// machine from failing either case.
const travels = (page, id, ms) =>
  page.$eval(
    `#dots .wl[data-id="${id}"]`,
    (w, ms) =>
      new Promise((done) => {
        const x = () => new DOMMatrix(getComputedStyle(w).transform).e;
        const x0 = x();
        const t0 = performance.now();
        const look = () => (x() !== x0 ? done(true) : performance.now() - t0 > ms ? done(false) : setTimeout(look, 20));
        look();
      }),
    ms,
  );

// Someone using the window: the pointer moves over an empty part of the map,
// near the bottom of the view.
const nudge = async (page) => {
  const r = await page.$eval('#wrap', (w) => w.getBoundingClientRect().toJSON());
  await page.mouse.move(r.left + r.width / 2, r.bottom - 60);
  await page.mouse.move(r.left + r.width / 2 + 4, r.bottom - 58);
};

test('wireless dots travel from the device to its uplink while online, and stand still for reduced motion or a hidden page', async () => {
  const map = [ROUTER, rec('on', 'phone', 300, 400, { on: true }), rec('off', 'laptop', 700, 400)];
  for (const reducedMotion of ['no-preference', 'reduce']) {
    const { context, page } = await open(browser, { map });
    await page.emulateMedia({ reducedMotion });
    await nudge(page);
    const strips = () =>
      page.$$eval('#dots .wl', (ws) =>
        ws.map((w) => {
          const st = getComputedStyle(w);
          const dot = getComputedStyle(w, '::before');
          return {
            cls: w.getAttribute('class'),
            at: [parseFloat(st.left), parseFloat(st.top)],
            tiles: [dot.backgroundSize, /^url\("data:image\/png/.test(dot.backgroundImage)],
            tile: dot.backgroundImage,
          };
        }),
      );
    const dots = await strips();
    const moves = reducedMotion !== 'reduce';
    const a = await page.$eval('.node[data-id="on"]', (e) => [300 + e.offsetWidth / 2, 400 + e.offsetHeight / 2]);
    assert.equal(dots[0].cls, 'wl g on');
    // The strip turns about the device's centre, which lies 5 px in and 12 px down.
    assert.deepEqual(dots[0].at, [a[0] - 5, a[1] - 12], 'the strip starts at the device');
    assert.equal(await travels(page, 'on', moves ? 10000 : 600), moves);
    assert.deepEqual(dots[0].tiles, ['101px 24px', true], 'ten dots to a tile: one every 10.1 px');
    assert.equal(dots[1].cls, 'wl r');
    assert.deepEqual(dots[1].tiles, ['101px 24px', true]);
    assert.notEqual(dots[1].tile, dots[0].tile, 'an offline link has dots of its own colour');
    assert.equal(await travels(page, 'off', 600), false, 'an offline link stands still');
    if (moves) {
      // The dots slide towards the uplink, never more than one tile along the strip's own axis.
      for (let i = 0; i < 5; i++) {
        const shift = await page.$eval('#dots .wl.on', (w) => new DOMMatrix(getComputedStyle(w).transform).e);
        assert.ok(shift >= 0 && shift < 10.1, String(shift));
        await page.waitForTimeout(130);
      }
      // A hidden page (a minimised window) takes no steps; shown again, it does.
      const setHidden = (hidden) =>
        page.evaluate((h) => {
          Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => (h ? 'hidden' : 'visible') });
          document.dispatchEvent(new Event('visibilitychange'));
        }, hidden);
      await setHidden(true);
      await page.waitForTimeout(150);
      await nudge(page);
      assert.equal(await travels(page, 'on', 600), false, 'hidden: still, input or not');
      await setHidden(false);
      assert.equal(await travels(page, 'on', 10000), true, 'shown again: moving');
    }
    // Coming online sets the dots moving (unless motion is reduced).
    await page.click('.node[data-id="off"] .badge');
    assert.equal((await strips())[1].cls, 'wl g on');
    assert.equal(await travels(page, 'off', moves ? 10000 : 600), moves);
    await context.close();
  }
});

test('the dots take the theme\'s green and red, and a new theme redraws them', async () => {
  const map = [ROUTER, rec('on', 'phone', 300, 400, { on: true }), rec('off', 'laptop', 700, 400)];
  const { context, page } = await open(browser, { map });
  // The colour at the centre of a strip's first dot.
  const colours = () =>
    page.evaluate(async () => {
      const at = async (id) => {
        const tile = getComputedStyle(document.querySelector(`#dots .wl[data-id="${id}"]`), '::before').backgroundImage;
        const img = new Image();
        img.src = tile.slice(5, -2);
        await img.decode();
        const c = document.createElement('canvas');
        c.width = img.width;
        c.height = img.height;
        const g = c.getContext('2d');
        g.drawImage(img, 0, 0);
        const [r, gr, b] = g.getImageData(Math.round(img.width / 20), img.height / 2, 1, 1).data;
        return '#' + [r, gr, b].map((v) => v.toString(16).padStart(2, '0')).join('');
      };
      return [await at('on'), await at('off')];
    });
  assert.deepEqual(await colours(), ['#3ddc84', '#f5426b'], 'dark');
  await page.evaluate(() => document.documentElement.setAttribute('data-theme', 'neon'));
  await page.waitForTimeout(50);
  assert.deepEqual(await colours(), ['#2dffb2', '#ff2a6d'], 'neon');
  await context.close();
});

test('the dots rest, still drawn, when nobody uses the window, and the next input or the focus starts them', async () => {
  const map = [ROUTER, rec('on', 'phone', 300, 400, { on: true })];
  const { context, page } = await open(browser, { map, clock: true });
  const shown = () => page.$eval('#dots .wl[data-id="on"]', (w) => [w.getAttribute('class'), getComputedStyle(w, '::before').display]);
  const rest = async () => {
    await page.clock.fastForward(20000);
    assert.equal(await travels(page, 'on', 600), false, 'left alone for 20 s: still');
    assert.deepEqual(await shown(), ['wl g on', 'block'], 'still drawn');
  };
  assert.equal(await travels(page, 'on', 600), false, 'nobody has used the window since it opened');
  await nudge(page);
  assert.equal(await travels(page, 'on', 10000), true, 'a pointer move starts them');
  await page.clock.fastForward(19000);
  assert.equal(await travels(page, 'on', 10000), true, '19 s after the last input: moving');
  await rest();
  const inputs = [
    ['a pointer move', () => nudge(page)],
    ['a key', () => page.keyboard.press('Shift')],
    ['the wheel', () => page.mouse.wheel(0, 10)],
    ['a press', async () => {
      await page.mouse.down();
      await page.mouse.up();
    }],
    ['the window gets the focus', () => page.evaluate(() => window.dispatchEvent(new FocusEvent('focus')))],
  ];
  for (const [what, act] of inputs) {
    await act();
    assert.equal(await travels(page, 'on', 10000), true, `${what} starts them again`);
    await rest();
  }
  // Another window takes the focus: still at once, input or not, until it comes back.
  await nudge(page);
  await page.evaluate(() => window.dispatchEvent(new FocusEvent('blur')));
  await nudge(page);
  assert.equal(await travels(page, 'on', 600), false, 'without the focus: still');
  await page.evaluate(() => window.dispatchEvent(new FocusEvent('focus')));
  assert.equal(await travels(page, 'on', 10000), true, 'the focus back: moving');
  await context.close();
});

test('lines meet the card centres in every theme, for full and Free Port cards alike', async () => {
  // The themes set different type sizes, and the page's fonts arrive after
  // the first drawing: card sizes are not fixed.
  const map = [ROUTER, rec('s', 'switch', 300, 300, { on: true }), rec('fp', 'port', 700, 500, { parent: 's' }), rec('ph', 'phone', 1000, 300)];
  for (const theme of ['dark', 'light', 'neon']) {
    const { context, page } = await open(browser, { map, entries: { 'zemvo-theme': theme } });
    await page.evaluate(() => document.fonts.ready);
    const got = await page.evaluate(() => {
      const centre = (id) => {
        const c = document.querySelector(`.node[data-id="${id}"]`);
        return [c.offsetLeft + c.offsetWidth / 2, c.offsetTop + c.offsetHeight / 2].map((v) => Math.round(v * 10) / 10);
      };
      const line = (id) => {
        const l = document.querySelector(`#links .hit[data-id="${id}"]`) ?? document.querySelector(`#links .cpill[data-id="${id}"]`).parentNode.firstElementChild;
        return [[+l.getAttribute('x1'), +l.getAttribute('y1')], [+l.getAttribute('x2'), +l.getAttribute('y2')]];
      };
      return { fp: [line('fp'), [centre('fp'), centre('s')]], s: [line('s'), [centre('s'), centre('r')]] };
    });
    assert.deepEqual(got.fp[0], got.fp[1], `${theme}: Free Port to switch`);
    assert.deepEqual(got.s[0], got.s[1], `${theme}: switch to router`);
    const strip = await page.$eval('#dots .wl[data-id="ph"]', (w) => [parseFloat(w.style.left) + 5, parseFloat(w.style.top) + 12]);
    const phone = await page.$eval('.node[data-id="ph"]', (c) => [c.offsetLeft + c.offsetWidth / 2, c.offsetTop + c.offsetHeight / 2]);
    assert.ok(Math.hypot(strip[0] - phone[0], strip[1] - phone[1]) < 0.11, `${theme}: dots start at the phone`);
    await context.close();
  }
});
