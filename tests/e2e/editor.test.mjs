// The map editor's document in a real browser: start-up, storage, the
// carry-over, Undo, Clear, Export and Load, and maps that carry markup.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { readFile, writeFile, mkdtemp } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { launch, PAGE_URL } from './browser.mjs';
import { open, rec, mapOf, cards, card, toastText, saved, typeInField } from './editor-kit.mjs';

let browser;
let dir;
before(async () => {
  browser = await launch();
  dir = await mkdtemp(path.join(tmpdir(), 'zemvo-editor-'));
});
after(async () => {
  await browser?.close();
});

test('a first start shows the default router, unsaved, and the palette', async () => {
  const { context, page, errors } = await open(browser);
  const c = await cards(page);
  assert.equal(c.length, 1);
  assert.match(c[0].id, /^n1[0-9a-z]{3}$/);
  assert.deepEqual({ ...c[0], id: 0 }, { id: 0, x: 1100, y: 80, name: 'Router', ip: '192.168.1.1', sel: false, on: true });
  assert.equal(await page.isHidden('#empty'), true);
  assert.equal(await page.textContent('#zPct'), '100%');
  await page.waitForTimeout(300);
  assert.equal(await page.evaluate(() => localStorage.getItem('zemvo')), null, 'the router is written with the next save');
  assert.equal(await page.evaluate(() => localStorage.getItem('zemvo-zoom')), '1');

  const pal = await page.$$eval('#palette .pal', (els) => els.map((e) => [e.dataset.t, e.textContent, !!e.querySelector('svg.ic.dev path, svg.ic.dev rect, svg.ic.dev circle, svg.ic.dev line')]));
  assert.deepEqual(pal.map((p) => p[1]), [
    'Router', 'Switch', 'Access Point', 'MeshCore', 'Ham Radio', 'PC', 'Laptop', 'Phone', 'Tablet', 'TV',
    'Games Console', 'Heating', 'NAS', 'Raspberry Pi', 'Camera', 'Printer', 'Smart Speaker', 'Smart Device', 'Free Port', 'Other',
  ]);
  assert.ok(pal.every((p) => p[2]), 'every kind has a drawing');
  assert.equal(await page.textContent('#palette .palh'), 'Devices');
  const hint = await page.$eval('#palette .hint', (h) => h.innerHTML.split('<br>'));
  assert.equal(hint.length, 8);
  assert.equal(hint[0], '<b>Drag</b> a device onto the page (or click it).');
  assert.equal(hint[3], '<b>Double-click</b> a device for details &amp; passwords. Double-click a solid line to reset it.');
  // No placeholder is left undrawn.
  assert.equal(await page.$$eval('i[data-i]', (els) => els.length), 0);
  assert.deepEqual(errors, []);
  await context.close();
});

test('the carry-over from the earlier storage name', async () => {
  const old = mapOf([rec('n1old', 'nas', 100, 100, { name: 'Old NAS' })]);
  const cases = [
    // entries, the device shown, zemvo after start-up
    [{ brisvel: old, 'brisvel-zoom': '1.44', 'brisvel-theme': 'light', 'brisvel-id': 'abc' }, 'Old NAS', old],
    [{ brisvel: old, zemvo: mapOf([rec('n1new', 'pc', 100, 100, { name: 'New PC' })]) }, 'New PC', null],
  ];
  for (const [entries, shown, copied] of cases) {
    const { context, page } = await open(browser, { entries });
    assert.deepEqual((await cards(page)).map((c) => c.name), [shown]);
    const ls = await page.evaluate(() => ({ ...localStorage }));
    if (copied) {
      assert.equal(ls.zemvo, copied);
      assert.equal(ls['zemvo-id'], 'abc');
      assert.equal(await page.textContent('#zPct'), '144%');
      assert.equal(ls['zemvo-theme'], undefined, 'the theme is not carried over');
      assert.equal(await page.evaluate(() => document.documentElement.dataset.theme), 'dark');
    }
    assert.equal(ls.brisvel, old, 'the old key stays');
    await context.close();
  }
});

test('a burst of edits is written once, with its final state', async () => {
  const { context, page } = await open(browser, { map: [rec('r', 'router', 1100, 80)] });
  // Five edits in one go, as fast typing gives them.
  await page.evaluate(() => {
    const card = document.querySelector('#nodes .node');
    card.focus();
    card.dispatchEvent(new KeyboardEvent('keydown', { key: 'F2', bubbles: true }));
    const f = document.activeElement;
    for (const ch of '-one') {
      f.value += ch;
      f.dispatchEvent(new Event('input', { bubbles: true }));
    }
    document.querySelector('#nodes .node .badge').click();
  });
  // The write may come late on a loaded machine; once it has, a further
  // pause longer than the save delay shows that no second one follows.
  await page.waitForFunction(() => window.__mapWrites.length > 0);
  await page.waitForTimeout(400);
  const writes = await page.evaluate(() => window.__mapWrites);
  assert.equal(writes.length, 1, 'one write for the whole burst');
  assert.deepEqual([JSON.parse(writes[0]).nodes[0].name, JSON.parse(writes[0]).nodes[0].on], ['r-one', true]);
  await context.close();
});

