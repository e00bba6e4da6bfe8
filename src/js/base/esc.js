// Every text that comes from the map document goes into markup through this.
const MAP = { '&': '&amp;', '<': '&lt;', '>': '&gt;', '"': '&quot;', "'": '&#39;' };

export function esc(value) {
  return String(value ?? '').replace(/[&<>"']/g, (c) => MAP[c]);
}

// What esc wrote, read back.
const UNMAP = Object.fromEntries(Object.entries(MAP).map(([c, e]) => [e, c]));

const ESCAPED = new RegExp(Object.keys(UNMAP).join('|'), 'g');

export function unesc(text) {
  return String(text ?? '').replace(ESCAPED, (e) => UNMAP[e]);
}

// A saved picture is an XML document, and XML 1.0 refuses some characters
// outright, even escaped: the C0 controls but tab, line feed and carriage
// return, lone surrogates, and U+FFFE/U+FFFF. A name may hold any of them (a
// device's own answer, a hand-edited map); they are left out, so the file
// still opens.
const NOT_XML = /[^\t\n\r\u0020-\uD7FF\uE000-\uFFFD\u{10000}-\u{10FFFF}]/gu;

export function escXml(value) {
  return esc(String(value ?? '').replace(NOT_XML, ''));
}
