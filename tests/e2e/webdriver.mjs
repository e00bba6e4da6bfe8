// A small W3C WebDriver client for WebKitWebDriver, enough to drive the real
// program: start a session on the automation build, run scripts, read the
// title, take a screenshot, end the session (which closes the window).
import { spawn } from 'node:child_process';
import { createServer } from 'node:net';
import { existsSync } from 'node:fs';

export const DRIVER = ['/usr/bin/WebKitWebDriver', '/usr/libexec/webkit2gtk-4.1/WebKitWebDriver'].find((p) =>
  existsSync(p),
);

function freePort() {
  return new Promise((resolve, reject) => {
    const s = createServer();
    s.listen(0, '127.0.0.1', () => {
      const { port } = s.address();
      s.close(() => resolve(port));
    });
    s.on('error', reject);
  });
}

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

export async function startDriver() {
  if (!DRIVER) throw new Error('WebKitWebDriver is not installed (apt-get install webkit2gtk-driver)');
  const port = await freePort();
  const proc = spawn(DRIVER, [`--port=${port}`], { stdio: ['ignore', 'ignore', 'pipe'] });
  let stderr = '';
  proc.stderr.on('data', (d) => (stderr += d));
  const base = `http://127.0.0.1:${port}`;
  for (let i = 0; i < 100; i++) {
    try {
      const r = await fetch(`${base}/status`);
      if (r.ok) break;
    } catch {
      /* not listening yet */
    }
    if (proc.exitCode !== null) throw new Error(`WebKitWebDriver exited: ${stderr}`);
    await sleep(100);
  }
  return {
    base,
    // Resolves once the driver has gone, so the caller can remove the folders its runs used.
    stop: () =>
      proc.exitCode !== null || proc.signalCode !== null
        ? Promise.resolve()
        : new Promise((resolve) => {
            proc.once('exit', resolve);
            proc.kill('SIGTERM');
          }),
  };
}

async function call(base, method, path, body) {
  const r = await fetch(base + path, {
    method,
    headers: { 'content-type': 'application/json' },
    body: body === undefined ? undefined : JSON.stringify(body),
  });
  const json = await r.json();
  if (!r.ok) throw new Error(`${method} ${path}: ${json.value?.error}: ${json.value?.message}`);
  return json.value;
}

const PAINT_MARK = `
  const mark = document.createElement('div');
  mark.style.cssText = 'position:fixed;right:0;bottom:0;width:1px;height:1px;pointer-events:none;z-index:2147483647';
  document.documentElement.append(mark);
  let on = true;
  let frame = requestAnimationFrame(function flip() {
    mark.style.background = (on = !on) ? 'rgba(0,0,0,.01)' : 'transparent';
    frame = requestAnimationFrame(flip);
  });
  window.__paintMark = () => (cancelAnimationFrame(frame), mark.remove());
`;

// A session drives one run of the program. `env` reaches the program through
// the driver's environment; the caller gives each run its own data folders.
export async function newSession(driver, binary) {
  const value = await call(driver.base, 'POST', '/session', {
    capabilities: { alwaysMatch: { 'webkitgtk:browserOptions': { binary, args: [] } } },
  });
  const id = value.sessionId;
  const s = (method, path, body) => call(driver.base, method, `/session/${id}${path}`, body);
  return {
    id,
    title: () => s('GET', '/title'),
    url: () => s('GET', '/url'),
    // The script is a function body; a returned promise is awaited.
    exec: (script, args = []) => s('POST', '/execute/sync', { script, args }),
    // The engine takes the picture after its next paint, and a page at rest
    // (the wireless dots stand still while nobody uses the window) may never
    // paint again: a one-pixel mark in the bottom-right corner, changing on
    // every frame while the picture is taken, gives it that paint.
    async screenshot() {
      await s('POST', '/execute/sync', { script: PAINT_MARK, args: [] });
      try {
        return await s('GET', '/screenshot');
      } finally {
        await s('POST', '/execute/sync', { script: 'window.__paintMark?.()', args: [] });
      }
    },
    windowRect: () => s('GET', '/window/rect'),
    setWindowRect: (rect) => s('POST', '/window/rect', rect),
    close: () => call(driver.base, 'DELETE', `/session/${id}`),
  };
}
