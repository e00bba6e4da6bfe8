// Shared set-up of the device dialog and Settings tests: a page on a fake
// clock with a seeded map, a stand-in bridge whose answers may be held back,
// a stand-in clipboard, and a record of every toast and console message.
// Every web request is refused unless a test fulfils it: no test reaches a
// real address.
import { openPage } from './browser.mjs';
import { rec, mapOf } from './editor-kit.mjs';

export { rec, mapOf };

function prepare({ entries, answers, clipboard, storageThrows }) {
  for (const [k, v] of Object.entries(entries)) localStorage.setItem(k, v);
  if (storageThrows) {
    for (const m of ['getItem', 'setItem', 'removeItem']) {
      Storage.prototype[m] = () => {
        throw new DOMException('denied', 'SecurityError');
      };
    }
  }
  window.__toasts = [];
  document.addEventListener('DOMContentLoaded', () => {
    const t = document.getElementById('toast');
    new MutationObserver(() => window.__toasts.push(t.textContent)).observe(t, { childList: true, characterData: true, subtree: true });
  });
  // The clipboard: "ok" keeps what was written, "refuse" rejects every write.
  window.__clip = [];
  window.__execCopies = [];
  if (navigator.clipboard) {
    navigator.clipboard.writeText = (text) => {
      if (clipboard === 'refuse') return Promise.reject(new DOMException('refused', 'NotAllowedError'));
      window.__clip.push(text);
      return Promise.resolve();
    };
  }
  const exec = document.execCommand.bind(document);
  document.execCommand = (cmd, ...rest) => {
    if (cmd === 'copy') {
      const el = document.activeElement;
      window.__execCopies.push(el && 'value' in el ? el.value.slice(el.selectionStart, el.selectionEnd) : String(getSelection()));
    }
    return exec(cmd, ...rest);
  };
  window.__opened = [];
  if (answers) {
    window.__calls = [];
    window.__answers = answers;
    window.__held = {};
    window.__ZEMVO__ = {
      invoke(name, args) {
        window.__calls.push([name, JSON.parse(JSON.stringify(args ?? {}))]);
        const a = window.__answers[name];
        if (!a) return Promise.reject('Unknown command');
        if (a.hold) return new Promise((resolve, reject) => (window.__held[name] = { resolve, reject }));
        return 'ok' in a ? Promise.resolve(a.ok) : Promise.reject(a.err);
      },
    };
  }
}

// `answers` (a table NAME → { ok } | { err } | { hold: true }) gives the
// installed program's bridge; without it the page is the browser version.
export async function open(browser, { map, entries = {}, answers, clipboard = 'ok', storageThrows = false } = {}) {
  const all = { ...entries };
  if (map !== undefined) all.zemvo = typeof map === 'string' ? map : mapOf(map);
  const opened = await openPage(browser, {
    init: prepare,
    initArg: { entries: all, answers, clipboard, storageThrows },
    clock: true,
  });
  const { context, page } = opened;
  await context.route(/^(https?|wss?|ftp):/, (route) => route.abort());
  const consoleText = [];
  page.on('console', (m) => consoleText.push(m.text()));
  // Time moves only when a test moves it.
  await page.clock.pauseAt((await page.evaluate(() => Date.now())) + 1000);
  return { ...opened, consoleText };
}

export const calls = (page, name) =>
  page.evaluate((n) => window.__calls.filter((c) => !n || c[0] === n).map((c) => c[1]), name);

export const setAnswer = (page, name, answer) =>
  page.evaluate(([n, a]) => (window.__answers[n] = a), [name, answer]);

// Settles a held bridge call: { ok } or { err }.
export const release = (page, name, answer) =>
  page.evaluate(([n, a]) => ('ok' in a ? window.__held[n].resolve(a.ok) : window.__held[n].reject(a.err)), [name, answer]);

export const toasts = (page) => page.evaluate(() => window.__toasts);

// The stored map once the save delay has run on the page's clock.
export async function saved(page) {
  await page.clock.runFor(250);
  return JSON.parse(await page.evaluate(() => localStorage.getItem('zemvo')));
}

export async function openDevice(page, id, focus) {
  await page.locator(`#nodes .node[data-id="${id}"] .ico`).dblclick();
  if (focus) await page.locator(`#f-${focus}`).waitFor();
}

export const result = (page) =>
  page.$eval('#pingRes', (el) => ({ hidden: el.hidden, cls: el.className, text: el.textContent }));

export const devState = (page) =>
  page.evaluate(() => ({
    open: !document.getElementById('mDev').hidden,
    via: document.getElementById('fVia')?.value,
    online: document.getElementById('fOn')?.value,
    note: document.getElementById('connNote')?.textContent,
    focus: document.activeElement?.id,
  }));
