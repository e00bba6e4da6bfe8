// The browser version's way of saving a file: a download of `blob` as `name`.
export function download(name, blob, doc = globalThis.document) {
  const url = URL.createObjectURL(blob);
  const a = doc.createElement('a');
  a.href = url;
  a.download = name;
  doc.body.appendChild(a);
  a.click();
  a.remove();
  // Revoked once the download has surely taken the data.
  setTimeout(() => URL.revokeObjectURL(url), 1000);
}
