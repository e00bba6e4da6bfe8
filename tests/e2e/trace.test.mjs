// Auto trace, Check all and the paste dialog in a real browser: with a
// stand-in bridge whose answers the test releases, and as the browser version
// against local servers on 127.0.0.1.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { createServer } from 'node:http';
import net from 'node:net';
import { launch, openPage } from './browser.mjs';
import { open, rec, mapOf, cards, saved, clashes } from './editor-kit.mjs';
import { ICONS } from '../../src/js/map/icons.js';

const ARP_SAMPLE = readFileSync(new URL('../../native/tests/data/windows/arp-a.txt', import.meta.url), 'utf8');

let browser;
before(async () => {
  browser = await launch();
});
after(async () => {
  await browser?.close();
});

// A bridge whose every call waits until the test settles it; every toast text
// shown is recorded.
function pendingBridge({ storage }) {
  for (const [k, v] of Object.entries(storage ?? {})) localStorage.setItem(k, v);
  window.__calls = [];
  window.__waiting = [];
  window.__ZEMVO__ = {
    invoke(name, args) {
      window.__calls.push([name, JSON.parse(JSON.stringify(args ?? {}))]);
      return new Promise((resolve, reject) => window.__waiting.push({ name, resolve, reject }));
    },
  };
  window.__toasts = [];
  document.addEventListener('DOMContentLoaded', () => {
    const t = document.getElementById('toast');
    // Setting the text replaces the toast's text node: each added node is one message.
    new MutationObserver((recs) => {
      for (const r of recs) for (const n of r.addedNodes) window.__toasts.push(n.textContent);
    }).observe(t, { childList: true });
  });
}

async function openApp(map) {
  const storage = map ? { zemvo: mapOf(map) } : {};
  return openPage(browser, { init: pendingBridge, initArg: { storage } });
}

const settle = (page, name, how, value) =>
  page.evaluate(
    ([name, how, value]) => {
      const i = window.__waiting.findIndex((w) => w.name === name);
      const [w] = window.__waiting.splice(i, 1);
      w[how](value);
      return new Promise((r) => setTimeout(r, 0));
    },
    [name, how, value],
  );

const toasts = (page) => page.evaluate(() => window.__toasts.splice(0));
const shownToast = (page) => page.$eval('#toast', (t) => (t.classList.contains('show') ? t.textContent : ''));
// The scan and check calls (the update check and usage report also call at start).
const calls = (page) =>
  page.evaluate(() => window.__calls.splice(0).filter(([name]) => name === 'scan_network' || name === 'ping_hosts'));

// The Auto trace button: disabled, the icon it shows, its text.
const scanFace = (page) =>
  page.$eval('#bScan', (b) => {
    const icon = b.querySelector('svg.ic');
    return [b.disabled, icon ? icon.innerHTML : null, b.textContent];
  });
// An icon's drawing as the page serialises it.
const drawing = (page, name) =>
  page.evaluate((body) => {
    const svg = document.createElementNS('http://www.w3.org/2000/svg', 'svg');
    svg.innerHTML = body;
    return svg.innerHTML;
  }, ICONS[name]);

// Every card lies wholly inside the visible part of the map.
const allInView = (page) =>
  page.evaluate(() => {
    const wrap = document.getElementById('wrap');
    const r = wrap.getBoundingClientRect();
    const right = r.left + wrap.clientWidth;
    const bottom = r.top + wrap.clientHeight;
    return [...document.querySelectorAll('#nodes .node')].every((el) => {
      const c = el.getBoundingClientRect();
      return c.left >= r.left - 0.5 && c.top >= r.top - 0.5 && c.right <= right + 0.5 && c.bottom <= bottom + 0.5;
    });
  });

