// The page with axe-core: no violations on the map, in each dialog and in
// the list of devices and the log of changes, in every theme; each dialog is named, keeps the focus
// while open and gives it back when it closes.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { launch } from './browser.mjs';
import { open } from './editor-kit.mjs';
import { THEMES, MIXED, axeViolations, active, tabTo } from './access-kit.mjs';
import { seedScript } from '../../bench/history-seed.mjs';

let browser;
before(async () => {
  browser = await launch();
});
after(async () => {
  await browser?.close();
});

// Each dialog: how it is opened from the keyboard (the focused element then
// presses Enter, or a key is pressed on the map), and the backdrop it shows.
const DIALOGS = [
  ['Settings', '#bSet', 'mSet'],
  ['Clear', '#bClear', 'mClr'],
  ['Picture', '#bImage', 'mImg'],
  ['Auto trace paste', '#bScan', 'mScan'],
  ['Devices list', '#bList', 'mList'],
  ['Changes log', '#bLog', 'mLog'],
  ['Shortcuts', '#bHelp', 'mHelp'],
  ['Device', '#nodes .node[data-id="n3aaa"]', 'mDev'],
];

for (const theme of THEMES) {
  test(`axe-core finds nothing on the map, in each dialog and in the list (${theme})`, async () => {
    const { context, page, errors } = await open(browser, { map: MIXED, entries: { 'zemvo-theme': theme, 'zemvo-new': '["n4aaa"]' }, viewport: { width: 1400, height: 900 } });
    // A day of rounds, so the log has rows and the device dialog its strips.
    await page.addScriptTag({ content: await seedScript() });
    await page.evaluate((nodes) => window.seedHistory({ nodes, rounds: 288 }), MIXED.map(({ id, name, ip, mac }) => ({ id, name, ip, mac })));
    await page.reload();
    assert.equal(await page.evaluate(() => document.documentElement.dataset.theme), theme);
    assert.deepEqual(await axeViolations(page), [], 'the map');
    // Zoomed out to the far form, and back.
    await page.keyboard.press('0');
    for (let i = 0; i < 4; i++) await page.keyboard.press('-');
    assert.ok(await page.evaluate(() => document.getElementById('canvas').classList.contains('far')), 'the far form');
    assert.deepEqual(await axeViolations(page), [], 'the map in the far form');
    await page.keyboard.press('0');
    for (const [what, opener, id] of DIALOGS) {
      await page.focus(opener);
      await page.keyboard.press('Enter');
      await page.waitForSelector(`#${id}:not([hidden])`);
      if (id === 'mLog') await page.waitForSelector('#logTable tbody tr');
      if (id === 'mDev') await page.waitForSelector('#devHist .strip');
      const inside = await page.evaluate((id) => document.getElementById(id).contains(document.activeElement), id);
      assert.ok(inside, `${what}: the dialog takes the focus`);
      const name = await page.evaluate((id) => {
        const box = document.querySelector(`#${id} [role="dialog"], #${id} [role="alertdialog"]`);
        return document.getElementById(box.getAttribute('aria-labelledby'))?.textContent.trim();
      }, id);
      assert.ok(name, `${what}: the dialog has a name`);
      assert.deepEqual(await axeViolations(page), [], what);
      // Tab goes round inside the dialog: as many presses as it has controls
      // come back to where they started, and Shift+Tab goes back round.
      const stops = await page.evaluate((id) => {
        window.__start = document.activeElement;
        const box = document.querySelector(`#${id} .modal`);
        return [...box.querySelectorAll('button, input, select, textarea, [tabindex="0"]')].filter((el) => !el.disabled && el.getClientRects().length > 0).length;
      }, id);
      for (let i = 0; i < stops; i++) await page.keyboard.press('Tab');
      assert.ok(await page.evaluate(() => document.activeElement === window.__start), `${what}: Tab goes round ${stops} controls`);
      await page.keyboard.press('Shift+Tab');
      await page.keyboard.press('Tab');
      assert.ok(await page.evaluate(() => document.activeElement === window.__start), `${what}: Shift+Tab goes back`);
      await page.keyboard.press('Escape');
      await page.waitForSelector(`#${id}[hidden]`, { state: 'attached' });
      assert.ok(await page.evaluate((s) => document.activeElement === document.querySelector(s), opener), `${what}: the focus comes back (${await active(page)})`);
    }
    assert.deepEqual(errors, []);
    await context.close();
  });
}

