import { sget, sset } from './storage.js';
import { hooks } from './hooks.js';

export const THEMES = ['dark', 'light', 'neon'];

export function normTheme(value) {
  return THEMES.includes(value) ? value : 'dark';
}

// The stored theme as the page should start with it; the same rule as the
// one-line early step in the document head.
export function storedTheme() {
  return normTheme(sget('-theme'));
}

export function setTheme(value, keep, doc = globalThis.document) {
  const theme = normTheme(value);
  doc.documentElement.setAttribute('data-theme', theme);
  if (!keep) sset('-theme', theme);
  for (const b of doc.querySelectorAll('[data-th]')) {
    b.classList.toggle('cur', b.getAttribute('data-th') === theme);
  }
  hooks.cardsResized();
  return theme;
}
