// The Settings dialog: the theme, the browser the device dialog's Browser
// button opens, and the usage report's switch and installation ID. Every
// choice is stored the moment it is made.
import { PREFIX, sget, sset } from '../base/storage.js';
import { setTheme } from '../base/theme.js';
import { statsOn, installId, sendPing, STATS_KEY } from '../network/usage.js';
import { copy } from './copy.js';
import { openDialog, closeDialog, closeOnBackdrop } from '../base/dialogs.js';

export const BROWSERS = ['default', 'chrome', 'edge', 'firefox'];

const STATS = STATS_KEY.slice(PREFIX.length);

// A choice whose write failed still holds for the rest of the run; storage
// that works again takes over.
const unsaved = {};

function keep(suffix, value) {
  if (sset(suffix, value)) delete unsaved[suffix];
  else unsaved[suffix] = String(value);
}

const read = (suffix) => (Object.hasOwn(unsaved, suffix) ? unsaved[suffix] : sget(suffix));

// The Browser button's settings, read afresh at every use.
export function brSet() {
  const b = read('-browser');
  return { browser: BROWSERS.includes(b) ? b : 'default', https: read('-https') === '1' };
}

export function setBrowser(value) {
  keep('-browser', BROWSERS.includes(value) ? value : 'default');
}

export function setHttps(on) {
  keep('-https', on ? '1' : '0');
}

// Forgets the choices held for the run (a fresh page, for tests).
export function forgetUnsaved() {
  for (const k of Object.keys(unsaved)) delete unsaved[k];
}

const $ = (id) => document.getElementById(id);

export function openSettings() {
  const { browser, https } = brSet();
  $('setBrowser').value = browser;
  $('setHttps').checked = https;
  $('setStats').checked = statsOn();
  $('setId').value = installId() ?? '';
  openDialog('mSet');
}

export function closeSettings() {
  closeDialog('mSet');
}

// The maker's web domain that the privacy paragraph names, fixed at build time.
export const vendorHost = () => (typeof __ZEMVO_VENDOR_HOST__ === 'string' ? __ZEMVO_VENDOR_HOST__ : '');

export function bindSettings() {
  $('setHost').textContent = vendorHost();
  $('bSet').addEventListener('click', openSettings);
  for (const b of document.querySelectorAll('#mSet [data-th]')) {
    b.addEventListener('click', () => setTheme(b.getAttribute('data-th')));
  }
  $('setBrowser').addEventListener('change', (e) => setBrowser(e.target.value));
  $('setHttps').addEventListener('change', (e) => setHttps(e.target.checked));
  $('setStats').addEventListener('change', (e) => {
    sset(STATS, e.target.checked ? 'on' : 'off');
    if (e.target.checked) sendPing('start');
  });
  $('setIdCp').addEventListener('click', (e) => copy($('setId').value, e.currentTarget));
  $('setClose').addEventListener('click', closeSettings);
  closeOnBackdrop('mSet');
}
