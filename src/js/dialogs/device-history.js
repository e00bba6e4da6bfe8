// The device dialog's History part: a strip for the last 24 hours and one
// for the last 7 days, and the latest sessions. Online, offline and "nobody
// looked" differ in shape as well as colour (a full bar, a low bar, an empty
// cell with a dotted floor), and each strip says the same in words to a
// screen reader.
import { esc } from '../base/esc.js';
import { STRIPS, strip, stripText, sessionText } from '../history/rules.js';

export const HIST_HEAD = 'History';
const BROKEN = 'The history is not being kept on this computer now: the page could not use its database.';
const NONE_YET = 'Nothing recorded yet: the history begins with the next Auto trace, watch round or Check all.';

export const histShell = () =>
  `<section id="devHist" class="hist" aria-labelledby="devHistHead"><h3 id="devHistHead">${HIST_HEAD}</h3>` +
  '<p class="histnote">Reading the history…</p></section>';

function stripMarkup(cells, cfg, label, left) {
  const said = stripText(cells, cfg, label);
  return (
    `<div class="strip" role="img" aria-label="${esc(said)}" title="${esc(said)}">` +
    cells.map((c) => `<i class="${c}"></i>`).join('') +
    `</div><div class="stripends" aria-hidden="true"><span>${left}</span><span>now</span></div>`
  );
}

const LEGEND =
  '<p class="legend" aria-hidden="true"><span><i class="on"></i>online</span>' +
  '<span><i class="off"></i>offline</span><span><i class="none"></i>nobody looked</span></p>';

// The part's content for one card's record (store.device), at `now`; null
// when the history could not be kept.
export function histMarkup(rec, now) {
  if (rec === null) return `<h3 id="devHistHead">${HIST_HEAD}</h3><p class="histnote">${BROKEN}</p>`;
  if (rec.looks.length === 0 && rec.sessions.length === 0 && rec.recent.length === 0) {
    return `<h3 id="devHistHead">${HIST_HEAD}</h3><p class="histnote">${NONE_YET}</p>`;
  }
  const day = strip(rec.sessions, rec.looks, now, STRIPS.day);
  const week = strip(rec.sessions, rec.looks, now, STRIPS.week);
  const sessions = rec.recent.length
    ? '<ul class="sessions">' + rec.recent.map((s) => `<li>${esc(sessionText(s, now))}</li>`).join('') + '</ul>'
    : '<p class="histnote">Not seen online in the time kept.</p>';
  return (
    `<h3 id="devHistHead">${HIST_HEAD}</h3>` +
    stripMarkup(day, STRIPS.day, 'Last 24 hours', '24 h ago') +
    stripMarkup(week, STRIPS.week, 'Last 7 days', '7 days ago') +
    LEGEND +
    sessions
  );
}