test('a change made just before the page goes away is not lost', async () => {
  const { context, page } = await open(browser, { map: [rec('r', 'router', 1100, 80)] });
  await typeInField(page, '#nodes .node .nm', 'Kept');
  // Leave at once, well inside the save delay.
  await page.goto('about:blank');
  // The old document is gone (or frozen in the back-forward cache), so its
  // save timer can no longer fire; the pause only lets storage settle.
  await page.waitForTimeout(400);
  await page.goto(PAGE_URL);
  assert.equal((await card(page, 'r')).name, 'Kept');
  // Hiding the page also writes at once.
  await typeInField(page, '#nodes .node .nm', 'Hidden');
  const before = await page.evaluate(() => window.__mapWrites.length);
  await page.evaluate(() => {
    Object.defineProperty(document, 'visibilityState', { value: 'hidden', configurable: true });
    document.dispatchEvent(new Event('visibilitychange'));
  });
  const writes = await page.evaluate(() => window.__mapWrites);
  assert.equal(writes.length, before + 1);
  assert.equal(JSON.parse(writes.at(-1)).nodes[0].name, 'Hidden');
  await page.waitForTimeout(300);
  assert.equal((await page.evaluate(() => window.__mapWrites.length)), before + 1, 'no second write of the same change');
  await context.close();
});

test('Undo: nothing to undo, and the button reverts one action', async () => {
  const { context, page } = await open(browser, { map: [rec('r', 'router', 1100, 80, { on: true })], entries: {} });
  await page.click('#bUndo');
  assert.equal(await toastText(page), 'Nothing to undo');
  await page.click('.node .badge');
  assert.equal((await card(page, 'r')).on, false);
  await page.click('#bUndo');
  assert.equal((await card(page, 'r')).on, true);
  assert.equal((await saved(page)).nodes[0].on, true);
  await context.close();
});

test('Clear asks first, empties the map, and Undo brings it back', async () => {
  const cases = [
    [[rec('r', 'router', 1100, 80)], 'the 1 device'],
    [[rec('r', 'router', 1100, 80), rec('a', 'pc', 60, 60)], 'all 2 devices'],
    [[rec('r', 'router', 1100, 80)], 'all 0 devices', true],
  ];
  for (const [map, what, clearFirst] of cases) {
    const { context, page } = await open(browser, { map });
    if (clearFirst) {
      await page.click('#bClear');
      await page.click('#clrYes');
    }
    await page.click('#bClear');
    assert.equal(await page.isVisible('#mClr'), true);
    assert.equal(await page.getAttribute('#mClr .modal', 'role'), 'alertdialog');
    assert.equal(await page.textContent('#mClr h2'), 'Clear everything?');
    assert.equal(await page.$$eval('#mClr h2 svg.ic', (s) => s.length), 1);
    assert.equal(
      await page.textContent('#clrTxt'),
      `Are you sure? This removes ${what} from the page. You can bring them back straight away with Undo (Ctrl+Z).`,
    );
    assert.deepEqual(await page.$$eval('#mClr .btns button', (b) => b.map((x) => [x.textContent, x.className])), [
      ['Cancel', 'pri'],
      ['Yes, clear', 'danger'],
    ]);
    assert.equal(await page.evaluate(() => document.activeElement.id), 'clrNo');
    await context.close();
  }

  const { context, page } = await open(browser, { map: mapOf([rec('r', 'router', 1100, 80), rec('a', 'pc', 60, 60)], { seq: 9, snap: false }) });
  // Cancel, Escape and a press on the backdrop all close it without a change.
  await page.click('#bClear');
  await page.click('#clrNo');
  assert.equal(await page.isHidden('#mClr'), true);
  await page.click('#bClear');
  await page.keyboard.press('Escape');
  assert.equal(await page.isHidden('#mClr'), true);
  await page.click('#bClear');
  await page.mouse.click(5, 700);
  assert.equal(await page.isHidden('#mClr'), true);
  assert.equal((await cards(page)).length, 2);

  await page.click('#bClear');
  await page.click('#clrYes');
  assert.equal(await page.isHidden('#mClr'), true);
  assert.equal(await toastText(page), 'Cleared (Ctrl+Z to undo)');
  assert.equal((await cards(page)).length, 0);
  assert.equal(await page.isVisible('#empty'), true);
  assert.equal(await page.textContent('#empty'), 'Drag a device from the list to start');
  const doc = await saved(page);
  assert.deepEqual([doc.nodes, doc.seq, doc.snap], [[], 9, false]);
  await page.keyboard.press('Control+z');
  assert.deepEqual((await cards(page)).map((c) => c.id), ['r', 'a']);
  assert.equal(await page.isHidden('#empty'), true);
  await context.close();
});

