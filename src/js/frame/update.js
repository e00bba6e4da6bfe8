// The update notice: asks the installed program for the latest version at
// start and every six hours, shows the pulsing header button when a newer one
// is published, and offers to open the download page. Silent on every failure;
// the browser version never asks.
import { invoke, isApp } from '../network/bridge.js';
import { openDialog, closeDialog, closeOnBackdrop } from '../base/dialogs.js';

export const UPDATE_EVERY = 21600000; // six hours

let updLatest = null;
let updInfo = '';

// The state an answer of check_update gives: the version to announce (or
// null) and the sentence that explains where it came from.
export function updState(answer) {
  if (!answer || answer.available !== true) return { latest: null, info: '' };
  const from = answer.source != null ? ` (from the ${answer.source})` : '';
  return {
    latest: answer.latest,
    info: ` You have ${answer.current}; the website lists ${answer.latest}${from}.`,
  };
}

// The dialog's question.
export function updText(latest, info) {
  const which = latest ? ` (${latest})` : '';
  return `Do you want to update to the latest version${which}? Yes opens the download page in your web browser.${info}`;
}

function showButton() {
  document.getElementById('bUpd').hidden = !(typeof updLatest === 'string' && updLatest !== '');
}

export async function checkUpdate() {
  if (!isApp()) return;
  try {
    const s = updState(await invoke('check_update', {}));
    updLatest = s.latest;
    updInfo = s.info;
  } catch {
    // A failed call keeps what the last answer said.
  }
  showButton();
}

export function openUpd() {
  document.getElementById('updP').textContent = updText(updLatest, updInfo);
  openDialog('mUpd');
  document.getElementById('updYes').focus();
}

export function closeUpd() {
  closeDialog('mUpd');
}

function download() {
  if (isApp()) invoke('open_download_page', {}).catch(() => {});
  closeUpd();
}

export function startUpdates() {
  document.getElementById('bUpd').addEventListener('click', openUpd);
  document.getElementById('updNo').addEventListener('click', closeUpd);
  document.getElementById('updYes').addEventListener('click', download);
  closeOnBackdrop('mUpd', closeUpd);
  checkUpdate();
  setInterval(checkUpdate, UPDATE_EVERY);
}
