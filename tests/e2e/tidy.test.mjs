// Tidy, the devices a scan adds, and the map as a picture, in a real browser
// at the usual window size.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { readFile } from 'node:fs/promises';
import { launch } from './browser.mjs';
import { open, rec, saved, clashes, drag, center } from './editor-kit.mjs';
import { bigMap } from '../../bench/big-map.mjs';

const VIEW = { width: 1600, height: 1000 };
let browser;
before(async () => {
  browser = await launch();
});
after(async () => {
  await browser?.close();
});

// Thirteen devices on the router's row, as the lattice used to leave them.
const home = () => [rec('n1r', 'router', 1100, 80, { on: true }), ...Array.from({ length: 13 }, (_, i) => rec('d' + i, i % 3 ? 'phone' : 'pc', 60 + 150 * i + (i >= 7 ? 150 : 0), 60, { on: i % 2 === 0 }))];
const tree = () => [
  rec('n1r', 'router', 600, 60, { on: true }),
  rec('sw', 'switch', 200, 300),
  rec('ap', 'ap', 1000, 300),
  ...[0, 1, 2, 3].map((i) => rec('pc' + i, 'pc', 60 + i * 150, 600, { parent: 'sw', port: 'LAN' + (i + 1) })),
  ...[0, 1, 2, 3, 4].map((i) => rec('ph' + i, 'phone', 800 + i * 150, 600, { parent: 'ap' })),
  rec('fp', 'port', 400, 300, { parent: 'sw' }),
];

const zoomNow = (page) => page.$eval('#zPct', (z) => parseInt(z.textContent, 10) / 100);
const inView = (page) =>
  page.evaluate(() => {
    const wrap = document.getElementById('wrap');
    const r = wrap.getBoundingClientRect();
    return [...document.querySelectorAll('#nodes .node')].every((el) => {
      const c = el.getBoundingClientRect();
      return c.left >= r.left - 1 && c.top >= r.top - 1 && c.right <= r.left + wrap.clientWidth + 1 && c.bottom <= r.top + wrap.clientHeight + 1;
    });
  });

const MAPS = [
  { name: 'home', nodes: home, how: 'button', zoom: 0.5 },
  { name: 'tree', nodes: tree, how: 'key', zoom: 0.5 },
  // The router's 96 lines fan out round it: Fit shows it whole at about 13%.
  { name: 'full /24', nodes: () => bigMap().nodes, how: 'key', zoom: 0.12 },
];

test('Tidy: no card on a card, no line through a card, every device below its uplink, fitted, one Undo', async (t) => {
  for (const m of MAPS) {
    const { context, page, errors } = await open(browser, { map: m.nodes(), viewport: VIEW });
    const button = await page.$eval('#bTidy', (b) => [b.title, b.textContent, !!b.querySelector('svg.ic')]);
    assert.deepEqual(button, ['Arrange the devices under their connections', 'Tidy', true]);
    const stored = await page.evaluate(() => localStorage.getItem('zemvo'));
    if (m.how === 'button') await page.click('#bTidy');
    else await page.keyboard.press('t');
    const got = await clashes(page);
    assert.deepEqual(got.overlaps, [], m.name);
    assert.deepEqual(got.above, [], m.name);
    assert.deepEqual(got.through, [], m.name);
    const z = await zoomNow(page);
    assert.ok(z >= m.zoom, `${m.name}: fitted at ${z}`);
    t.diagnostic(`${m.name}: ${got.through.length} lines through cards, Fit at ${Math.round(z * 100)}%`);
    assert.equal(await inView(page), true, `${m.name}: every card in view`);
    const after = await saved(page);
    assert.notDeepEqual(after.nodes.map((n) => [n.x, n.y]), JSON.parse(stored).nodes.map((n) => [n.x, n.y]));
    await page.click('#bUndo');
    assert.equal(JSON.stringify(await saved(page)), stored, `${m.name}: one Undo puts every device back`);
    assert.deepEqual(errors, []);
    await context.close();
  }
});

test('the T key waits while the user types or a dialog is open', async () => {
  const { context, page } = await open(browser, { map: home(), viewport: VIEW });
  const stored = await page.evaluate(() => localStorage.getItem('zemvo'));
  await page.click('.node[data-id="d3"] .nm');
  await page.keyboard.press('End');
  await page.keyboard.press('t');
  await page.click('#bImage');
  await page.keyboard.press('t');
  const doc = await saved(page);
  assert.deepEqual(doc.nodes.map((n) => [n.x, n.y]), JSON.parse(stored).nodes.map((n) => [n.x, n.y]));
  assert.equal(doc.nodes.find((n) => n.id === 'd3').name, 'd3t', 'typed into the name instead');
  await context.close();
});