test('after Clear and a restart the default router is back with a new identifier', async () => {
  const { context, page } = await open(browser, { map: mapOf([rec('r', 'router', 1100, 80)], { seq: 5 }) });
  await page.click('#bClear');
  await page.click('#clrYes');
  await saved(page);
  await page.reload();
  const c = await cards(page);
  assert.equal(c.length, 1);
  assert.match(c[0].id, /^n5[0-9a-z]{3}$/);
  assert.equal(c[0].name, 'Router');
  await context.close();
});

const FILE_DOC = {
  format: 'mine',
  nodes: [
    { id: 'n1aaa', type: 'router', name: 'Gateway', x: 500, y: 60, on: 1, parent: null, extra: { keep: true } },
    { id: 'n2bbb', type: 'switch', name: 'Core', x: 300, y: 300, parent: 'n1aaa', conn: 'auto' },
    { id: 'n3ccc', type: 'pc', name: 'Desk', x: 300, y: 600, parent: 'n2bbb', port: 'LAN3' },
    { id: 'n4ddd', type: 'teapot', name: 'Unknown kind', x: 600, y: 600, parent: 'gone' },
  ],
};

test('browser version: Export downloads the map, Load reads it back with unknown members', async () => {
  const { context, page, errors } = await open(browser, { map: mapOf([rec('r', 'router', 1100, 80, { extra: 'kept' })], { custom: [1, 2] }) });
  const [dl] = await Promise.all([page.waitForEvent('download'), page.click('#bExport')]);
  assert.equal(dl.suggestedFilename(), 'home-network.json');
  const text = await readFile(await dl.path(), 'utf8');
  assert.equal(text, JSON.stringify(JSON.parse(text), null, 2), 'two-space indentation');
  const exported = JSON.parse(text);
  assert.deepEqual(Object.keys(exported), ['nodes', 'snap', 'seq', 'custom']);
  assert.equal(exported.nodes[0].extra, 'kept');
  assert.equal(await toastText(page), 'Exported (contains passwords — keep it safe)');

  const file = path.join(dir, 'load.json');
  await writeFile(file, JSON.stringify(FILE_DOC));
  await page.setInputFiles('#file', file);
  await page.waitForFunction(() => document.querySelectorAll('#nodes .node').length === 4);
  assert.equal(await toastText(page), 'Loaded');
  assert.equal(await page.$eval('#file', (f) => f.value), '', 'the chooser is emptied');
  const doc = await saved(page);
  assert.equal(doc.format, 'mine');
  assert.equal(doc.seq, 5, 'a file without seq continues after its records');
  assert.deepEqual(doc.nodes.map((n) => [n.parent, n.conn, n.on]), [
    [null, 'auto', true],
    [null, 'wired', false], // parent was the router: a cable to it
    ['n2bbb', 'auto', false],
    [null, 'auto', false], // its parent is gone
  ]);
  assert.deepEqual(doc.nodes[0].extra, { keep: true });
  assert.equal(await page.$$eval('.node[data-id="n4ddd"] .ico svg *', (e) => e.length), 0, 'an unknown kind has no icon');
  assert.equal(await page.isChecked('#snap'), true, 'a file without snap snaps');

  // Export again: the unknown members are still there.
  const [dl2] = await Promise.all([page.waitForEvent('download'), page.click('#bExport')]);
  const again = JSON.parse(await readFile(await dl2.path(), 'utf8'));
  assert.equal(again.format, 'mine');
  assert.deepEqual(again.nodes[0].extra, { keep: true });

  // The same file can be chosen again; Undo brings the previous map back.
  await page.setInputFiles('#file', file);
  await page.waitForFunction(() => document.querySelector('#toast').textContent === 'Loaded');
  await page.keyboard.press('Control+z');
  await page.keyboard.press('Control+z');
  assert.deepEqual((await cards(page)).map((c) => c.id), ['r']);
  assert.deepEqual(errors, []);
  await context.close();
});

