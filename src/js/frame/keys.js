// The page's keyboard shortcuts, in a fixed order of precedence.
import { sel, commit, removeNode, undo } from '../map/doc.js';
import { select } from '../map/edit.js';
import { zoomIn, zoomOut, zoomReset, fitAll } from '../map/zoom.js';
import { closeDialog, isOpen } from '../base/dialogs.js';
import { hooks } from '../base/hooks.js';
import { tidyMap } from '../map/tidy-run.js';

// The dialogs: device, paste, update, Settings, Clear, picture.
export const DIALOGS = ['mDev', 'mScan', 'mUpd', 'mSet', 'mClr', 'mImg'];

export function anyDialogOpen(doc = document) {
  return DIALOGS.some((id) => isOpen(id, doc));
}

// Any input (check boxes included), text area or list with the focus.
export function isTyping(el) {
  return !!el && (el.tagName === 'INPUT' || el.tagName === 'TEXTAREA' || el.tagName === 'SELECT');
}

export function closeAll() {
  for (const id of ['mScan', 'mClr', 'mUpd', 'mSet', 'mImg']) closeDialog(id);
  // The device dialog closes the way its "Done" button does.
  if (isOpen('mDev')) {
    hooks.closeDev();
  }
}

export function deleteSelected() {
  const id = sel;
  commit(() => {
    removeNode(id);
    select(null);
  });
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

export function bindKeys() {
  document.addEventListener('keydown', onKey);
}