test('the list of devices sorts by any column, filters, and opens a device over itself', async () => {
  const { context, page, errors } = await open(browser, { map: MIXED });
  await page.locator('#nodes .node').first().focus();
  await page.keyboard.press('d');
  await page.waitForSelector('#mList:not([hidden])');
  assert.equal(await active(page), 'listFilter');
  const column = (i) => page.$$eval(`#listTable tbody tr`, (rows, i) => rows.map((r) => r.cells[i].textContent), i);
  const sorted = () => page.$$eval('#listTable th[aria-sort]', (ths) => ths.map((t) => `${t.dataset.col}:${t.getAttribute('aria-sort')}`));
  assert.deepEqual(await sorted(), ['name:ascending']);
  assert.deepEqual(await column(0), ['Desk PC', 'Free port', 'NAS', 'Phone', 'Router', 'Switch']);
  // Each column from the keyboard: Tab to its button, Enter; again for descending.
  const cases = [
    ['ip', 2, ['10.77.0.1', '10.77.0.2', '10.77.0.9', '10.77.0.20', '10.77.0.31', '']],
    ['maker', 3, ['Acme Mobile', '', '', '', '', '']],
    ['online', 4, ['No', 'No', 'Yes', 'Yes', 'Yes', 'Yes']],
    ['services', 6, ['None found', 'SSH, File sharing (445)', 'Web (80), Web (443)', '', '', '']],
    ['kind', 1, ['Free Port', 'NAS', 'PC', 'Phone', 'Router', 'Switch']],
  ];
  for (const [key, col, want] of cases) {
    await tabTo(page, `[data-sort="${key}"]`);
    await page.keyboard.press('Enter');
    assert.deepEqual(await sorted(), [`${key}:ascending`]);
    const got = await column(col);
    assert.deepEqual(got.slice(0, want.filter(Boolean).length), want.filter(Boolean), key);
    await page.keyboard.press('Enter');
    assert.deepEqual(await sorted(), [`${key}:descending`]);
    assert.ok(await page.evaluate((k) => document.activeElement.dataset.sort === k, key), `${key}: the focus stays on the column's button`);
  }
  await tabTo(page, '#listFilter', { back: true });
  await page.keyboard.type('10.77.0.2');
  assert.deepEqual(await column(0), ['Switch', 'Desk PC'], 'still by kind, descending');
  assert.equal(await page.textContent('#listCount'), '2 of 6 devices');
  // A row opens its device over the list; Escape closes only that dialog.
  await tabTo(page, 'button.open[data-id="n3aaa"]');
  await page.keyboard.press('Enter');
  await page.waitForSelector('#mDev:not([hidden])');
  assert.equal(await page.textContent('#devBox h2'), 'Desk PC');
  await page.fill('#f-name', 'Office PC');
  await page.keyboard.press('Escape');
  await page.waitForSelector('#mDev[hidden]', { state: 'attached' });
  assert.equal(await page.isVisible('#mList'), true, 'the list stays open');
  assert.equal(await page.evaluate(() => document.activeElement.dataset.id), 'n3aaa', 'the focus is back on the row');
  assert.deepEqual(await column(0), ['Switch', 'Office PC'], 'the list shows the edit');
  await page.keyboard.press('Escape');
  assert.equal(await page.isVisible('#mList'), false);
  assert.deepEqual(errors, []);
  await context.close();
});
