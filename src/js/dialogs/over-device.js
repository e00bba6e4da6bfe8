// A dialog that the device dialog opens over (the list of devices, the Changes
// log): once the device dialog closes, the one below is filled again, since
// names and more may have changed there; Escape in the device dialog closes
// that dialog only.
import { hooks } from '../base/hooks.js';
import { isOpen } from '../base/dialogs.js';

// Puts such a dialog's backdrop into the page, hidden, before the device
// dialog, so that the device dialog opens on top of it.
export function addUnderDeviceDialog(id, markup) {
  const bg = document.createElement('div');
  bg.className = 'mbg';
  bg.id = id;
  bg.hidden = true;
  bg.innerHTML = markup;
  document.body.insertBefore(bg, document.getElementById('mDev'));
  return bg;
}

export function underDeviceDialog(id, refill) {
  new MutationObserver(() => {
    if (isOpen(id) && !isOpen('mDev')) refill();
  }).observe(document.getElementById('mDev'), { attributes: true, attributeFilter: ['hidden'] });
  document.addEventListener(
    'keydown',
    (e) => {
      if (e.key !== 'Escape' || !isOpen(id) || !isOpen('mDev')) return;
      e.stopPropagation();
      hooks.closeDev();
    },
    true,
  );
}
