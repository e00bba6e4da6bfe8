// A phone that changes its private hardware address, in the real program on
// the fake home network (tests/netns), with the stand-in notification service
// (tests/notices) and a webhook of the test's own on the scanning host's
// loopback: the round says "may have a new private address", never "New
// device", on the desktop and to the webhook; "Same device as" then joins
// the two cards, and the next round finds the phone by either address.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { writeFileSync, readFileSync, existsSync } from 'node:fs';
import path from 'node:path';
import { ROOT, BUILD } from './browser.mjs';
import { newSession } from './webdriver.mjs';
import { shooter, until, STORED_NOW } from './netns-app.mjs';
import { nextRound, programWithNotices, routerSeen, startChild, traceByHand } from './notices-kit.mjs';

const BINARY = path.join(BUILD, 'zemvo-automation');
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

const PHONE = '192.0.2.100';
const OLD = 'da:a1:19:00:11:22';
const NEW = '8e:20:31:5a:77:04';

let hook;
const app = programWithNotices('pa', {
  prepare: async (home, env, children) => {
    // The webhook: plain http on the scanning host's own loopback, which the
    // program may reach without a certificate.
    const routes = path.join(home, 'routes.json');
    writeFileSync(routes, JSON.stringify({ '/hook/k3y': { status: 200 } }));
    const log = path.join(home, 'hook.jsonl');
    const server = path.join(ROOT, 'native', 'tests', 'support', 'vendor_server.mjs');
    const port = await startChild(children, 'ip', ['netns', 'exec', app.ns('host'), process.execPath, server, '--plain', '--routes', routes, '--log', log], process.env);
    hook = { url: `http://127.0.0.1:${port.trim()}/hook/k3y`, log };
    return env;
  },
});

const received = () =>
  existsSync(hook.log)
    ? readFileSync(hook.log, 'utf8').split('\n').filter(Boolean).map((l) => JSON.parse(l))
    : [];

async function waitFor(what, check, ms = 120000) {
  for (let waited = 0; waited < ms; waited += 250) {
    const v = check();
    if (v) return v;
    await sleep(250);
  }
  throw new Error(`gave up waiting for ${what}`);
}

const stored = async (s) => JSON.parse(await s.exec(STORED_NOW));

// Watching on or off through Settings, as a user would.
async function watching(s, on) {
  await s.exec('document.getElementById("bSet").click(); return true');
  const box = await s.exec('return document.getElementById("setWatch").checked');
  if (box !== on) await s.exec('document.getElementById("setWatch").click(); return true');
  await s.exec('document.getElementById("setClose").click(); return true');
}

function run(cmd, args) {
  const r = spawnSync(cmd, args, { encoding: 'utf8' });
  assert.equal(r.status, 0, `${cmd} ${args.join(' ')}: ${r.stderr}`);
}

