// Whose turn it is to scan: an Auto trace the user started and the watch
// rounds share the one scan command. No round starts while the user's trace
// runs, and a round whose answer comes after a trace of the user's began
// drops it, as that trace merges instead.
let userBusy = false;
let turn = 0;

// Runs `trace` (the user's Auto trace, from its scan to its merge) as the
// user's turn.
export async function userTurn(trace) {
  userBusy = true;
  turn += 1;
  try {
    return await trace();
  } finally {
    userBusy = false;
  }
}

export const userTracing = () => userBusy;

// A round takes a turn before it scans, and asks whether it was overtaken
// once the answer is in.
export const roundTurn = () => ++turn;
export const overtaken = (mine) => userBusy || mine !== turn;
