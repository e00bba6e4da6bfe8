// Focus around the dialogs: a dialog takes the focus when it opens, keeps it
// while it is open (Tab and Shift+Tab go round its own controls), and gives
// it back to where it was when it closes. Every dialog gets a name, its
// heading, when its markup did not give it one.

// Backdrop → the element that had the focus when it opened.
const returnTo = new Map();
// Where the focus goes when the element it should return to is gone (a
// device deleted from its own dialog) and no other dialog is open: set by
// the map's keyboard module.
let fallback = () => {};

export function setFocusFallback(fn) {
  fallback = fn;
}

const FOCUSABLE =
  'button, [href], input, select, textarea, [tabindex]:not([tabindex="-1"])';

// The controls inside `box` that Tab can reach, in order.
export function tabbables(box) {
  return [...box.querySelectorAll(FOCUSABLE)].filter(
    (el) => !el.disabled && !el.closest('[hidden]') && el.getClientRects().length > 0,
  );
}

let serial = 0;

export function nameDialog(bg) {
  const box = bg.querySelector('[role="dialog"], [role="alertdialog"]');
  if (!box || box.hasAttribute('aria-labelledby') || box.hasAttribute('aria-label')) return;
  const head = box.querySelector('h2');
  if (!head) return;
  if (!head.id) head.id = `dlgHead${++serial}`;
  box.setAttribute('aria-labelledby', head.id);
}

// The device dialog's heading is rebuilt at every opening, so its name is
// looked for afresh each time.
function renamed(bg) {
  const box = bg.querySelector('[role="dialog"], [role="alertdialog"]');
  const ref = box?.getAttribute('aria-labelledby');
  if (ref && !bg.ownerDocument.getElementById(ref)) box.removeAttribute('aria-labelledby');
  nameDialog(bg);
}

// The first control of an open dialog takes the focus, or the dialog's box
// when it has none.
function focusInside(bg) {
  const box = bg.querySelector('.modal') ?? bg;
  const first = tabbables(box)[0];
  if (first) first.focus();
  else {
    box.setAttribute('tabindex', '-1');
    box.focus();
  }
}

export function dialogOpened(bg) {
  if (!bg || returnTo.has(bg)) return;
  const doc = bg.ownerDocument;
  returnTo.set(bg, doc.activeElement ?? null);
  renamed(bg);
  // The caller may focus a control of its choice right after opening; when
  // it does not, the first control takes the focus.
  queueMicrotask(() => {
    if (bg.hasAttribute('hidden') || bg.contains(doc.activeElement)) return;
    focusInside(bg);
  });
}

// A control drawn afresh while the dialog was open (a row of the list of
// devices): the one now in its place, found by its device.
function redrawn(el, doc) {
  const id = el?.dataset?.id;
  if (id == null || !el.className) return null;
  const cls = [...el.classList].map((c) => '.' + CSS.escape(c)).join('');
  return doc.querySelector(`${el.tagName}${cls}[data-id="${CSS.escape(id)}"]`);
}

export function dialogClosed(bg) {
  if (!bg || !returnTo.has(bg)) return;
  const back = returnTo.get(bg);
  returnTo.delete(bg);
  const doc = bg.ownerDocument;
  // After the caller's own redraw, which may take the element away.
  queueMicrotask(() => {
    const now = doc.activeElement;
    const lost = !now || now === doc.body || bg.contains(now);
    if (!lost) return;
    const to = back?.isConnected ? back : redrawn(back, doc);
    // A dialog still open below this one keeps the focus: the map's keys
    // behind it would act on a device the user cannot see.
    const under = topDialog(doc);
    if (to && to !== doc.body && !to.closest('[hidden]') && (!under || under.contains(to))) to.focus();
    else if (under) focusInside(under);
    else fallback();
  });
}

// The open dialog on top: the last open backdrop in the page.
export function topDialog(doc = document) {
  const open = [...doc.querySelectorAll('.mbg:not([hidden])')];
  return open[open.length - 1] ?? null;
}

// Tab and Shift+Tab wrap around inside the open dialog.
export function trapTab(e) {
  if (e.key !== 'Tab') return;
  const bg = topDialog(e.target.ownerDocument ?? document);
  if (!bg) return;
  const items = tabbables(bg.querySelector('.modal') ?? bg);
  if (items.length === 0) {
    e.preventDefault();
    return;
  }
  const first = items[0];
  const last = items[items.length - 1];
  const at = bg.ownerDocument.activeElement;
  const inside = bg.contains(at);
  if (!inside) {
    e.preventDefault();
    (e.shiftKey ? last : first).focus();
  } else if (e.shiftKey && at === first) {
    e.preventDefault();
    last.focus();
  } else if (!e.shiftKey && at === last) {
    e.preventDefault();
    first.focus();
  }
}

export function bindDialogFocus(doc = document) {
  doc.addEventListener('keydown', trapTab, true);
  for (const bg of doc.querySelectorAll('.mbg')) nameDialog(bg);
}
