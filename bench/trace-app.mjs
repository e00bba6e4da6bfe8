// The whole Auto trace in the real program, for bench/scan.sh: keeps one
// program running inside the scanning host's namespace of the fake home
// network and, for every line read on standard input, starts over from a
// fresh map, presses Auto trace and writes the seconds from the press to the
// "Scanned …" toast (the page's own clock) on standard output. Not a test.
//
//   node bench/trace-app.mjs BUILD_DIR NETWORK_ID      (needs a display)
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import readline from 'node:readline';
import { newSession } from '../tests/e2e/webdriver.mjs';
import { startDriverIn } from '../tests/e2e/netns-app.mjs';

const [build, id] = process.argv.slice(2);
const home = mkdtempSync(path.join(tmpdir(), 'zemvo-bench-trace-'));
const env = {
  ...process.env,
  XDG_DATA_HOME: path.join(home, 'data'),
  XDG_CACHE_HOME: path.join(home, 'cache'),
  MESA_SHADER_CACHE_DISABLE: 'true',
  NO_AT_BRIDGE: '1',
};
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

async function until(s, script) {
  for (;;) {
    const v = await s.exec(script);
    if (v != null && v !== false) return v;
    await sleep(50);
  }
}

// Press to toast, timed in the page: the toast's text node is replaced for
// every message, and the first one that begins "Scanned " ends the trace.
const PRESS = `
window.__traceMs = null;
const t = document.getElementById('toast');
const t0 = performance.now();
const o = new MutationObserver(() => {
  if (t.textContent.startsWith('Scanned ')) { window.__traceMs = performance.now() - t0; o.disconnect(); }
});
o.observe(t, { childList: true });
document.getElementById('bScan').click();`;

const driver = await startDriverIn(`zemvo-${id}-host`, env, home);
const s = await newSession(driver, path.join(build, 'zemvo-automation'));
try {
  const lines = readline.createInterface({ input: process.stdin });
  for await (const _ of lines) {
    // A fresh map each round, so every round merges the same devices.
    await s.exec('localStorage.removeItem("zemvo"); window.__fresh = false; setTimeout(() => location.reload(), 0)');
    await until(s, 'return window.__fresh === undefined && !!document.getElementById("bScan") && document.readyState === "complete"');
    await s.exec(PRESS);
    const ms = await until(s, 'return window.__traceMs');
    process.stdout.write(`${(ms / 1000).toFixed(3)}\n`);
  }
} finally {
  await s.close();
  await driver.stop();
  rmSync(home, { recursive: true, force: true, maxRetries: 50, retryDelay: 100 });
}
