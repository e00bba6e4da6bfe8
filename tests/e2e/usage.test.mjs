// The usage report in Chromium: with a stand-in bridge, and as the browser version.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { launch } from './browser.mjs';
import { openWithBridge, calls } from './stand-in-bridge.mjs';

const TEN_MINUTES = 600_000;

let browser;
before(async () => {
  browser = await launch();
});
after(async () => {
  await browser?.close();
});

const stored = (page, key) => page.evaluate((k) => localStorage.getItem(k), key);

test('first start: an ID is made and kept, "start" goes out after the update check, then "alive" every ten minutes', async () => {
  const { context, page, errors } = await openWithBridge(browser, { answers: { send_ping: { ok: true } } });
  await page.clock.runFor(1);
  const id = await stored(page, 'zemvo-id');
  assert.match(id, /^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/);
  const locale = await page.evaluate(() => navigator.language.split(/[@.]/)[0]);
  const start = await calls(page);
  assert.deepEqual(start.map((c) => c.name), ['check_update', 'send_ping']);
  assert.deepEqual(start[1].args, { installId: id, locale, state: 'start' });

  await page.clock.pauseAt(start[1].at + TEN_MINUTES - 1);
  assert.equal((await calls(page, 'send_ping')).length, 1, 'not before ten minutes');
  await page.clock.runFor(1 + TEN_MINUTES);
  const pings = await calls(page, 'send_ping');
  assert.deepEqual(
    pings.map((c) => [c.args.state, c.args.installId, c.at - start[1].at]),
    [['start', id, 0], ['alive', id, TEN_MINUTES], ['alive', id, 2 * TEN_MINUTES]],
  );
  assert.deepEqual(errors, []);
  await context.close();
});

test('switched off, nothing is sent; any other stored value counts as on', async () => {
  for (const [value, sends] of [['off', false], ['no', true], ['0', true]]) {
    const { context, page } = await openWithBridge(browser, { storage: { 'zemvo-stats': value } });
    await page.clock.runFor(3 * TEN_MINUTES);
    assert.equal((await calls(page, 'send_ping')).length, sends ? 4 : 0, value);
    assert.equal((await calls(page, 'check_update')).length, 1, 'the update check is not affected');
    await context.close();
  }
});

test('the switch is read at every report', async () => {
  const { context, page } = await openWithBridge(browser);
  await page.clock.runFor(1);
  await page.evaluate(() => localStorage.setItem('zemvo-stats', 'off'));
  await page.clock.runFor(2 * TEN_MINUTES);
  assert.deepEqual((await calls(page, 'send_ping')).map((c) => c.args.state), ['start']);
  await page.evaluate(() => localStorage.setItem('zemvo-stats', 'on'));
  await page.clock.runFor(TEN_MINUTES);
  assert.deepEqual((await calls(page, 'send_ping')).map((c) => c.args.state), ['start', 'alive']);
  await context.close();
});

test('a stored ID that is not valid is replaced before the report; a valid one stays', async () => {
  const valid = 'abcdef12-3456';
  for (const [id, kept] of [['ABCDEFGH-1234', false], ['abcdefg', false], ['a'.repeat(65), false], [valid, true]]) {
    const { context, page } = await openWithBridge(browser, { storage: { 'zemvo-id': id } });
    await page.clock.runFor(1);
    const now = await stored(page, 'zemvo-id');
    assert.equal(now === id, kept, id);
    assert.deepEqual((await calls(page, 'send_ping')).map((c) => c.args.installId), [now]);
    await context.close();
  }
});

test('a failed report changes nothing and the next one goes out on time', async () => {
  const { context, page, errors } = await openWithBridge(browser, { answers: { send_ping: { err: 'internal error' } } });
  await page.clock.runFor(TEN_MINUTES + 1);
  assert.equal((await calls(page, 'send_ping')).length, 2);
  assert.deepEqual(errors, []);
  await context.close();
});

test('the browser version never reports and makes no ID', async () => {
  const { context, page, errors } = await openWithBridge(browser, { bridge: false });
  await page.clock.runFor(3 * TEN_MINUTES);
  assert.equal(await stored(page, 'zemvo-id'), null);
  assert.deepEqual(await page.evaluate(() => performance.getEntriesByType('resource').length), 0);
  assert.deepEqual(errors, []);
  await context.close();
});
