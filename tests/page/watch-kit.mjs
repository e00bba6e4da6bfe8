// What a watch round needs around it in a node test: an empty map with nothing
// fresh, a page that draws nothing, the toasts collected and a fake native side.
import { fakeBridge, fakeToast } from './fakes.mjs';
import * as D from '../../src/js/map/doc.js';
import { hooks } from '../../src/js/base/hooks.js';
import { setFresh } from '../../src/js/map/fresh.js';

export function watchKit() {
  const toasts = fakeToast();
  D.resetDoc();
  setFresh([]);
  hooks.render = () => {};
  return { toasts, ...fakeBridge() };
}

// One device as scan_network reports it: present, with no maker or name.
export const host = (ip, mac, extra = {}) => ({ ip, mac, vendor: '', hostname: '', online: true, ...extra });