// A stand-in bridge whose scan answers with these hosts.
const hostEntry = (ip, extra = {}) => ({ ip, mac: '', vendor: '', hostname: '', private_mac: false, link: '', is_self: false, online: true, ...extra });
const scanAnswer = (n) => ({
  local_ip: '192.168.1.23',
  subnet: '192.168.1.0/24',
  gateway: '192.168.1.1',
  hosts: [hostEntry('192.168.1.1', { mac: '3c:52:82:00:00:01' }), ...Array.from({ length: n }, (_, i) => hostEntry('192.168.1.' + (10 + i), { private_mac: i % 2 === 1, link: i % 2 ? 'wifi' : '' }))],
});

test('Auto trace into a fresh start: the whole map arranged, the new devices marked until moved or opened, when they were seen', async () => {
  const { context, page, errors } = await open(browser, { viewport: VIEW, bridge: { scan_network: { ok: scanAnswer(13) }, check_update: { ok: {} }, send_ping: { ok: false } } });
  await page.click('#bScan');
  await page.waitForFunction(() => document.getElementById('toast').textContent.startsWith('Scanned '));
  assert.deepEqual(await clashes(page), { overlaps: [], through: [], above: [] });
  assert.ok((await zoomNow(page)) >= 0.5);
  assert.equal(await inView(page), true);
  const fresh = () => page.$$eval('#nodes .node', (els) => els.filter((e) => e.classList.contains('fresh')).map((e) => e.querySelector('.ip').textContent));
  const found = Array.from({ length: 13 }, (_, i) => '192.168.1.' + (10 + i));
  assert.deepEqual(await fresh(), found, 'the router was there before: no mark');
  assert.equal(await page.$eval('.node.fresh', (e) => getComputedStyle(e, '::after').content), '"NEW"');

  // Moving one takes its mark off; so does opening one.
  const first = await center(page, '.node.fresh .ico >> nth=0');
  await drag(page, first, { x: first.x + 30, y: first.y + 40 });
  assert.deepEqual(await fresh(), found.slice(1));
  await page.dblclick('.node.fresh .ico >> nth=0');
  const seen = await page.$eval('#devSeen', (p) => p.textContent);
  const stamp = (await saved(page)).nodes.find((n) => n.ip === '192.168.1.11').firstSeen;
  const local = await page.evaluate((s) => new Date(s).toLocaleString(undefined, { dateStyle: 'medium', timeStyle: 'short' }), stamp);
  assert.equal(seen, `First seen ${local}, last seen ${local}. Online since ${local}`);
  await page.click('#dDone');
  assert.deepEqual(await fresh(), found.slice(2));
  // The marks outlive a reload; the next scan's additions replace them.
  await page.reload();
  assert.deepEqual(await fresh(), found.slice(2));
  assert.deepEqual(errors, []);
  await context.close();
});

