// The real program on the /22 fake network (tests/netns/up-wide): Auto trace
// covers the whole block, the block's inner .0 and .255 are devices on the
// map, and Settings lists the adapters with the automatic choice named.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import path from 'node:path';
import { BUILD } from './browser.mjs';
import { newSession } from './webdriver.mjs';
import { programOnNetwork, shooter, until } from './netns-app.mjs';

const BINARY = path.join(BUILD, 'zemvo-automation');

const app = programOnNetwork('wd', { variant: 'wide' });

test('Auto trace on a /22 home network: every device of its four /24s, edges inside the block included', async (t) => {
  if (app.skip) return t.skip(app.skip);
  const s = await newSession(app.driver, BINARY);
  try {
    await s.exec('document.getElementById("bScan").click()');
    const found = await until(s, 'const t = document.getElementById("toast").textContent; return t.startsWith("Scanned ") && t', 'the scan');
    assert.equal(found, 'Scanned 198.18.4.0/22: 40 devices found');
    const cards = await s.exec('return [...document.querySelectorAll("#nodes .node")].map((n) => [n.querySelector(".ip").textContent, n.querySelector(".badge").classList.contains("on")])');
    const ips = cards.map(([ip]) => ip);
    assert.equal(cards.length, 40);
    for (const ip of ['198.18.4.1', '198.18.4.255', '198.18.5.0', '198.18.5.23', '198.18.6.0', '198.18.6.255', '198.18.7.253']) {
      assert.ok(ips.includes(ip), ip);
    }
    assert.ok(cards.every(([, on]) => on), 'every device online');
    assert.ok(!ips.includes('198.18.4.0') && !ips.includes('198.18.7.255'), 'the block’s own edges are no devices');
    // Four /24s share each last octet: the unnamed say their last two.
    const names = await s.exec('return Object.fromEntries([...document.querySelectorAll("#nodes .node")].map((n) => [n.querySelector(".ip").textContent, n.querySelector(".nm").textContent]))');
    assert.deepEqual([names['198.18.5.0'], names['198.18.6.255'], names['198.18.7.1']], ['Device .5.0', 'Device .6.255', 'Device .7.1']);

    const shoot = shooter(s, t, { settle: true });
    await shoot('wide-network');

    await s.exec('document.getElementById("bSet").click()');
    const options = await until(s, 'const o = [...document.querySelectorAll("#setNet option")].map((o) => o.textContent); return o.length > 1 && o', 'the adapters');
    assert.deepEqual(options, [
      'Automatic: eth0 198.18.5.23/22 (virtual)',
      'eth0 198.18.5.23/22 (virtual)',
      'wide0 10.99.0.1/16 (virtual)',
    ]);
    await s.exec('document.getElementById("setNetPart").scrollIntoView()');
    await shoot('wide-network-settings');
    // At working size the cards show their names and addresses.
    await s.exec(`document.getElementById("setClose").click(); document.getElementById("zPct").click();
      [...document.querySelectorAll("#nodes .node")].find((n) => n.querySelector(".ip").textContent === "198.18.5.0")
        .scrollIntoView({ block: "center", inline: "center" })`);
    await shoot('wide-network-100');
  } finally {
    await s.close();
  }
});
