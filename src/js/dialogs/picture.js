// The picture dialog: the map saved as an SVG or a PNG picture. The program
// writes it beside the map file in the Documents folder; the browser version
// downloads it.
import { S } from '../map/doc.js';
import { mapSvg, ROLES, PICTURE, pngScale } from '../map/picture.js';
import { pageCardSize } from '../map/card-size.js';
import { isApp, invoke } from '../network/bridge.js';
import { toast } from '../base/toast.js';
import { download } from '../base/download.js';
import { openDialog, closeDialog, closeOnBackdrop } from '../base/dialogs.js';

export const PICTURE_NAME = 'home-network';

function themeNow() {
  const st = getComputedStyle(document.documentElement);
  return Object.fromEntries(ROLES.map((k) => [k, st.getPropertyValue(k)]));
}

export const currentSvg = () => mapSvg(S.nodes, themeNow(), pageCardSize);

// A canvas that still could not be drawn (the engine short of memory) gives
// an empty picture; it is reported, never written over the last one.
export const PNG_FAILED = 'The PNG could not be made: the map is too large for one. Save it as SVG instead.';
export const MADE_SMALLER = ' (made smaller: the map is larger than a PNG can be)';
const PNG_HEAD = 'data:image/png;base64,';

// The PNG, at the scale pngScale gives, as base64 without the data: prefix,
// and whether it is smaller than the usual twice the picture's own size.
export function pngOf(svg, doc = globalThis.document, Img = globalThis.Image) {
  return new Promise((resolve, reject) => {
    const img = new Img();
    img.onload = () => {
      try {
        const k = pngScale(img.naturalWidth, img.naturalHeight);
        const canvas = doc.createElement('canvas');
        canvas.width = Math.max(1, Math.floor(img.naturalWidth * k));
        canvas.height = Math.max(1, Math.floor(img.naturalHeight * k));
        const g = canvas.getContext('2d');
        if (!g) throw new Error(PNG_FAILED);
        g.scale(k, k);
        g.drawImage(img, 0, 0);
        const url = canvas.toDataURL('image/png');
        if (!url.startsWith(PNG_HEAD) || url.length === PNG_HEAD.length) throw new Error(PNG_FAILED);
        resolve({ data: url.slice(PNG_HEAD.length), smaller: k < PICTURE.scalePng });
      } catch (e) {
        reject(e);
      }
    };
    img.onerror = () => reject(new Error('The picture could not be drawn'));
    img.src = 'data:image/svg+xml;charset=utf-8,' + encodeURIComponent(svg);
  });
}

const bytes = (b64) => Uint8Array.from(atob(b64), (ch) => ch.charCodeAt(0));

export async function savePicture(format) {
  closeDialog('mImg');
  const svg = currentSvg();
  try {
    const png = format === 'png' ? await pngOf(svg) : null;
    const data = png ? png.data : svg;
    const note = png?.smaller ? MADE_SMALLER : '';
    const name = `${PICTURE_NAME}.${format}`;
    if (isApp()) {
      const where = await invoke('export_image', { format, data });
      toast('Saved to ' + where + note);
      return;
    }
    download(name, png ? new Blob([bytes(data)], { type: 'image/png' }) : new Blob([data], { type: 'image/svg+xml' }));
    toast('Downloaded ' + name + note);
  } catch (e) {
    toast(String(e?.message ?? e));
  }
}

export function bindPicture() {
  document.getElementById('bImage').addEventListener('click', () => {
    openDialog('mImg');
    document.getElementById('imgSvg').focus();
  });
  document.getElementById('imgSvg').addEventListener('click', () => savePicture('svg'));
  document.getElementById('imgPng').addEventListener('click', () => savePicture('png'));
  closeOnBackdrop('mImg');
}