test('Load refuses what is not a map, changes nothing and takes no Undo step', async () => {
  const { context, page } = await open(browser, { map: [rec('r', 'router', 1100, 80)] });
  const bad = ['not json', '[]', '{"nodes":{}}', '{"devices":[]}', '{"nodes":[1,2]}'];
  for (const [i, text] of bad.entries()) {
    const file = path.join(dir, `bad${i}.json`);
    await writeFile(file, text);
    await page.evaluate(() => (document.getElementById('toast').textContent = ''));
    await page.setInputFiles('#file', file);
    await page.waitForFunction(() => document.getElementById('toast').textContent !== '');
    assert.equal(await toastText(page), 'Not a valid network file', text);
  }
  assert.deepEqual((await cards(page)).map((c) => c.id), ['r']);
  await page.click('#bUndo');
  assert.equal(await toastText(page), 'Nothing to undo');

  // An empty map loads as empty, without a router.
  const file = path.join(dir, 'empty.json');
  await writeFile(file, '{"nodes":[]}');
  await page.setInputFiles('#file', file);
  await page.waitForFunction(() => document.querySelectorAll('#nodes .node').length === 0);
  assert.equal(await page.isVisible('#empty'), true);
  await context.close();
});

// The bridge calls of the map file; the start-up's update check and usage
// report go through the stand-in bridge too.
const fileCalls = (page) => page.evaluate(() => window.__calls.filter(([n]) => n === 'export_json' || n === 'import_json'));

test('installed program: Export and Load go through the bridge', async () => {
  const cases = [
    [{ export_json: { ok: '/home/u/Documents/home-network.json' } }, 'Saved to /home/u/Documents/home-network.json'],
    [{ export_json: { err: 'Permission denied (os error 13)' } }, 'Permission denied (os error 13)'],
  ];
  for (const [bridge, want] of cases) {
    const { context, page } = await open(browser, { map: mapOf([rec('r', 'router', 1100, 80)], { custom: 1 }), bridge });
    await page.click('#bExport');
    await page.waitForFunction(() => document.getElementById('toast').textContent !== '');
    assert.equal(await toastText(page), want);
    const [[name, args]] = await fileCalls(page);
    assert.equal(name, 'export_json');
    assert.equal(args.json, JSON.stringify(JSON.parse(args.json), null, 2));
    assert.equal(JSON.parse(args.json).custom, 1);
    await context.close();
  }

  const loads = [
    [{ import_json: { ok: JSON.stringify(FILE_DOC) } }, 'Loaded from Documents/home-network.json', 4],
    [{ import_json: { err: 'The map file was not found' } }, 'The map file was not found', 1],
    [{ import_json: { ok: '{"nodes":5}' } }, 'Not a valid network file', 1],
    [{ import_json: { ok: 42 } }, 'Not a valid network file', 1],
  ];
  for (const [bridge, want, count] of loads) {
    const { context, page } = await open(browser, { map: [rec('r', 'router', 1100, 80)], bridge });
    await page.click('#bLoad');
    await page.waitForFunction(() => document.getElementById('toast').textContent !== '');
    assert.equal(await toastText(page), want);
    assert.equal((await cards(page)).length, count);
    assert.deepEqual(await fileCalls(page), [['import_json', {}]]);
    await context.close();
  }
});

test('markup in a map file shows as text and runs nothing', async () => {
  const evil = '<img src=x onerror="window.__pwned=(window.__pwned||0)+1">';
  const quote = '"><svg onload="window.__pwned=1">';
  const nodes = [
    rec('r', 'router', 1100, 80, { name: evil, ip: quote, notes: evil }),
    rec('a"b<c>', 'switch', 400, 300, { name: quote, ip: evil, port: evil, parent: 'x' }),
    rec('p', 'pc', 400, 600, { name: evil, parent: 'a"b<c>', port: quote }),
  ];
  const file = path.join(dir, 'evil.json');
  await writeFile(file, mapOf(nodes));
  // Both ways in: from storage at start-up and through Load.
  const { context, page, errors } = await open(browser, { map: nodes });
  await page.setInputFiles('#file', file);
  await page.waitForFunction(() => document.getElementById('toast').textContent === 'Loaded');
  await page.waitForTimeout(200);
  const c = await cards(page);
  assert.deepEqual(c.map((x) => [x.name, x.ip]), [[evil, quote], [quote, evil], [evil, '']]);
  assert.equal(await page.$$eval('img', (i) => i.length), 0);
  assert.equal(await page.$$eval('#nodes svg[onload], #links svg[onload]', (i) => i.length), 0);
  const labels = await page.$$eval('#links .lbl text', (t) => t.map((x) => x.textContent));
  assert.deepEqual(labels, [evil, quote]);
  const tips = await page.$$eval('#links .cpill title', (t) => t.map((x) => x.textContent));
  assert.ok(tips.includes(`${evil}: Wired (from what it is connected through). Click to change.`));
  // The identifier with markup characters still works for the pill.
  await page.click('#links .cpill[data-id="p"]');
  assert.equal(await toastText(page), `${evil}: Wired (set by you)`);
  assert.equal(await page.evaluate(() => window.__pwned), undefined);
  assert.deepEqual(errors, []);
  await context.close();
});
