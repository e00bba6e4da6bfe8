// What a screen reader should hear that the screen shows some other way (a
// card that moved, a link being made): one polite live region, kept out of
// sight. The toast is a live region of its own.
let region = null;
let timer = null;

export function initAnnounce(doc = document) {
  region = doc.createElement('div');
  region.id = 'say';
  region.className = 'sr';
  region.setAttribute('role', 'status');
  region.setAttribute('aria-live', 'polite');
  doc.body.appendChild(region);
}

export function announce(text) {
  if (!region) return;
  // The same words twice in a row are read again only when the region is
  // emptied first and written a moment later.
  region.textContent = '';
  if (timer !== null) clearTimeout(timer);
  timer = setTimeout(() => {
    timer = null;
    region.textContent = String(text);
  }, 50);
}

export const lastAnnounced = () => region?.textContent ?? '';
