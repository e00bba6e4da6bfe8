// When Auto trace first and last found a device, in the user's own way of
// writing dates, for the device dialog.
import { esc } from '../base/esc.js';

export function when(v, locale) {
  if (typeof v !== 'string' || v === '') return '';
  const d = new Date(v);
  return Number.isNaN(d.getTime()) ? '' : d.toLocaleString(locale, { dateStyle: 'medium', timeStyle: 'short' });
}

// Empty for a device no scan has found.
export function seenText(n, locale) {
  const first = when(n.firstSeen, locale);
  const last = when(n.lastSeen, locale);
  if (!first && !last) return '';
  return `First seen ${first || 'unknown'}, last seen ${last || 'unknown'}`;
}

export function seenMarkup(n, locale) {
  const t = seenText(n, locale);
  return t ? `<p id="devSeen" class="seen">${esc(t)}</p>` : '';
}
