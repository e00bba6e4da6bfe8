// The page's keyboard shortcuts, in a fixed order of precedence, and the
// focus around the header's Auto trace button. The keys of a card with the
// focus are the map's own (map/keyboard.js).
import { sel, undo } from '../map/doc.js';
import { deleteDevice } from '../map/keyboard.js';
import { zoomIn, zoomOut, zoomReset, fitAll } from '../map/zoom.js';
import { closeDialog, isOpen } from '../base/dialogs.js';
import { hooks } from '../base/hooks.js';
import { tidyMap } from '../map/tidy-run.js';
import { openList } from '../dialogs/list.js';
import { openLog } from '../dialogs/log.js';
import { openHelp } from '../dialogs/help.js';

// The dialogs: device, paste, update, Settings, Clear, picture, the list of
// devices, the log of changes and the shortcuts.
export const DIALOGS = ['mDev', 'mScan', 'mUpd', 'mSet', 'mClr', 'mImg', 'mList', 'mLog', 'mHelp'];

export function anyDialogOpen(doc = document) {
  return DIALOGS.some((id) => isOpen(id, doc));
}

// Any input (check boxes included), text area or list with the focus.
export function isTyping(el) {
  return !!el && (el.tagName === 'INPUT' || el.tagName === 'TEXTAREA' || el.tagName === 'SELECT');
}

export function closeAll() {
  for (const id of ['mScan', 'mClr', 'mUpd', 'mSet', 'mImg', 'mList', 'mLog', 'mHelp']) closeDialog(id);
  // The device dialog closes the way its "Done" button does.
  if (isOpen('mDev')) {
    hooks.closeDev();
  }
}

export function deleteSelected() {
  deleteDevice(sel);
}

const ZOOM_KEYS = { '+': zoomIn, '=': zoomIn, '-': zoomOut, _: zoomOut, 0: zoomReset, f: fitAll, F: fitAll, t: tidyMap, T: tidyMap };

export function onKey(e) {
  if (e.key === 'Escape') {
    closeAll();
    return;
  }
  const typing = isTyping(document.activeElement);
  if (typing) return;
  // Undo and Delete wait while a dialog is open: the device dialog would
  // otherwise go on editing a record that is no longer in the map.
  const dialog = anyDialogOpen();
  if ((e.ctrlKey || e.metaKey) && e.key === 'z') {
    e.preventDefault();
    if (!dialog) undo();
    return;
  }
  if (!e.ctrlKey && !e.metaKey && !e.altKey && !dialog && Object.hasOwn(ZOOM_KEYS, e.key)) {
    ZOOM_KEYS[e.key]();
    return;
  }
  if (e.key === 'Delete' && sel !== null && !dialog) deleteSelected();
}

// "D" opens the list of devices, "C" the log of changes and "?" the
// shortcuts, from anywhere but a field or an open dialog.
function onPageKey(e) {
  if (e.ctrlKey || e.metaKey || e.altKey || isTyping(document.activeElement) || anyDialogOpen()) return;
  if (e.key === 'd' || e.key === 'D') openList();
  else if (e.key === 'c' || e.key === 'C') openLog();
  else if (e.key === '?') openHelp();
  else return;
  e.preventDefault();
}

// Auto trace disables its button while the scan runs, which drops the focus
// to the page; it comes back to the button when the scan is over.
function keepScanFocus(btn) {
  let held = false;
  new MutationObserver(() => {
    const at = document.activeElement;
    if (btn.disabled) held = held || at === btn || at === document.body;
    else if (held) {
      held = false;
      if (document.activeElement === document.body) btn.focus();
    }
  }).observe(btn, { attributes: true, attributeFilter: ['disabled'] });
}

export function bindKeys() {
  document.addEventListener('keydown', onKey);
  document.addEventListener('keydown', onPageKey);
  keepScanFocus(document.getElementById('bScan'));
}