test('the picture: names with markup or controls stay text, no secret is in it, it stands on its own, the PNG is twice the size', async () => {
  // Markup, and characters XML does not allow at all (a control, a lone surrogate).
  const evil = '<img src=x onerror=alert(1)>&"\'</svg>\u0001\u000b\ud800<script>alert(2)</script>';
  const map = [
    rec('n1r', 'router', 400, 60, { on: true, ip: '10.0.0.1', pass: 'R0UTER-PASS', admin: 'ADMIN-PASS', user: 'root-user', notes: 'secret note' }),
    rec('n2p', 'pc', 200, 300, { name: evil, ip: '10.0.0.2', pass: 'PC-PASS', notes: 'another secret' }),
    rec('n3p', 'phone', 600, 300, { conn: 'wifi', port: 'LAN<2>' }),
  ];
  const { context, page, errors } = await open(browser, { map, viewport: VIEW });
  await page.click('#bImage');
  assert.equal(await page.isVisible('#mImg'), true);
  assert.deepEqual(await page.$$eval('#mImg .btns button', (b) => b.map((x) => [x.id, x.textContent])), [['imgSvg', 'SVG'], ['imgPng', 'PNG']]);
  const [dl] = await Promise.all([page.waitForEvent('download'), page.click('#imgSvg')]);
  assert.equal(dl.suggestedFilename(), 'home-network.svg');
  assert.equal(await page.isHidden('#mImg'), true);
  const svg = await readFile(await dl.path(), 'utf8');
  for (const secret of ['R0UTER-PASS', 'ADMIN-PASS', 'root-user', 'secret note', 'PC-PASS', 'another secret']) assert.ok(!svg.includes(secret), secret);
  assert.ok(!/<script|<img|onerror|href|url\(|<foreignObject/i.test(svg), 'nothing that runs or loads');

  // Opened on its own, as a browser shows a saved file.
  const alone = await context.newPage();
  const dialogs = [];
  alone.on('dialog', (d) => {
    dialogs.push(d.message());
    d.dismiss();
  });
  await alone.goto('data:image/svg+xml;base64,' + Buffer.from(svg).toString('base64'));
  const shown = await alone.evaluate(() => ({
    root: document.documentElement.localName,
    broken: document.getElementsByTagName('parsererror').length,
    texts: [...document.querySelectorAll('text')].map((t) => t.textContent),
    w: document.documentElement.getBoundingClientRect().width,
  }));
  assert.equal(shown.root, 'svg');
  assert.equal(shown.broken, 0);
  assert.deepEqual(dialogs, []);
  assert.ok(shown.texts.includes('10.0.0.1') && shown.texts.includes('LAN<2>'), shown.texts.join('|'));
  assert.ok(shown.texts.some((t) => t.startsWith('<img src=x')), 'the name shows as text');
  await alone.close();

  await page.click('#bImage');
  const [png] = await Promise.all([page.waitForEvent('download'), page.click('#imgPng')]);
  assert.equal(png.suggestedFilename(), 'home-network.png');
  const bytes = await readFile(await png.path());
  assert.equal(bytes.subarray(1, 4).toString(), 'PNG');
  const [w, h] = /width="(\d+)" height="(\d+)"/.exec(svg).slice(1).map(Number);
  assert.deepEqual([bytes.readUInt32BE(16), bytes.readUInt32BE(20)], [2 * w, 2 * h]);
  assert.deepEqual(errors, []);
  await context.close();
});

test('the picture in the installed program goes to the native side, which names where it went', async () => {
  const where = '/home/u/Documents/home-network.svg';
  const { context, page } = await open(browser, {
    map: [rec('n1r', 'router', 400, 60, { name: 'A & B' })],
    viewport: VIEW,
    bridge: { export_image: { ok: where }, check_update: { ok: {} }, send_ping: { ok: false } },
  });
  await page.click('#bImage');
  await page.click('#imgSvg');
  await page.waitForFunction(() => window.__calls.some(([n]) => n === 'export_image'));
  const [, args] = await page.evaluate(() => window.__calls.find(([n]) => n === 'export_image'));
  assert.equal(args.format, 'svg');
  assert.ok(args.data.startsWith('<svg xmlns="http://www.w3.org/2000/svg"') && args.data.includes('>A &amp; B</text>'));
  await page.waitForFunction((w) => document.getElementById('toast').textContent === 'Saved to ' + w, where);
  await page.click('#bImage');
  await page.click('#imgPng');
  await page.waitForFunction(() => window.__calls.filter(([n]) => n === 'export_image').length === 2);
  const png = await page.evaluate(() => window.__calls.filter(([n]) => n === 'export_image')[1][1]);
  assert.equal(png.format, 'png');
  assert.equal(Buffer.from(png.data, 'base64').subarray(1, 4).toString(), 'PNG');
  await context.close();
});

test('a picture larger than a canvas may be still saves as a PNG, made smaller to fit, and says so; never an empty file', async () => {
  const where = '/home/u/Documents/home-network.png';
  // A card 40000 px out: at twice the picture's scale, wider than any canvas.
  const map = [rec('n1r', 'router', 400, 60, { on: true }), rec('far', 'pc', 40000, 900)];
  const { context, page } = await open(browser, {
    map,
    viewport: VIEW,
    bridge: { export_image: { ok: where }, check_update: { ok: {} }, send_ping: { ok: false } },
  });
  await page.click('#bImage');
  await page.click('#imgPng');
  await page.waitForFunction(() => window.__calls.some(([n]) => n === 'export_image') || /PNG/.test(document.getElementById('toast').textContent));
  const calls = await page.evaluate(() => window.__calls.filter(([n]) => n === 'export_image').map(([, a]) => a));
  assert.equal(calls.length, 1);
  const bytes = Buffer.from(calls[0].data, 'base64');
  assert.equal(bytes.subarray(1, 4).toString(), 'PNG');
  const [w, h] = [bytes.readUInt32BE(16), bytes.readUInt32BE(20)];
  assert.ok(w <= 16384 && h <= 16384 && w > 8000 && h > 200, `${w} x ${h}`);
  await page.waitForFunction((t) => document.getElementById('toast').textContent === t, `Saved to ${where} (made smaller: the map is larger than a PNG can be)`);
  await context.close();
});
