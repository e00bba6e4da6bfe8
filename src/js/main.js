// Start-up of the page, in its fixed order.
import { isApp } from './bridge.js';
import { fillIcons } from './icons.js';
import { initToast } from './toast.js';
import { setTheme, storedTheme } from './theme.js';

function start() {
  // Whether the installed program's bridge was there when the page's script ran.
  document.documentElement.classList.toggle('app', isApp());
  fillIcons(document);
  initToast(document.getElementById('toast'));
  // The early step in the head already showed the stored theme; this marks the
  // Settings button and leaves storage untouched.
  setTheme(storedTheme(), true);
}

start();
