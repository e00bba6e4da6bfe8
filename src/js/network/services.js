// The open TCP ports a scan reports for a device (its `services`), read the
// one way both the merge and the device dialog need.
//
// null when nobody has looked (no list), else the whole numbers 1 to 65535 in
// the list, ascending, each once. A scan answer or a stored map is outside
// text, so anything else in the list is passed over.
export function knownServices(v) {
  if (!Array.isArray(v)) return null;
  const ports = new Set(v.filter((p) => Number.isInteger(p) && p >= 1 && p <= 65535));
  return [...ports].sort((a, b) => a - b);
}
