// The keyboard shortcuts, listed in a dialog that "?" opens.
import { svgi } from '../map/icons.js';
import { openDialog, closeDialog, closeOnBackdrop } from '../base/dialogs.js';

export const SHORTCUTS = [
  ['Map', [
    ['Tab', 'Go to the map (one stop), then on to the zoom buttons'],
    ['Arrow keys', 'Go to the nearest device that way'],
    ['Home / End', 'First / last device'],
    ['Shift + arrow keys', 'Move the device by 20 px'],
    ['Enter', 'Open the device'],
    ['F2', 'Edit the name on the card (Enter or Escape goes back)'],
    ['L, then arrow keys and Enter', 'Link the device through the one chosen'],
    ['U', 'Take the link back to the router'],
    ['Delete', 'Delete the device'],
    ['Escape', 'Cancel linking; close a dialog'],
  ]],
  ['Everywhere', [
    ['Ctrl + Z', 'Undo'],
    ['D', 'List of devices'],
    ['C', 'Changes on the network'],
    ['T', 'Tidy'],
    ['+ / − / 0 / F', 'Zoom in, out, reset, fit all'],
    ['?', 'This list'],
  ]],
  ['Palette', [
    ['Tab', 'Go to the palette (one stop)'],
    ['Arrow keys', 'Go to the next or previous kind'],
    ['Home / End', 'First / last kind'],
    ['Enter or Space on a kind', 'Add that device at a free spot'],
  ]],
];

export function helpMarkup() {
  const groups = SHORTCUTS.map(
    ([title, rows]) =>
      `<h3>${title}</h3><table class="keys"><tbody>` +
      rows.map(([k, what]) => `<tr><th scope="row"><kbd>${k}</kbd></th><td>${what}</td></tr>`).join('') +
      '</tbody></table>',
  ).join('');
  return (
    '<div class="modal" role="dialog" aria-modal="true" aria-labelledby="helpHead">' +
    `<h2 id="helpHead">${svgi('gear', 'dev')}Keyboard shortcuts</h2>${groups}` +
    '<div class="btns"><button type="button" id="helpClose" class="pri">Done</button></div></div>'
  );
}

export function openHelp() {
  openDialog('mHelp');
}

export function bindHelp() {
  const bg = document.createElement('div');
  bg.className = 'mbg';
  bg.id = 'mHelp';
  bg.hidden = true;
  bg.innerHTML = helpMarkup();
  document.body.insertBefore(bg, document.getElementById('toast'));
  document.getElementById('bHelp').addEventListener('click', openHelp);
  document.getElementById('helpClose').addEventListener('click', () => closeDialog('mHelp'));
  closeOnBackdrop('mHelp');
}
