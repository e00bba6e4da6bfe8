// Late-bound calls between modules that would otherwise import each other in a
// circle. Every hook is named here, and the module that owns the function
// installs it at start-up (`wire` in main.js). A call that arrives before then,
// or a hook nobody named, is a wiring fault: it throws instead of quietly doing
// nothing.
const NAMES = ['drawLinks', 'viewMoved', 'cardsResized', 'render', 'syncSnap', 'checkOne', 'openDev', 'closeDev'];

const unwired = (name) => () => {
  throw new Error(`hooks.${name} is not wired`);
};

export const hooks = Object.seal(Object.fromEntries(NAMES.map((n) => [n, unwired(n)])));
