// Hostile and unlucky maps in a real browser: storage that is full, and a
// stored map whose devices share an identifier.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { writeFile, mkdtemp } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { launch } from './browser.mjs';
import { open, rec, mapOf, cards, saved, typeInField } from './editor-kit.mjs';

const NOT_KEPT = "Changes are not being kept: this page's storage is full or unavailable. Use Export to save them.";
const LOAD_NOT_KEPT = "Loaded, but it is not being kept: this page's storage is full or unavailable. Use Export to save it.";

let browser;
let dir;
before(async () => {
  browser = await launch();
  dir = await mkdtemp(path.join(tmpdir(), 'zemvo-storage-'));
});
after(async () => {
  await browser?.close();
});

// Fills the origin's storage quota with other keys until not even 16
// characters more fit; the map's own key keeps what it holds.
const fillQuota = (page) =>
  page.evaluate(() => {
    let chunk = 'x'.repeat(1 << 20);
    for (let i = 0; chunk.length >= 16; i++) {
      try {
        localStorage.setItem('filler' + i, chunk);
      } catch {
        chunk = chunk.slice(0, chunk.length >> 1);
      }
    }
  });

const freeQuota = (page) =>
  page.evaluate(() => Object.keys(localStorage).filter((k) => k.startsWith('filler')).forEach((k) => localStorage.removeItem(k)));

// Every text the toast shows, in order, even a repeat of the same text.
const recordToasts = (page) =>
  page.evaluate(() => {
    window.__toasts = [];
    const el = document.getElementById('toast');
    new MutationObserver(() => window.__toasts.push(el.textContent)).observe(el, { childList: true, characterData: true, subtree: true });
  });

// Waits until the toast has shown `text` (read from the record, so a slow
// machine cannot miss a toast that has already gone).
const toastShown = (page, text) => page.waitForFunction((t) => window.__toasts.includes(t), text);

async function place(page, type, times) {
  for (let i = 0; i < times; i++) {
    await page.click(`#palette .pal[data-t="${type}"]`);
    await page.waitForTimeout(260); // each placement its own write
  }
}

test('storage full: editing goes on, the user is told once, and Load does not claim a map it could not keep', async () => {
  const { context, page, errors } = await open(browser, { map: [rec('r', 'router', 1100, 80)] });
  await fillQuota(page);
  await recordToasts(page);

  await place(page, 'pc', 4);
  assert.equal((await cards(page)).length, 5, 'every device placed is on the map');
  const told = await page.evaluate(() => window.__toasts);
  assert.equal(told.filter((t) => t === NOT_KEPT).length, 1, JSON.stringify(told));

  // A map far larger than the room left.
  const big = Array.from({ length: 300 }, (_, i) => rec('d' + i, 'pc', (i % 20) * 120, Math.floor(i / 20) * 120, { notes: 'n'.repeat(200) }));
  const file = path.join(dir, 'big.json');
  await writeFile(file, mapOf(big));
  await page.setInputFiles('#file', file);
  await toastShown(page, LOAD_NOT_KEPT);
  assert.equal((await cards(page)).length, 300, 'the map is loaded all the same');
  assert.ok(!(await page.evaluate(() => window.__toasts)).includes('Loaded'), 'never a bare "Loaded"');

  // The warnings were true: after a reload the map is the one storage holds.
  await page.reload();
  assert.deepEqual((await cards(page)).map((c) => c.id), ['r']);

  // With room again, the next change is kept and Load says only "Loaded".
  await freeQuota(page);
  await recordToasts(page);
  await place(page, 'nas', 1);
  assert.equal((await saved(page)).nodes.length, 2);
  await page.setInputFiles('#file', file);
  await toastShown(page, 'Loaded');
  assert.equal((await saved(page)).nodes.length, 300);
  assert.deepEqual(await page.evaluate(() => window.__toasts.filter((t) => t !== 'Loaded')), []);
  assert.deepEqual(errors, []);
  await context.close();
});

test('a stored map whose devices share an identifier: editing one card changes only its own device', async () => {
  const map = mapOf([
    rec('r', 'router', 1100, 80),
    rec('s', 'switch', 300, 300, { name: 'First' }),
    rec('s', 'switch', 700, 300, { name: 'Second' }),
    rec('pc', 'pc', 300, 600, { parent: 's' }),
  ]);
  const { context, page, errors } = await open(browser, { map });
  const ids = (await cards(page)).map((c) => c.id);
  assert.equal(new Set(ids).size, 4, JSON.stringify(ids));
  await typeInField(page, '#nodes .node:nth-child(3) .nm', 'Renamed');
  const doc = await saved(page);
  assert.deepEqual(doc.nodes.map((n) => n.name), ['r', 'First', 'Renamed', 'pc']);
  assert.equal(doc.nodes[1].id, 's', 'the first keeps its identifier');
  assert.equal(doc.nodes[3].parent, 's', 'the link still goes to the first');
  assert.deepEqual(errors, []);
  await context.close();
});
