// The page's side of the bridge, the same for every shell: it defines
// `window.__ZEMVO__.invoke(name, args)` before any page script runs. A shell
// embeds this file and calls the function it evaluates to with its own way of
// posting one message: `post(text)` sends the call's JSON text and resolves
// with the answer's JSON text.
//
// Calls and answers travel as JSON text both ways: a message channel need not
// keep member order, and the answers' member order is part of their contract.
// Errors travel the same way, as {"error": TEXT} beside {"ok": VALUE}: an
// error message of the channel itself may be a C string, which a NUL would cut
// short. The wrapper throws the plain text, so a rejection carries what the
// command gave; a failure of the channel itself still rejects with its message.
((post) => {
  if (window.__ZEMVO__) return;
  const invoke = (name, args) => {
    let message;
    try {
      message = JSON.stringify({ name: String(name), args: args === undefined ? {} : args });
    } catch (e) {
      return Promise.reject(String((e && e.message) || e));
    }
    return post(message).then(
      (text) => {
        const answer = JSON.parse(text);
        if (Object.prototype.hasOwnProperty.call(answer, 'error')) throw answer.error;
        return answer.ok;
      },
      (e) => { throw e && typeof e.message === 'string' ? e.message : String(e); });
  };
  Object.defineProperty(window, '__ZEMVO__', { value: Object.freeze({ invoke }) });
})
