// Simulated rounds for the history, run inside the page (bundled by
// history-seed.mjs): the same store the page uses, fed rounds every few
// minutes over the devices of a map, so the log, the dialog and the
// benchmarks see a history as a long-watched network would leave it.
//
// Devices behave by their place in the list: most stay; every fifth is a
// phone or laptop that leaves at night and for an hour at lunch; every
// seventeenth comes and goes every hour or so; one moves address each day.
import { makeHistory } from '../src/js/history/store.js';

const MIN = 60000;

// A small deterministic generator, so two runs make the same history.
function random(seed) {
  let s = seed >>> 0;
  return () => {
    s = (s * 1664525 + 1013904223) >>> 0;
    return s / 2 ** 32;
  };
}

function presentAt(i, at, rnd, was) {
  const h = new Date(at).getHours();
  if (i % 5 === 1) return h >= 7 && h < 23 && h !== 12;
  if (i % 17 === 3) return rnd() < 1 / 12 ? !was : was !== false;
  return rnd() > 0.002;
}

// nodes: [{id, name, ip, mac}]. Rounds from `end − rounds × every` to `end`.
// Returns the time spent in record() (main-thread work) per round.
export async function seedHistory({ nodes, rounds, every = 5, end = Date.now(), seed = 7, chunk = 500, history } = {}) {
  const h = history ?? makeHistory();
  await h.ready;
  const rnd = random(seed);
  const on = new Map();
  const ip = new Map(nodes.map((n) => [n.id, n.ip]));
  const costs = [];
  for (let r = 0; r < rounds; r++) {
    const at = end - (rounds - 1 - r) * every * MIN;
    const summary = { added: [], back: [], gone: [], moved: [], replaced: [] };
    const state = nodes.map((n, i) => {
      const was = on.get(n.id);
      const now = presentAt(i, at, rnd, was);
      if (was === undefined) summary.added.push(n.id);
      else if (!was && now) summary.back.push(n.id);
      else if (was && !now) summary.gone.push(n.id);
      on.set(n.id, now);
      return { ...n, on: now, ip: ip.get(n.id) };
    });
    // Once a day at 06:00 the second device is given another address.
    if (r > 0 && new Date(at).getHours() === 6 && new Date(at).getMinutes() < every && state.length > 2) {
      const d = state[2];
      const from = d.ip;
      const last = Number(from.split('.').pop());
      d.ip = from.replace(/\d+$/, String(last >= 250 ? 2 : last + 1));
      ip.set(d.id, d.ip);
      summary.moved.push({ id: d.id, from, to: d.ip });
    }
    const t0 = performance.now();
    h.record(at, state, summary);
    costs.push(performance.now() - t0);
    // Let the writes go now and then, as real rounds minutes apart would.
    if (r % chunk === chunk - 1) await h.settle();
  }
  await h.settle();
  if (!history) h.close();
  return costs;
}

// Rounds in which every device goes or comes back, timed as above, after
// whatever the store holds: the most a round can give to write.
export async function flipRounds({ nodes, rounds, every = 5, end = Date.now() + rounds * every * MIN }) {
  const h = makeHistory();
  await h.ready;
  const costs = [];
  for (let r = 0; r < rounds; r++) {
    const on = r % 2 === 1;
    const at = end - (rounds - 1 - r) * every * MIN;
    const state = nodes.map((n) => ({ ...n, on }));
    const ids = nodes.map((n) => n.id);
    const t0 = performance.now();
    h.record(at, state, on ? { back: ids } : { gone: ids });
    costs.push(performance.now() - t0);
    await h.settle();
  }
  h.close();
  return costs;
}
