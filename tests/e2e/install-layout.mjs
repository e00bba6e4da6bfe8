// What an installation of Zemvo holds, relative to its prefix, and helpers to
// read it back: shared by the install-tree test and the Debian package test.
import { readFileSync, readdirSync } from 'node:fs';
import path from 'node:path';

export const APP_ID = 'com.velkarn.zemvo';
export const ICON_SIZES = [16, 24, 32, 48, 128, 256];

export const INSTALLED_FILES = [
  'bin/zemvo',
  `share/applications/${APP_ID}.desktop`,
  ...ICON_SIZES.map((n) => `share/icons/hicolor/${n}x${n}/apps/${APP_ID}.png`),
  `share/icons/hicolor/scalable/apps/${APP_ID}.svg`,
  `share/metainfo/${APP_ID}.metainfo.xml`,
].sort();

// Built beside the program for tests and tools only; never installed.
export const TEST_ONLY = ['zemvo-automation', 'zemvo-invoke', 'zemvo-slow-echo', 'zemvo_tests'];

// Every file (not folder) under `root`, as sorted paths relative to it.
export function filesUnder(root) {
  return readdirSync(root, { recursive: true, withFileTypes: true })
    .filter((e) => !e.isDirectory())
    .map((e) => path.relative(root, path.join(e.parentPath ?? e.path, e.name)))
    .sort();
}

// The [Desktop Entry] group of a desktop file as a key → value map.
export function desktopEntry(file) {
  const entry = {};
  let inGroup = false;
  for (const line of readFileSync(file, 'utf8').split('\n')) {
    if (/^\[.*\]$/.test(line)) inGroup = line === '[Desktop Entry]';
    else if (inGroup && /^[A-Za-z0-9-]+=/.test(line)) {
      const at = line.indexOf('=');
      entry[line.slice(0, at)] = line.slice(at + 1);
    }
  }
  return entry;
}
