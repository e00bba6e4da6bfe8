// A card's name and address, and their editing from the press to the end.
// They are shown as text, and the one being edited becomes an input for as
// long as it has the focus: a form control on every card was the largest
// share of what drawing and moving a big map cost the browser. Either form
// carries the class "nm" or "ip", so code that finds a field finds it in both.
import { byId, begin, save } from './doc.js';
import { esc } from '../base/esc.js';
import { hooks } from '../base/hooks.js';
import { labelAround } from './card-labels.js';

// Each field's class, the record's key it shows, and its input's name.
const FIELDS = { nm: { key: 'name', label: 'Name' }, ip: { key: 'ip', label: 'IP address' } };
const text = (v) => (v == null ? '' : String(v));

// The card reads its name and address out itself (see card-labels.js), so
// the shown texts stay out of the reading; the input, when there is one,
// is named.
export function fieldsHtml(n) {
  return `<div class="nm" aria-hidden="true">${esc(n.name)}</div><div class="ip" aria-hidden="true">${esc(n.ip)}</div>`;
}

export const isEditor = (el) => el?.localName === 'input' && !!el.closest?.('.node');

// Which field an element is, in either form: "nm", "ip" or null.
export function fieldOf(el) {
  const c = el?.classList;
  return c?.contains('nm') ? 'nm' : c?.contains('ip') ? 'ip' : null;
}

// The key of the record a field shows.
export const fieldKey = (el) => FIELDS[fieldOf(el)]?.key ?? null;

// Shows a value in a field of either form, touching it only when it differs:
// an input being typed into already holds the record's value, and setting it
// again would move the user's cursor.
export function showField(el, value) {
  const v = text(value);
  if (el.localName === 'input') {
    if (el.value !== v) el.value = v;
  } else if (el.textContent !== v) {
    el.textContent = v;
  }
}

// Where in a shown text a point falls, as a character offset; the end when
// the point is not on the text (or the browser cannot tell).
function offsetAt(shown, x, y) {
  let node = null;
  let offset = 0;
  const pos = document.caretPositionFromPoint?.(x, y);
  if (pos) ({ offsetNode: node, offset } = pos);
  else {
    const range = document.caretRangeFromPoint?.(x, y);
    if (range) ({ startContainer: node, startOffset: offset } = range);
  }
  return node && node === shown.firstChild ? offset : shown.textContent.length;
}

// Turns a card's "nm" or "ip" text into an input and gives it the focus:
// `at`, a point on the screen, puts the cursor where it was pressed;
// without it, the whole text is selected, ready to be typed over. Leaving
// the input (not the window) turns it back into text.
export function editField(card, cls, at = null) {
  const shown = card?.querySelector(`:scope > div.${cls}`);
  if (!shown) {
    card?.querySelector(`:scope > input.${cls}`)?.focus();
    return;
  }
  const input = document.createElement('input');
  input.className = cls;
  input.spellcheck = false;
  input.setAttribute('aria-label', FIELDS[cls].label);
  if (cls === 'ip') input.placeholder = 'IP address';
  input.value = shown.textContent;
  const caret = at ? offsetAt(shown, at.x, at.y) : null;
  shown.replaceWith(input);
  const close = () => {
    // The window losing the focus leaves the input the active element, to
    // take it back when the window does; only the input's own blur ends it.
    if (document.activeElement === input) return;
    input.removeEventListener('blur', close);
    showField(shown, input.value);
    if (input.isConnected) input.replaceWith(shown);
  };
  input.addEventListener('blur', close);
  input.focus();
  if (caret === null) input.select();
  else input.setSelectionRange(caret, caret);
}

// Typing into a field is one Undo step, from its first key to the edit's
// commit (leaving the field, or Enter); the text is saved as typed. The
// step's end names the card, and its neighbours that speak of it, anew.
// Only the field being edited is an input, and only it sends these.
export function bindFields(box) {
  let typing = null;
  const endTyping = () => {
    const t = typing;
    typing = null;
    t?.end(() => labelAround(t.n));
  };
  const recordOf = (el) => byId(el.closest?.('.node')?.dataset.id);
  box.addEventListener('input', (e) => {
    const n = recordOf(e.target);
    const key = n && isEditor(e.target) ? fieldKey(e.target) : null;
    if (!key) return;
    if (typing?.field !== e.target) {
      endTyping();
      typing = { field: e.target, n, end: begin() };
    }
    n[key] = e.target.value;
    save();
  });
  // An address change is committed on leaving the field or on Enter; the
  // single-device check then tests the new address.
  box.addEventListener('change', (e) => {
    if (typing?.field === e.target) endTyping();
    if (!isEditor(e.target) || fieldKey(e.target) !== 'ip') return;
    const n = recordOf(e.target);
    if (n) hooks.checkOne(n);
  });
}
