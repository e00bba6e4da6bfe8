// The picture dialog: the map saved as an SVG or a PNG picture. The program
// writes it beside the map file in the Documents folder; the browser version
// downloads it.
import { S } from '../map/doc.js';
import { mapSvg, ROLES, PICTURE } from '../map/picture.js';
import { pageCardSize } from '../map/place.js';
import { isApp, invoke } from '../network/bridge.js';
import { toast } from '../base/toast.js';
import { openDialog, closeDialog, closeOnBackdrop } from '../base/dialogs.js';

export const PICTURE_NAME = 'home-network';

function themeNow() {
  const st = getComputedStyle(document.documentElement);
  return Object.fromEntries(ROLES.map((k) => [k, st.getPropertyValue(k)]));
}

export const currentSvg = () => mapSvg(S.nodes, themeNow(), pageCardSize);

// The PNG, at twice the picture's own scale so its text stays sharp, as
// base64 without the data: prefix.
export function pngOf(svg) {
  return new Promise((resolve, reject) => {
    const img = new Image();
    img.onload = () => {
      try {
        const k = PICTURE.scalePng;
        const canvas = document.createElement('canvas');
        canvas.width = img.naturalWidth * k;
        canvas.height = img.naturalHeight * k;
        const g = canvas.getContext('2d');
        g.scale(k, k);
        g.drawImage(img, 0, 0);
        resolve(canvas.toDataURL('image/png').slice('data:image/png;base64,'.length));
      } catch (e) {
        reject(e);
      }
    };
    img.onerror = () => reject(new Error('The picture could not be drawn'));
    img.src = 'data:image/svg+xml;charset=utf-8,' + encodeURIComponent(svg);
  });
}

function download(name, blob) {
  const url = URL.createObjectURL(blob);
  const a = document.createElement('a');
  a.href = url;
  a.download = name;
  document.body.appendChild(a);
  a.click();
  a.remove();
  setTimeout(() => URL.revokeObjectURL(url), 1000);
}

const bytes = (b64) => Uint8Array.from(atob(b64), (ch) => ch.charCodeAt(0));

export async function savePicture(format) {
  closeDialog('mImg');
  const svg = currentSvg();
  try {
    const data = format === 'png' ? await pngOf(svg) : svg;
    const name = `${PICTURE_NAME}.${format}`;
    if (isApp()) {
      const where = await invoke('export_image', { format, data });
      toast('Saved to ' + where);
      return;
    }
    download(name, format === 'png' ? new Blob([bytes(data)], { type: 'image/png' }) : new Blob([data], { type: 'image/svg+xml' }));
    toast('Downloaded ' + name);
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
