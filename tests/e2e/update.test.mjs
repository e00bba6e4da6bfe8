// The update notice in Chromium: with a stand-in bridge, and as the browser version.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { launch } from './browser.mjs';
import { openWithBridge, calls, setAnswer } from './stand-in-bridge.mjs';

const SIX_HOURS = 21_600_000;
const URL = 'https://updates.zemvo.example/brisvel/';
const newer = { ok: { available: true, current: '1.0.16', latest: '1.0.17', source: 'update feed', url: URL } };
const same = { ok: { available: false, current: '1.0.16', latest: '1.0.16', source: 'version.json', url: URL } };
const nothing = { ok: { available: false, current: '1.0.16', latest: null, url: URL } };

let browser;
before(async () => {
  browser = await launch();
});
after(async () => {
  await browser?.close();
});

const visible = (page, id) => page.$eval(`#${id}`, (el) => !el.hidden && getComputedStyle(el).display !== 'none');

test('the button shows only when a newer version is known', async () => {
  const cases = [
    [newer, true],
    [same, false],
    [nothing, false],
    [{ err: 'internal error' }, false],
  ];
  for (const [answer, shown] of cases) {
    const { context, page, errors } = await openWithBridge(browser, { answers: { check_update: answer } });
    await page.clock.runFor(1);
    assert.equal(await visible(page, 'bUpd'), shown, JSON.stringify(answer));
    assert.equal((await calls(page, 'check_update')).length, 1);
    assert.deepEqual(errors, []);
    await context.close();
  }
});

test('the button: primary style, the down icon, pulsing', async () => {
  const { context, page } = await openWithBridge(browser, { answers: { check_update: newer } });
  await page.clock.runFor(1);
  const look = await page.$eval('#bUpd', (b) => {
    const s = getComputedStyle(b);
    return {
      classes: [...b.classList].sort(),
      text: b.textContent,
      icon: !!b.querySelector('svg.ic'),
      after: b.previousElementSibling.id,
      animation: [s.animationDuration, s.animationTimingFunction, s.animationIterationCount],
    };
  });
  assert.deepEqual(look, {
    classes: ['pri', 'upd'],
    text: 'Update available',
    icon: true,
    after: 'title',
    animation: ['1.8s', 'ease-in-out', 'infinite'],
  });
  // Half-way through the cycle the button is at its faintest.
  const opacity = await page.$eval('#bUpd', (b) => {
    const [anim] = b.getAnimations();
    anim.pause();
    anim.currentTime = 900;
    return Number(getComputedStyle(b).opacity);
  });
  assert.ok(Math.abs(opacity - 0.55) < 0.01, String(opacity));
  await context.close();
});

test('the dialog asks, Yes hands over the download page and closes at once', async () => {
  const { context, page, errors } = await openWithBridge(browser, {
    answers: { check_update: newer, open_download_page: { err: 'No such file or directory (os error 2)' } },
  });
  await page.clock.runFor(1);
  await page.click('#bUpd');
  assert.equal(await visible(page, 'mUpd'), true);
  assert.equal(
    await page.textContent('#updP'),
    'Do you want to update to the latest version (1.0.17)? Yes opens the download page in your web browser. ' +
      'You have 1.0.16; the website lists 1.0.17 (from the update feed).',
  );
  assert.equal(await page.evaluate(() => document.activeElement.id), 'updYes');
  assert.equal(await page.textContent('#updT'), 'Update available');
  assert.deepEqual(await page.$$eval('#mUpd button', (bs) => bs.map((b) => [b.id, b.textContent, b.className])), [
    ['updNo', 'No', ''],
    ['updYes', 'Yes', 'pri'],
  ]);

  // The hand-off fails here; the dialog closes all the same and nothing is shown.
  await page.click('#updYes');
  assert.equal(await visible(page, 'mUpd'), false);
  assert.deepEqual(await calls(page, 'open_download_page').then((c) => c.map((x) => x.args)), [{}]);
  await page.clock.runFor(3000);
  assert.equal(await page.$eval('#toast', (t) => t.classList.contains('show')), false);

  // No, a press on the backdrop and Escape close it without a hand-off.
  for (const close of [() => page.click('#updNo'), () => page.mouse.click(5, 795), () => page.keyboard.press('Escape')]) {
    await page.click('#bUpd');
    assert.equal(await visible(page, 'mUpd'), true);
    await close();
    assert.equal(await visible(page, 'mUpd'), false);
  }
  assert.equal((await calls(page, 'open_download_page')).length, 1);
  assert.deepEqual(errors, []);
  await context.close();
});

test('the check repeats every six hours; each answer replaces the last, a failure keeps it', async () => {
  const { context, page } = await openWithBridge(browser, { answers: { check_update: newer } });
  await page.clock.runFor(1);
  assert.equal(await visible(page, 'bUpd'), true);
  const [{ at: first }] = await calls(page, 'check_update');

  await setAnswer(page, 'check_update', { err: 'internal error' });
  await page.clock.pauseAt(first + SIX_HOURS - 1);
  assert.equal((await calls(page, 'check_update')).length, 1, 'not before six hours');
  await page.clock.runFor(1);
  assert.equal((await calls(page, 'check_update')).length, 2);
  assert.equal(await visible(page, 'bUpd'), true, 'a failed check leaves the button');

  await setAnswer(page, 'check_update', nothing);
  await page.clock.runFor(SIX_HOURS);
  assert.equal(await visible(page, 'bUpd'), false, 'nothing found hides it again');

  const at = (await calls(page, 'check_update')).map((c) => c.at - first);
  assert.deepEqual(at, [0, SIX_HOURS, 2 * SIX_HOURS]);
  await context.close();
});

test('the browser version never checks and makes no request', async () => {
  const { context, page, errors } = await openWithBridge(browser, { bridge: false });
  const requests = [];
  page.on('request', (r) => requests.push(r.url()));
  await page.clock.runFor(2 * SIX_HOURS + 1);
  assert.equal(await visible(page, 'bUpd'), false);
  assert.deepEqual(requests, [], 'nothing after start');
  // Nor at start, before the listener was attached: the page fetched nothing at all.
  assert.deepEqual(await page.evaluate(() => performance.getEntriesByType('resource').map((e) => e.name)), []);
  assert.deepEqual(errors, []);
  await context.close();
});
