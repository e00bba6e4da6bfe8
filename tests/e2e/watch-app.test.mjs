// Watching the network in the real program on the fake home network of
// tests/netns, with a stand-in for the desktop's notification service on a
// private session bus (tests/notices): a device new to the map gives exactly
// one notification, and rounds that find only known devices give none.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import path from 'node:path';
import { BUILD } from './browser.mjs';
import { newSession } from './webdriver.mjs';
import { shooter, until } from './netns-app.mjs';
import { nextRound, programWithNotices, routerSeen, traceByHand } from './notices-kit.mjs';

const BINARY = path.join(BUILD, 'zemvo-automation');
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

const app = programWithNotices('wa');
const notices = () => app.notices();

test('a round finds the device new to the map, notifies once, and stays quiet about known devices', async (t) => {
  if (app.skip) return t.skip(app.skip);
  const s = await newSession(app.driver, BINARY);
  const shoot = shooter(s, t);
  try {
    // Auto trace by hand first: the map then knows every device.
    const traced = await traceByHand(s);
    // The TV is taken off the map as if it had never been there (not
    // deleted, which watching would respect), and rounds of three seconds
    // are stored off; the page starts again from storage.
    const doc = JSON.parse(traced);
    doc.nodes = doc.nodes.filter((n) => n.ip !== '192.0.2.150');
    await s.exec('localStorage.setItem("zemvo", arguments[0]); localStorage.setItem("zemvo-watch", arguments[1]); location.reload(); return true', [
      JSON.stringify(doc),
      JSON.stringify({ on: false, minutes: 0.05 }),
    ]);
    await sleep(1000);
    await until(s, 'return document.readyState === "complete" && document.querySelectorAll("#nodes .node").length === 14', 'the page again', 30000);
    assert.deepEqual(notices(), [], 'the manual trace notified nothing');

    // Watching is turned on in Settings, as a user would.
    await s.exec('document.getElementById("bSet").click(); return true');
    const face = await s.exec(`const c = document.getElementById('setWatch'); c.click();
      return [c.checked, document.getElementById('setWatchMin').value, localStorage.getItem('zemvo-watch')]`);
    assert.deepEqual(face, [true, '0.05', '{"on":true,"minutes":0.05}']);
    await shoot('watch-settings');
    await s.exec('document.getElementById("setClose").click(); return true');

    const toast = await until(
      s,
      'const t = document.getElementById("toast"); return t.classList.contains("show") && /new device/.test(t.textContent) && t.textContent',
      'the round that finds the TV',
    );
    await shoot('watch-toast');
    assert.match(toast, /^1 new device\b/);
    const tv = await until(s, 'const d = JSON.parse(localStorage.getItem("zemvo")); return d.nodes.find((n) => n.ip === "192.0.2.150") ?? false', 'the TV stored');
    assert.equal(tv.name, 'Living Room TV');
    assert.equal(await s.exec(`return document.querySelector('#nodes .node[data-id="${tv.id}"]').classList.contains('fresh')`), true, 'marked new');

    // Three more rounds find only known devices.
    let seen = await routerSeen(s);
    for (let i = 0; i < 3; i++) {
      seen = await nextRound(s, seen, `round ${i + 2}`);
    }
    const got = notices();
    t.diagnostic(`the stand-in received: ${JSON.stringify(got)}`);
    assert.equal(got.length, 1, 'exactly one notification in all rounds');
    assert.equal(got[0].title, 'New device on your network');
    assert.equal(got[0].body, 'Living Room TV (Vestel) at 192.0.2.150');
    assert.equal(got[0].app, 'Zemvo');
    assert.deepEqual(got[0].actions, ['default', 'Open Zemvo']);
  } finally {
    await s.close();
  }
});
