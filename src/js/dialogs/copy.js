// Copying a text for the user: the system clipboard where the web view allows
// it, else the document's copy command on a temporary text area. Either way
// the pressed button shows a short success mark; a failure is not reported.
import { svgi } from '../map/icons.js';

export const MARK_MS = 900;

// The text area is put out of sight and out of the way of the pointer; the
// focus goes back where it was, so the dialog's keyboard use carries on.
function copyByCommand(text, doc) {
  const before = doc.activeElement;
  const ta = doc.createElement('textarea');
  ta.value = text;
  ta.setAttribute('readonly', '');
  ta.style.cssText = 'position:fixed;left:-9999px;top:0;opacity:0;pointer-events:none';
  doc.body.appendChild(ta);
  ta.select();
  try {
    doc.execCommand('copy');
  } catch {
    /* nothing more to try */
  }
  ta.remove();
  before?.focus?.();
}

// Original content of the buttons that show the mark now, and their timers:
// a second press during the mark must not take the mark for the content.
const marked = new WeakMap();

export function markOk(btn, timers = globalThis) {
  if (!btn) return;
  const cur = marked.get(btn);
  if (cur) timers.clearTimeout(cur.timer);
  const html = cur ? cur.html : btn.innerHTML;
  btn.innerHTML = svgi('check', 'u');
  btn.classList.add('ok');
  const timer = timers.setTimeout(() => {
    marked.delete(btn);
    btn.innerHTML = html;
    btn.classList.remove('ok');
  }, MARK_MS);
  marked.set(btn, { html, timer });
}

export async function copy(text, btn, doc = globalThis.document) {
  const value = String(text ?? '');
  let done = false;
  try {
    await globalThis.navigator.clipboard.writeText(value);
    done = true;
  } catch {
    /* no clipboard, or refused: the fallback below */
  }
  if (!done) copyByCommand(value, doc);
  markOk(btn);
}
