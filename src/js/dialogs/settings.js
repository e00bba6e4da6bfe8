// The Settings dialog: the theme, the browser the device dialog's Browser
// button opens, the network to scan, watching and where its alerts also go,
// how long the history is kept, and the usage report's switch and
// installation ID. Every choice is stored the moment it is made.
import { PREFIX, sget, sset } from '../base/storage.js';
import { setTheme } from '../base/theme.js';
import { statsOn, installId, sendPing, STATS_KEY } from '../network/usage.js';
import { copy } from './copy.js';
import { openDialog, closeDialog, closeOnBackdrop } from '../base/dialogs.js';
import { watchSetting, setWatch } from '../network/watch.js';
import { WATCH_CHOICES } from '../network/watch-rules.js';
import { askNotices } from '../network/notice.js';
import { alertsSetting, setAlerts, testAlert } from '../network/alerts.js';
import { readAlerts, alertsText } from '../network/alert-rules.js';
import { invoke, isApp } from '../network/bridge.js';
import { chosenAdapter, setAdapter, networkOptions } from '../network/choice.js';
import { historyDays, setHistoryDays } from '../history/page.js';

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
  showWatch();
  showAlerts();
  showNetworks();
  $('setKeep').value = String(historyDays());
  openDialog('mSet');
}

// Only the installed program scans; the adapters are read afresh each time
// the dialog opens, as one may have come or gone.
async function showNetworks() {
  const part = $('setNetPart');
  part.hidden = !isApp();
  if (part.hidden) return;
  let list = [];
  try {
    list = await invoke('list_networks');
  } catch {
    list = [];
  }
  const chosen = chosenAdapter();
  const select = $('setNet');
  select.replaceChildren(
    ...networkOptions(list, chosen).map(({ value, text }) => {
      const o = document.createElement('option');
      o.value = value;
      o.textContent = text;
      return o;
    }),
  );
  select.value = chosen;
}

// A stored length that is not one of the choices (a test's short rounds)
// is shown as it is rather than turned into one.
function showWatch() {
  const { on, minutes } = watchSetting();
  const list = $('setWatchMin');
  list.querySelector('option[data-own]')?.remove();
  if (!WATCH_CHOICES.includes(minutes)) {
    const own = document.createElement('option');
    own.value = String(minutes);
    own.textContent = `${minutes} minutes`;
    own.dataset.own = '1';
    list.append(own);
  }
  list.value = String(minutes);
  $('setWatch').checked = on;
}

// The address is shown in its own field only.
function showAlerts() {
  const a = alertsSetting();
  $('setAlertKind').value = a?.kind ?? '';
  $('setAlertUrl').value = a?.url ?? '';
  $('setAlertUrl').removeAttribute('aria-invalid');
}

// What the two fields say, as a setting; null when they do not make one.
const alertFields = () => readAlerts(alertsText({ kind: $('setAlertKind').value, url: $('setAlertUrl').value }));

// Stored the moment both fields make a setting; "Nowhere else" turns it off.
function keepAlerts() {
  const kind = $('setAlertKind').value;
  const url = $('setAlertUrl');
  const a = alertFields();
  const wrong = kind !== '' && url.value.trim() !== '' && a === null;
  if (wrong) url.setAttribute('aria-invalid', 'true');
  else url.removeAttribute('aria-invalid');
  if (kind === '') setAlerts(null);
  else if (a) setAlerts(a);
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
  $('setWatch').addEventListener('change', (e) => {
    setWatch({ ...watchSetting(), on: e.target.checked });
    if (e.target.checked) askNotices();
  });
  $('setNet').addEventListener('change', (e) => setAdapter(e.target.value));
  $('setWatchMin').addEventListener('change', (e) => setWatch({ ...watchSetting(), minutes: Number(e.target.value) }));
  $('setAlertKind').addEventListener('change', keepAlerts);
  $('setAlertUrl').addEventListener('change', keepAlerts);
  $('setAlertTest').addEventListener('click', () => testAlert(alertFields()));
  $('setKeep').addEventListener('change', (e) => setHistoryDays(e.target.value));
  $('setIdCp').addEventListener('click', (e) => copy($('setId').value, e.currentTarget));
  $('setClose').addEventListener('click', closeSettings);
  closeOnBackdrop('mSet');
}
