// Late-bound calls between modules that would otherwise import each other in a
// circle: the module that owns a function installs it here at start-up.
export const hooks = {
  drawLinks() {},
  cardsResized() {},
};
