// A stand-in for the installed program's bridge, for the update and usage
// tests: records every call with the page's clock time and answers from a
// table that the test may change while the page runs.
//   answers: { NAME: { ok: VALUE } | { err: TEXT } }; a name not listed never answers.
import { openPage } from './browser.mjs';

function install({ answers, storage }) {
  for (const [k, v] of Object.entries(storage ?? {})) localStorage.setItem(k, v);
  window.__calls = [];
  window.__answers = answers ?? {};
  window.__ZEMVO__ = {
    invoke(name, args) {
      window.__calls.push({ name, args: JSON.parse(JSON.stringify(args ?? {})), at: Date.now() });
      const a = window.__answers[name];
      if (!a) return new Promise(() => {});
      return 'ok' in a ? Promise.resolve(a.ok) : Promise.reject(a.err);
    },
  };
}

function seedOnly({ storage }) {
  for (const [k, v] of Object.entries(storage ?? {})) localStorage.setItem(k, v);
}

// The page with the stand-in bridge (or, with bridge: false, as the browser
// version), storage seeded and the page's timers on Playwright's clock.
export async function openWithBridge(browser, { answers = {}, storage = {}, bridge = true } = {}) {
  return openPage(browser, { init: bridge ? install : seedOnly, initArg: { answers, storage }, clock: true });
}

export const calls = (page, name) =>
  page.evaluate((n) => window.__calls.filter((c) => !n || c.name === n), name);

export const setAnswer = (page, name, answer) =>
  page.evaluate(([n, a]) => (window.__answers[n] = a), [name, answer]);
