// Dialog backdrops (class "mbg") carry the hidden attribute while closed. Some
// close on a press on the backdrop itself; the paste dialog does not, so a
// stray click cannot throw away pasted text.
export function openDialog(id, doc = globalThis.document) {
  doc.getElementById(id)?.removeAttribute('hidden');
}

export function closeDialog(id, doc = globalThis.document) {
  doc.getElementById(id)?.setAttribute('hidden', '');
}

export function isOpen(id, doc = globalThis.document) {
  const el = doc.getElementById(id);
  return !!el && !el.hasAttribute('hidden');
}

// Closes `id` on a press on its backdrop (not on the box inside it).
export function closeOnBackdrop(id, onClose = () => closeDialog(id), doc = globalThis.document) {
  const bg = doc.getElementById(id);
  if (!bg) return;
  bg.addEventListener('pointerdown', (e) => {
    if (e.target === bg) onClose();
  });
}
