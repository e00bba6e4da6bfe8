// Start-up of the page, in its fixed order.
import { isApp } from '../network/bridge.js';
import { fillIcons } from '../map/icons.js';
import { initToast } from '../base/toast.js';
import { setTheme, storedTheme } from '../base/theme.js';
import { carryOver } from '../base/storage.js';
import { hooks } from '../base/hooks.js';
import { resetDoc, load, flush, undo } from '../map/doc.js';
import { render } from '../map/canvas.js';
import { drawLinks, viewMoved, bindLinks } from '../map/links.js';
import { forgetCardSizes } from '../map/card-size.js';
import { initZoomFactor, applyZoom, bindZoom } from '../map/zoom.js';
import { buildPalette } from '../map/palette.js';
import { bindCards, bindCanvas, bindSnap, syncSnap } from '../map/edit.js';
import { bindKeys } from './keys.js';
import { bindClear } from '../dialogs/clear.js';
import { bindFiles } from './files.js';
import { startUpdates } from './update.js';
import { startUsage } from '../network/usage.js';
import { checkOne } from '../network/reach.js';
import { openDev, closeDev, refreshDev, bindDevice } from '../dialogs/device.js';
import { bindSettings } from '../dialogs/settings.js';
import { bindTrace } from '../network/trace.js';
import { showDevices } from '../map/view.js';
import { loadFresh, dropFresh } from '../map/fresh.js';
import { tidyMap } from '../map/tidy-run.js';
import { bindPicture } from '../dialogs/picture.js';
import { initAnnounce } from '../base/announce.js';
import { bindDialogFocus } from '../base/focus.js';
import { bindMapKeys } from '../map/keyboard.js';
import { bindList } from '../dialogs/list.js';
import { bindLog } from '../dialogs/log.js';
import { startHistory } from '../history/page.js';
import { bindHelp } from '../dialogs/help.js';
import { startWatching } from '../network/watch.js';

function wire() {
  hooks.drawLinks = drawLinks;
  hooks.viewMoved = viewMoved;
  hooks.cardsResized = () => {
    forgetCardSizes();
    drawLinks();
  };
  // The open device dialog shows a record that the change may have touched.
  hooks.render = () => {
    render();
    refreshDev();
  };
  hooks.syncSnap = syncSnap;
  hooks.checkOne = checkOne;
  // A device the user has opened is no longer news.
  hooks.openDev = (id, focus) => {
    dropFresh(id);
    openDev(id, focus);
  };
  hooks.closeDev = closeDev;
  bindLinks(document.getElementById('links'));
  bindCards(document.getElementById('nodes'));
  bindCanvas(document.getElementById('canvas'));
  bindZoom();
  bindSnap(document.getElementById('snap'));
  bindKeys();
  bindClear();
  bindFiles();
  bindDevice();
  bindSettings();
  bindTrace();
  bindPicture();
  bindList();
  bindLog();
  bindHelp();
  bindDialogFocus();
  bindMapKeys();
  document.getElementById('bTidy').addEventListener('click', tidyMap);
  document.getElementById('bUndo').addEventListener('click', undo);
  // Cards change size when the page's own fonts finish loading (they show in
  // a fallback face first); the lines are drawn between card centres, so they
  // are drawn again then.
  document.fonts?.addEventListener?.('loadingdone', () => {
    performance.mark?.('zemvo-fonts');
    hooks.cardsResized();
  });
  document.fonts?.ready.then(() => hooks.cardsResized());
  // A change made just before the window closes is written at once instead
  // of waiting for the save delay; the page is going, so a failure shows no toast.
  window.addEventListener('pagehide', () => flush(true));
  // The installed program tells the page before its window closes: the
  // process ends right after, and pagehide may come too late.
  window.addEventListener('zemvo-closing', () => flush(true));
  document.addEventListener('visibilitychange', () => {
    if (document.visibilityState === 'hidden') flush();
  });
}

// The marks time the start-up's steps for bench/startup.mjs.
function start() {
  performance.mark?.('zemvo-script');
  // Whether the installed program's bridge was there when the page's script ran.
  document.documentElement.classList.toggle('app', isApp());
  fillIcons(document);
  initToast(document.getElementById('toast'));
  initAnnounce();
  wire();
  carryOver();
  resetDoc();
  initZoomFactor();
  // The early step in the head already showed the stored theme; this marks the
  // Settings button and leaves storage untouched.
  setTheme(storedTheme(), true);
  load();
  // The history opens its database meanwhile; nothing waits for it.
  startHistory();
  loadFresh();
  syncSnap();
  buildPalette();
  render();
  applyZoom();
  // The stored devices may all lie outside the first view (the default
  // router stands just right of it in a 1280 px window).
  showDevices();
  // The update check first, then the usage report; neither waits for the other.
  startUpdates();
  startUsage();
  startWatching();
  performance.mark?.('zemvo-started');
}

start();
