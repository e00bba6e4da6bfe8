// Makes `kids` the element children of `parent`, in that order, moving only
// what is out of place and removing the rest, so that an element kept from
// the last drawing is neither rebuilt nor restyled.
export function arrangeChildren(parent, kids) {
  const keep = new Set(kids);
  for (const el of [...parent.children]) if (!keep.has(el)) el.remove();
  let ref = parent.firstElementChild;
  for (const el of kids) {
    if (el === ref) ref = ref.nextElementSibling;
    else parent.insertBefore(el, ref);
  }
}
