// Shared helpers of the accessibility tests: axe-core in the page, a map
// with something of everything, and keyboard-only ways about.
import { readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { rec } from './editor-kit.mjs';

const require = createRequire(import.meta.url);
const AXE = readFileSync(require.resolve('axe-core/axe.min.js'), 'utf8');

export const THEMES = ['dark', 'light', 'neon'];

// What axe-core finds wrong with the page as it is now, one line per rule
// ("rule (impact): selectors"), every rule it has but the experimental ones.
export async function axeViolations(page) {
  if (!(await page.evaluate(() => typeof window.axe === 'object'))) await page.addScriptTag({ content: AXE });
  return page.evaluate(async () => {
    const r = await window.axe.run(document, { resultTypes: ['violations'] });
    return r.violations.map((v) => `${v.id} (${v.impact}): ${v.nodes.map((n) => n.target.join(' ')).join(' | ')}`);
  });
}

// A router, a switch and a PC on it with a port label, a phone on Wi-Fi that
// a scan found (maker, services, times), an offline NAS and a free port.
export const MIXED = [
  rec('n1aaa', 'router', 500, 60, { name: 'Router', ip: '10.77.0.1', on: true, services: [80, 443] }),
  rec('n2aaa', 'switch', 300, 260, { name: 'Switch', ip: '10.77.0.2', on: true }),
  rec('n3aaa', 'pc', 160, 460, { name: 'Desk PC', ip: '10.77.0.20', on: true, parent: 'n2aaa', port: 'Port 3' }),
  rec('n4aaa', 'phone', 700, 260, {
    name: 'Phone',
    ip: '10.77.0.31',
    on: true,
    det: 'wifi',
    notes: 'Vendor: Acme Mobile',
    services: [],
    firstSeen: '2026-12-01T10:00:00.000Z',
    lastSeen: '2026-12-14T09:30:00.000Z',
  }),
  rec('n5aaa', 'nas', 460, 460, { name: 'NAS', ip: '10.77.0.9', parent: 'n2aaa', services: [22, 445] }),
  rec('n6aaa', 'port', 900, 460, { name: 'Free port' }),
];

export const active = (page) =>
  page.evaluate(() => {
    const a = document.activeElement;
    return a ? a.id || a.dataset?.id || a.className || a.tagName : null;
  });

// Presses Tab (or Shift+Tab) until `selector` has the focus; fails after `most` presses.
export async function tabTo(page, selector, { back = false, most = 40 } = {}) {
  for (let i = 0; i < most; i++) {
    if (await page.evaluate((s) => document.activeElement?.matches(s) ?? false, selector)) return i;
    await page.keyboard.press(back ? 'Shift+Tab' : 'Tab');
  }
  throw new Error(`${selector} never took the focus`);
}

// The focused card's name and description, as a screen reader gets them.
export const spoken = (page) =>
  page.evaluate(() => {
    const a = document.activeElement;
    const d = a?.getAttribute('aria-describedby');
    return { name: a?.getAttribute('aria-label') ?? '', desc: d ? document.getElementById(d)?.textContent ?? '' : '' };
  });
