// Watching the network: while the setting is on, a quiet Auto trace every few
// minutes (the page's own timer, which runs while the window is minimised).
// A round applies what it finds the way Auto trace does; watching decides
// only when a round runs, what it tells (one toast when the map changed) and
// whom it notifies (each new device, watched devices that stayed away).
import { invoke, isApp } from './bridge.js';
import { S, byId, commit } from '../map/doc.js';
import { sget, sset } from '../base/storage.js';
import { toast } from '../base/toast.js';
import { notify } from './notice.js';
import { applyScan } from './hosts.js';
import { emptySummary, summaryText, changedAnything } from './merge.js';
import { verdict } from './reach.js';
import { testable, probeAddress, setOnline } from '../device/presence.js';
import { userTracing, roundTurn, overtaken } from './scan-turns.js';
import { scanArgs } from './choice.js';
import * as R from './watch-rules.js';
import { emptyAbsence, followAbsence, offlineBody } from './absence.js';
import { recordRound } from '../history/page.js';

const ms = (at) => (at instanceof Date ? at.getTime() : Number(at));

// A choice whose write failed still holds for the run, as Settings' others do.
let unsaved = null;
let timer = null;
let running = false;
let absence = emptyAbsence();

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

export const roundRunning = () => running;

// One round; false when none ran (one was running, or Auto trace was).
export async function round(now = () => new Date()) {
  if (running || userTracing()) return false;
  running = true;
  const mine = roundTurn();
  try {
    if (isApp()) {
      let r;
      try {
        r = await invoke('scan_network', scanArgs());
      } catch {
        return true; // no network now: the next round tries again, quietly
      }
      if (overtaken(mine)) return true;
      applyRound(Array.isArray(r?.hosts) ? r.hosts : [], String(r?.subnet ?? ''), String(r?.gateway ?? ''), now());
    } else {
      await webRound(mine, now);
    }
    return true;
  } finally {
    running = false;
  }
}

// The installed program's round, once the scan has answered. The merge also
// marks away the devices in the subnet that the scan did not find.
export function applyRound(hosts, subnet, gateway, now) {
  const summary = applyScan(hosts, { gateway, subnet, now, round: true });
  const guesses = new Map(summary.guessed.map((g) => [g.id, byId(g.of)]).filter(([, card]) => card));
  tell(summary, R.newDeviceNotices(records(summary.added), guesses), now);
}

// The browser version cannot scan: its round checks the devices on the map.
async function webRound(mine, now) {
  const asked = S.nodes.filter(testable);
  const answers = await Promise.all(asked.map((n) => verdict(probeAddress(n))));
  if (overtaken(mine)) return;
  const at = now();
  const summary = emptySummary();
  commit(
    () => {
      asked.forEach((n, i) => {
        if (answers[i] === null || !S.nodes.includes(n) || !setOnline(n, answers[i], at)) return;
        (n.on ? summary.back : summary.gone).push(n.id);
      });
    },
    undefined,
    () => changedAnything(summary),
  );
  recordRound(summary, S.nodes, at);
  tell(summary, [], at);
}

const records = (ids) => ids.map((id) => byId(id)).filter(Boolean);

// `now`: when the round found it, which alerts sent on carry.
function tell(summary, notices, now) {
  const counted = followAbsence(absence, S.nodes, records(summary.gone), ms(now));
  absence = counted.state;
  const said = summaryText(summary);
  if (said !== '') toast(said);
  for (const n of notices) notify(n.title, n.body, { ...n.about, time: now });
  for (const n of counted.due) notify(R.offlineTitle(n), offlineBody(n), { ...R.offlineAbout(n), time: now });
}
