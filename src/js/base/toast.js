// Short messages at the bottom of the window. A new message replaces the
// current one at once and gets the full time of its own; nothing is queued.
// A warning that must be read (a long one) may ask for a longer time.
export const TOAST_MS = 2200;

export function makeToast(el, timers = globalThis) {
  let timer = null;
  return function toast(message, ms = TOAST_MS) {
    el.textContent = String(message);
    el.classList.add('show');
    if (timer !== null) timers.clearTimeout(timer);
    timer = timers.setTimeout(() => {
      timer = null;
      el.classList.remove('show');
    }, ms);
  };
}

let current = () => {};

export function initToast(el) {
  current = makeToast(el);
}

export function toast(message, ms) {
  current(message, ms);
}
