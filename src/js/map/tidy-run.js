// The Tidy button and the T key: the whole map arranged under its
// connections in one step that one Undo takes back, then fitted into view.
import { S, sn, commit } from './doc.js';
import { tidy } from './tidy.js';
import { viewSize } from './place.js';
import { pageCardSize } from './card-size.js';
import { fitAll } from './zoom.js';
import { hooks } from '../base/hooks.js';
import { toast } from '../base/toast.js';

export const TIDIED = 'Tidied (Ctrl+Z to undo)';

export function tidyMap() {
  if (S.nodes.length === 0) return;
  // Read before the cards move: read after, it would cost a layout of them all.
  const view = viewSize();
  commit(
    () => {
      for (const [n, p] of tidy(S.nodes, pageCardSize, view)) {
        n.x = Math.max(0, sn(p.x));
        n.y = Math.max(0, sn(p.y));
      }
    },
    () => fitAll(view, hooks.render),
  );
  toast(TIDIED);
}