// Each device's connection kind as its pill's tooltip names it.
const lineKinds = (page) =>
  page.$$eval('#links g.cpill', (gs) =>
    Object.fromEntries(gs.map((g) => [g.dataset.id, /: (Wired|Wireless) \(/.exec(g.querySelector('title').textContent)[1]])),
  );

const hostEntry = (ip, extra = {}) => ({
  ip, mac: '', vendor: '', hostname: '', private_mac: false, link: '', is_self: false, online: true, ...extra,
});

test('Auto trace in the installed program: the busy face, the merge into the map as it is then, the toasts', async () => {
  const { context, page, errors } = await openApp();
  assert.equal(await allInView(page), true, 'the default router is in the first view');
  const idle = await scanFace(page);
  assert.deepEqual([idle[0], idle[2]], [false, 'Auto trace']);

  await page.click('#bScan');
  const busy = await scanFace(page);
  assert.equal(busy[0], true);
  assert.equal(busy[2], ' Scanning…');
  assert.equal(busy[1], await drawing(page, 'hourglass'));
  assert.equal(idle[1], await drawing(page, 'search'));
  assert.deepEqual(await calls(page), [['scan_network', {}]]);
  assert.equal(await shownToast(page), 'Scanning your network — about 10 seconds');

  // The map stays editable while the scan runs: a PC placed from the palette.
  await page.click('#palette .pal[data-t="pc"]');
  await page.click('#bScan', { force: true });
  assert.deepEqual(await calls(page), [], 'a second press while scanning asks nothing');
  // The placement is saved after the save delay; take the stored map once it holds the PC.
  await page.waitForFunction(() => (localStorage.getItem('zemvo') ?? '').includes('"type":"pc"'));
  const before = await page.evaluate(() => localStorage.getItem('zemvo'));

  await settle(page, 'scan_network', 'resolve', {
    local_ip: '192.168.0.23',
    subnet: '192.168.0.0/24',
    gateway: '192.168.0.1',
    hosts: [
      hostEntry('192.168.0.1', { mac: '3c:52:82:00:00:01', hostname: 'router.lan' }),
      hostEntry('192.168.0.2', { mac: 'b8:27:eb:12:34:56', vendor: 'Raspberry Pi', hostname: 'pi.lan' }),
      hostEntry('192.168.0.17', { mac: '02:5e:10:00:00:17', private_mac: true, link: 'wifi' }),
      hostEntry('192.168.0.23', { hostname: 'me.lan', is_self: true }),
    ],
  });
  assert.deepEqual(await toasts(page), [
    'Scanning your network — about 10 seconds',
    'Added 4 devices — drag them into place',
    'Scanned 192.168.0.0/24: 4 devices found',
  ]);
  assert.equal(await shownToast(page), 'Scanned 192.168.0.0/24: 4 devices found');
  const restored = await scanFace(page);
  assert.deepEqual([restored[0], restored[1], restored[2]], [false, idle[1], ' Auto trace']);

  const doc = await saved(page);
  assert.deepEqual(
    doc.nodes.map((n) => [n.type, n.name, n.ip]),
    [
      ['router', 'Router', '192.168.0.1'],
      ['pc', 'PC', ''],
      ['pi', 'pi', '192.168.0.2'],
      ['phone', 'Device .17', '192.168.0.17'],
      ['pc', 'This PC', '192.168.0.23'],
    ],
  );
  // The router and the PC placed by hand stay; the scan's devices go beneath
  // the router, clear of both cards and of the lines.
  assert.deepEqual(doc.nodes.slice(0, 2).map((n) => [n.x, n.y]), [[1100, 80], [60, 60]]);
  assert.deepEqual(await clashes(page), { overlaps: [], through: [], above: ['PC'] }, 'only the PC placed by hand is above the router');
  const kinds = await lineKinds(page);
  assert.deepEqual(doc.nodes.slice(1).map((n) => kinds[n.id]), ['Wired', 'Wired', 'Wireless', 'Wired']);
  assert.equal(await allInView(page), true, 'every device is in view after the trace');

  await page.click('#bUndo');
  assert.equal(JSON.stringify(await saved(page)), before, 'one Undo takes the whole merge back');
  assert.deepEqual(errors, []);
  await context.close();
});

test('Auto trace in the installed program: a failed scan says why and changes nothing', async () => {
  const { context, page } = await openApp([rec('n1a', 'router', 100, 100, { ip: '10.0.0.1', on: true })]);
  const idle = await scanFace(page);
  await page.click('#bScan');
  await settle(page, 'scan_network', 'reject', "Couldn't work out your local IP. Are you connected to a network?");
  assert.equal(await shownToast(page), "Couldn't work out your local IP. Are you connected to a network?");
  assert.deepEqual(await scanFace(page), [false, idle[1], ' Auto trace']);
  await toasts(page);
  await page.click('#bUndo');
  assert.deepEqual(await toasts(page), ['Nothing to undo'], 'no snapshot was taken');
  assert.deepEqual((await cards(page)).map((c) => c.ip), ['10.0.0.1']);
  await context.close();
});

test('Check all in the installed program: tested devices only, one snapshot, and its failure', async () => {
  const map = [
    rec('n1r', 'router', 1100, 80, { ip: '10.0.0.1', on: false }),
    rec('n2a', 'pc', 60, 60, { ip: ' 10.0.0.2 ', on: true }),
    rec('n3p', 'port', 210, 60, { ip: '10.0.0.3', on: true }),
    rec('n4n', 'tv', 360, 60, { ip: '  ', on: true }),
    rec('n5s', 'nas', 510, 60, { ip: '10.0.0.5', on: true }),
  ];
  const { context, page, errors } = await openApp(map);
  const before = await page.evaluate(() => localStorage.getItem('zemvo'));
  await page.click('#bCheck');
  assert.equal(await shownToast(page), 'Checking…');
  assert.equal(await page.$eval('#bCheck', (b) => b.disabled), false);
  assert.deepEqual(await calls(page), [['ping_hosts', { ips: ['10.0.0.1', '10.0.0.2', '10.0.0.5'] }]]);
  // The fifth address is missing from the answer (its probe could not run):
  // that device keeps its status, and the toast says so.
  await settle(page, 'ping_hosts', 'resolve', [['10.0.0.1', true], ['10.0.0.2', false]]);
  assert.equal(await shownToast(page), 'Check complete (devices that block ping show red) — 1 device could not be checked');
  assert.deepEqual((await cards(page)).map((c) => c.on), [true, false, true, true, true]);
  await page.click('#bUndo');
  assert.equal(JSON.stringify(await saved(page)), before, 'one Undo brings back every previous status');

  await page.click('#bCheck');
  await settle(page, 'ping_hosts', 'reject', 'Invalid arguments');
  assert.equal(await shownToast(page), 'Invalid arguments');
  assert.deepEqual((await cards(page)).map((c) => c.on), [false, true, true, true, true]);
  await page.click('#bCheck');
  await settle(page, 'ping_hosts', 'resolve', [['10.0.0.1', true], ['10.0.0.2', true], ['10.0.0.5', false]]);
  assert.equal(await shownToast(page), 'Check complete (devices that block ping show red)');
  assert.deepEqual((await cards(page)).map((c) => c.on), [true, true, true, true, false]);
  await page.click('#bUndo');
  await toasts(page);
  await page.click('#bUndo');
  assert.deepEqual(await toasts(page), ['Nothing to undo'], 'a failed check takes no snapshot');
  assert.deepEqual(errors, []);
  await context.close();
});

// Three local servers: one answers, one port refuses at once, one accepts and
// never says anything.
async function localServers() {
  const seen = [];
  const http = createServer((req, res) => {
    seen.push(req.url);
    res.end('hello');
  });
  await new Promise((r) => http.listen(0, '127.0.0.1', r));
  const sockets = new Set();
  const silent = net.createServer((s) => sockets.add(s));
  await new Promise((r) => silent.listen(0, '127.0.0.1', r));
  const closed = net.createServer();
  await new Promise((r) => closed.listen(0, '127.0.0.1', r));
  const closedPort = closed.address().port;
  await new Promise((r) => closed.close(r));
  return {
    seen,
    answering: `127.0.0.1:${http.address().port}`,
    closed: `127.0.0.1:${closedPort}`,
    silent: `127.0.0.1:${silent.address().port}`,
    close: async () => {
      for (const s of sockets) s.destroy();
      http.closeAllConnections();
      await Promise.all([new Promise((r) => http.close(r)), new Promise((r) => silent.close(r))]);
    },
  };
}

test('the browser version: Check all times a web request to each address, all at once, without a snapshot', async () => {
  const srv = await localServers();
  try {
    const map = [
      rec('n1a', 'pc', 60, 60, { ip: srv.answering, on: false }),
      rec('n2c', 'pc', 210, 60, { ip: ' ' + srv.closed + ' ', on: false }),
      rec('n3s', 'pc', 360, 60, { ip: srv.silent, on: true }),
      rec('n4p', 'port', 510, 60, { ip: srv.silent, on: true }),
    ];
    const { context, page, errors } = await open(browser, { map });
    await page.click('#bCheck');
    assert.equal(await page.textContent('#toast'), 'Checking…');
    await page.waitForFunction(() => document.getElementById('toast').textContent === 'Check complete (approximate)', null, {
      timeout: 20000,
    });
    // The answering server was asked for its root once; the silent one was cut off.
    assert.deepEqual(srv.seen, ['/']);
    assert.deepEqual((await cards(page)).map((c) => c.on), [true, true, false, true]);
    assert.equal((await saved(page)).nodes.map((n) => n.on).join(), 'true,true,false,true');
    await page.click('#bUndo');
    assert.equal(await page.textContent('#toast'), 'Nothing to undo');

    // The single-device check after an address is changed on a card.
    const ip = page.locator('.node[data-id="n3s"] .ip');
    await ip.click();
    await ip.fill(srv.answering);
    await ip.press('Enter');
    await page.waitForFunction(() => document.querySelector('.node[data-id="n3s"] .badge').classList.contains('on'));
    assert.deepEqual(srv.seen, ['/', '/']);
    assert.deepEqual(errors, []);
    await context.close();
  } finally {
    await srv.close();
  }
});

test('the paste dialog: its markup, how it closes, and the devices it adds', async () => {
  const { context, page, errors } = await open(browser);
  const dlg = page.locator('#mScan');
  assert.equal(await dlg.isHidden(), true);
  await page.click('#bScan');
  assert.equal(await dlg.isVisible(), true);
  assert.equal(await page.evaluate(() => document.activeElement.id), 'scanTxt');
  const markup = await page.$eval('#mScan .modal', (m) => ({
    head: m.querySelector('h2').textContent,
    headIcon: !!m.querySelector('h2 svg.ic.dev'),
    paras: [...m.querySelectorAll('p')].map((p) => p.innerHTML),
    placeholder: m.querySelector('#scanTxt').placeholder,
    buttons: [...m.querySelectorAll('.btns button')].map((b) => [b.id, b.textContent, b.className]),
  }));
  assert.deepEqual(markup, {
    head: 'Auto trace',
    headIcon: true,
    paras: [
      '<b>This is the browser version, which cannot scan by itself.</b> The installed program scans automatically: just click Auto trace and wait about 10 seconds. Here, open Command Prompt on your PC, run <b>arp -a</b>, and paste the output below. Every device found is added, linked to your router (WiFi or cable, it guesses) and marked connected. You can then drag them into the layout you like.',
      'Tip: ping your subnet first (<b>for /L %i in (1,1,254) do @ping -n 1 -w 100 192.168.1.%i &gt;nul</b>) so <b>arp -a</b> lists everything.',
    ],
    placeholder: 'Interface: 192.168.1.20 --- 0x7\n  192.168.1.1   aa-bb-cc-dd-ee-ff   dynamic\n  ...',
    buttons: [
      ['scanCancel', 'Cancel', ''],
      ['scanGo', 'Add devices', 'pri'],
    ],
  });
  const box = await page.$eval('#scanTxt', (t) => {
    const s = getComputedStyle(t);
    return [t.offsetWidth === t.parentElement.clientWidth - 32, s.height, s.fontSize];
  });
  assert.deepEqual(box, [true, '220px', '12px']);

  // A press on the backdrop keeps it open; Cancel and Escape close it.
  await page.keyboard.type('half a paste');
  await page.mouse.click(5, 400);
  assert.equal(await dlg.isVisible(), true);
  assert.equal(await page.inputValue('#scanTxt'), 'half a paste');
  await page.click('#scanCancel');
  assert.equal(await dlg.isHidden(), true);
  await page.click('#bScan');
  assert.equal(await page.inputValue('#scanTxt'), '', 'opened again, the box is empty');
  await page.keyboard.press('Escape');
  assert.equal(await dlg.isHidden(), true);

  // The Windows sample: the default router is updated, three devices added.
  await page.click('#bScan');
  await page.fill('#scanTxt', ARP_SAMPLE);
  await page.click('#scanGo');
  assert.equal(await dlg.isHidden(), true);
  assert.equal(await page.textContent('#toast'), 'Added 3 devices — drag them into place');
  const doc = await saved(page);
  assert.deepEqual(
    doc.nodes.map((n) => [n.type, n.name, n.ip, n.mac, n.on, n.det, n.notes]),
    [
      ['router', 'Router', '192.168.1.1', 'a4:91:b1:0c:22:10', true, '', ''],
      ['pi', 'Raspberry Pi', '192.168.1.10', 'b8:27:eb:3c:4d:02', true, '', 'Vendor: Raspberry Pi'],
      ['phone', 'Device .42', '192.168.1.42', 'da:a1:19:5e:00:64', true, 'wifi', ''],
      ['other', 'Device .100', '192.168.1.100', '24:0a:c4:11:22:0a', true, '', ''],
    ],
  );
  const kinds = await lineKinds(page);
  assert.equal(kinds[doc.nodes[2].id], 'Wireless');
  assert.equal(await page.$$eval(`#dots .wl[data-id="${doc.nodes[2].id}"]`, (d) => d.length), 1);
  assert.equal(await allInView(page), true);

  // The same text again finds every address on the map: nothing new.
  await page.click('#bScan');
  await page.fill('#scanTxt', ARP_SAMPLE);
  await page.click('#scanGo');
  assert.equal(await page.textContent('#toast'), 'No new devices found');
  assert.deepEqual(errors, []);
  await context.close();
});
