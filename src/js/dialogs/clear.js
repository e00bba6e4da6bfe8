// Clear: empties the map after a confirmation; Undo brings it all back.
import { S, commit, setSel } from '../map/doc.js';
import { render } from '../map/canvas.js';
import { toast } from '../base/toast.js';
import { openDialog, closeDialog, closeOnBackdrop } from '../base/dialogs.js';

export function clearText(count) {
  const what = count === 1 ? 'the 1 device' : 'all ' + count + ' devices';
  return `Are you sure? This removes ${what} from the page. You can bring them back straight away with Undo (Ctrl+Z).`;
}

export function openClear() {
  document.getElementById('clrTxt').textContent = clearText(S.nodes.length);
  openDialog('mClr');
  document.getElementById('clrNo').focus();
}

// The map is emptied; the identifier counter and the snap flag stay.
export function clearAll() {
  closeDialog('mClr');
  commit(() => {
    S.nodes = [];
    setSel(null);
  }, render);
  toast('Cleared (Ctrl+Z to undo)');
}

export function bindClear() {
  document.getElementById('bClear').addEventListener('click', openClear);
  document.getElementById('clrNo').addEventListener('click', () => closeDialog('mClr'));
  document.getElementById('clrYes').addEventListener('click', clearAll);
  closeOnBackdrop('mClr');
}
