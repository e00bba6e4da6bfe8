// Watching the network: while the setting is on, a quiet Auto trace every few
// minutes (the page's own timer, which runs while the window is minimised).
// A round merges what it finds like Auto trace does, but says something only
// when the map changed: one toast, one Undo step, and a notification for
// each new device and for watched devices that stayed away.
import { invoke, isApp } from './bridge.js';
import { S, hist, begin, dropLastStep } from '../map/doc.js';
import { sget, sset } from '../base/storage.js';
import { hooks } from '../base/hooks.js';
import { toast } from '../base/toast.js';
import { freshIds, setFresh } from '../map/fresh.js';
import { notify } from './notice.js';
import { mergeIntoMap } from './hosts.js';
import { testable, verdict } from './reach.js';
import * as R from './watch-rules.js';

// A choice whose write failed still holds for the run, as Settings' others do.
let unsaved = null;
let timer = null;
let running = false;
let manual = false;
// Bumped by a manual Auto trace: a round whose scan was overtaken by one drops its answer.
let generation = 0;
let missed = new Map();

export function watchSetting() {
  return unsaved ?? R.readWatch(sget(R.WATCH_KEY));
}

export function setWatch(w) {
  const next = R.readWatch(R.watchText(w));
  unsaved = sset(R.WATCH_KEY, R.watchText(next)) ? null : next;
  schedule();
}

function schedule() {
  if (timer !== null) clearTimeout(timer);
  timer = null;
  const w = watchSetting();
  if (!w.on) return;
  // The next round is timed from the end of the last, so two never overlap.
  timer = setTimeout(async () => {
    timer = null;
    try {
      await round();
    } finally {
      if (timer === null) schedule();
    }
  }, w.minutes * 60000);
}

export const startWatching = schedule;

// A manual Auto trace: no round starts meanwhile, and a round in flight
// leaves the merging to it.
export function manualTrace(busy) {
  manual = busy;
  if (busy) generation += 1;
}

export const roundRunning = () => running;

// One round; false when none ran (one was running, or Auto trace was).
export async function round(now = () => new Date()) {
  if (running || manual) return false;
  running = true;
  const mine = ++generation;
  try {
    if (isApp()) {
      let r;
      try {
        r = await invoke('scan_network');
      } catch {
        return true; // no network now: the next round tries again, quietly
      }
      if (manual || mine !== generation) return true;
      const hosts = R.withoutDeleted(Array.isArray(r?.hosts) ? r.hosts : [], S.deleted);
      applyRound(hosts, String(r?.subnet ?? ''), String(r?.gateway ?? ''), now());
    } else {
      await webRound(mine, now);
    }
    return true;
  } finally {
    running = false;
  }
}

// The installed program's round, once the scan has answered.
export function applyRound(hosts, subnet, gateway, now) {
  const before = R.presenceOf(S.nodes);
  const marked = freshIds();
  const depth = hist.length;
  const end = begin();
  // The merge also marks away the devices in the subnet that the scan did not find.
  mergeIntoMap(hosts, { gateway, now, subnet });
  const change = R.diffPresence(before, S.nodes);
  // The round's new devices join the marks of those not yet looked at.
  setFresh([...marked, ...change.added.map((n) => n.id)]);
  finish(before, change, now, R.newDeviceNotices(change.added, hosts), depth, end);
}

// The browser version cannot scan: its round checks the devices on the map.
async function webRound(mine, now) {
  const asked = S.nodes.filter(testable);
  const answers = await Promise.all(asked.map((n) => verdict(String(n.ip).trim())));
  if (manual || mine !== generation) return;
  const before = R.presenceOf(S.nodes);
  const depth = hist.length;
  const end = begin();
  asked.forEach((n, i) => {
    if (answers[i] !== null && S.nodes.includes(n)) n.on = answers[i];
  });
  finish(before, R.diffPresence(before, S.nodes), now(), [], depth, end);
}

// `end` closes the round's Undo step, taken before it changed anything;
// `depth` is the history's length before that step.
function finish(before, change, now, notices, depth, end) {
  R.stampPresence(before, S.nodes, now.toISOString());
  const counted = R.countMissed(missed, S.nodes, change.gone);
  missed = counted.missed;
  const summary = R.summaryText({ added: change.added.length, back: change.back.length, gone: change.gone.length });
  end(hooks.render);
  // Noting when devices were last seen is no edit to take back.
  if (summary === '' && hist.length > depth) dropLastStep();
  if (summary !== '') toast(summary);
  for (const n of notices) notify(n.title, n.body);
  for (const n of counted.due) notify(R.offlineTitle(n), R.offlineBody(n));
}