test('a phone under a new private address: "may have a new private address", never "New device"; "Same device as" joins the two', async (t) => {
  if (app.skip) return t.skip(app.skip);
  const s = await newSession(app.driver, BINARY);
  const shoot = shooter(s, t);
  try {
    await traceByHand(s);
    const first = (await stored(s)).nodes.find((n) => n.ip === PHONE);
    assert.deepEqual([first.name, first.mac, first.reported], ['phone', OLD, 'phone.lan']);

    // Rounds of three seconds, alerts to the webhook; the page starts again from storage.
    await s.exec('localStorage.setItem("zemvo-watch", arguments[0]); localStorage.setItem("zemvo-alerts", arguments[1]); location.reload(); return true', [
      JSON.stringify({ on: false, minutes: 0.05 }),
      JSON.stringify({ kind: 'webhook', url: hook.url }),
    ]);
    await sleep(1000);
    await until(s, 'return document.readyState === "complete" && document.querySelectorAll("#nodes .node").length === 15', 'the page again', 30000);

    // The phone picks a new private hardware address; the scanning host
    // forgets the old one, as it would once the phone had been away.
    const phoneNs = app.ns('phone');
    run('ip', ['-n', phoneNs, 'link', 'set', 'eth0', 'down']);
    run('ip', ['-n', phoneNs, 'link', 'set', 'eth0', 'address', NEW]);
    run('ip', ['-n', phoneNs, 'link', 'set', 'eth0', 'up']);
    run('ip', ['-n', app.ns('host'), 'neigh', 'flush', 'to', PHONE]);

    await watching(s, true);
    const told = await waitFor('the round\'s notification', () => app.notices().find((n) => /private address/.test(n.title)));
    await waitFor('the webhook', () => received().length > 0, 30000);
    await watching(s, false);
    await shoot('private-address-round');
    t.diagnostic(`the stand-in received: ${JSON.stringify(app.notices())}`);
    t.diagnostic(`the webhook received: ${JSON.stringify(received())}`);
    assert.equal(told.title, 'phone may have a new private address');
    assert.equal(told.body, `phone at ${PHONE}`);
    assert.deepEqual(app.notices().filter((n) => /New device|new devices/.test(n.title)), [], 'no "New device"');
    const [post] = received();
    assert.equal(post.method, 'POST');
    const sent = JSON.parse(post.body);
    assert.deepEqual([sent.event, sent.title, sent.device.ip, sent.device.mac], ['private-address', 'phone may have a new private address', PHONE, NEW]);

    let doc = await stored(s);
    assert.equal(doc.nodes.length, 16);
    const newcomer = doc.nodes.find((n) => n.mac === NEW);
    const old = doc.nodes.find((n) => n.id === first.id);
    assert.deepEqual([newcomer.maybe, newcomer.notes.split('\n').at(-1)], [first.id, 'May be phone with a new private address']);
    assert.deepEqual([old.ip, old.on], ['', false], 'nothing merged on a guess');

    // The user agrees, with one click in the newcomer's dialog.
    await s.exec('document.querySelector(`#nodes .node[data-id="${arguments[0]}"] .ico`).dispatchEvent(new MouseEvent("dblclick", { bubbles: true }))', [newcomer.id]);
    assert.equal(await until(s, 'return document.getElementById("dSameGuess")?.textContent', 'the dialog'), 'Same device as phone');
    assert.equal(await s.exec('return document.getElementById("macNote").hidden'), false);
    await shoot('private-address-dialog');
    await s.exec('document.getElementById("dSameGuess").click(); return true');
    doc = await stored(s);
    assert.equal(doc.nodes.length, 15);
    const joined = doc.nodes.find((n) => n.id === first.id);
    assert.deepEqual([joined.name, joined.ip, joined.mac, joined.on, joined.macs], ['phone', PHONE, NEW, true, [OLD, NEW]]);
    assert.equal(doc.nodes.some((n) => n.id === newcomer.id), false);
    // Their history is one: the page's database holds nothing more under the newcomer.
    const [kept, gone] = [JSON.stringify(first.id), JSON.stringify(newcomer.id)];
    const cards = await until(
      s,
      `return new Promise((done) => {
        const r = indexedDB.open('zemvo-history');
        r.onerror = () => done(false);
        r.onsuccess = () => {
          const g = r.result.transaction(['sessions', 'events']);
          const all = ['sessions', 'events'].map((n) => g.objectStore(n).getAll());
          g.oncomplete = () => {
            r.result.close();
            const [sessions, events] = all.map((q) => q.result.map((x) => x.card));
            done(sessions.includes(${kept}) && !sessions.includes(${gone}) && !events.includes(${gone}) && sessions);
          };
        };
      })`,
      'the joined history',
      10000,
    );
    t.diagnostic(`history sessions under the kept card after the join: ${cards.filter((c) => c === first.id).length}`);
    assert.ok(cards.filter((c) => c === first.id).length >= 2, 'the kept card holds both cards\' sessions');

    // The next rounds find the phone as that card: nothing new, nothing told.
    const count = app.notices().length;
    let seen = await routerSeen(s);
    await watching(s, true);
    for (let i = 0; i < 2; i++) {
      seen = await nextRound(s, seen, `round ${i + 2}`);
    }
    await watching(s, false);
    doc = await stored(s);
    assert.equal(doc.nodes.length, 15);
    assert.deepEqual(doc.nodes.find((n) => n.id === first.id).ip, PHONE);
    assert.equal(app.notices().length, count, 'the joined phone is no news');
    await shoot('private-address-joined');
  } finally {
    await s.close();
  }
});
