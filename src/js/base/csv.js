// Comma-separated text as RFC 4180 has it: CRLF between records (one after
// the last too), a field quoted when it holds a comma, a quote, a line break
// or blanks at its ends, and a quote inside written twice. It begins with
// the byte-order mark, so that spreadsheet programs read it as UTF-8.
export const BOM = '\uFEFF';

// A cell that a spreadsheet would take for a formula (=, +, -, @ and the
// control characters that start one) gets a leading apostrophe: a device
// names itself, and its name must not run as a formula on the user's machine.
const FORMULA = /^[=+\-@\t\r]/;

export function csvField(v, { guard = true } = {}) {
  let t = v == null ? '' : String(v);
  if (guard && FORMULA.test(t) && !/^-?\d+(\.\d+)?$/.test(t)) t = "'" + t;
  return /[",\r\n]|^\s|\s$/.test(t) ? `"${t.replaceAll('"', '""')}"` : t;
}

export function csvText(header, rows) {
  return BOM + [header, ...rows].map((r) => r.map((v) => csvField(v)).join(',')).join('\r\n') + '\r\n';
}
