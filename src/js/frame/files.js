// Export and Load of the map file: through the bridge in the installed
// program, as a download and a file chooser in the browser version.
import { S, parseMap, adopt, flush, WARN_MS } from '../map/doc.js';
import { isApp, invoke } from '../network/bridge.js';
import { toast } from '../base/toast.js';
import { download } from '../base/download.js';

export const FILE_NAME = 'home-network.json';
const BAD = 'Not a valid network file';

export const exportText = () => JSON.stringify(S, null, 2);

export async function exportMap() {
  const text = exportText();
  if (isApp()) {
    try {
      const where = await invoke('export_json', { json: text });
      toast('Saved to ' + where);
    } catch (err) {
      toast(String(err));
    }
    return;
  }
  download(FILE_NAME, new Blob([text], { type: 'application/json' }));
  toast('Exported (contains passwords — keep it safe)');
}

// Takes a file's text as the new map; false (and the map untouched) when it
// is not a map document. The new map is written at once, so that "Loaded"
// is never said of a map that storage refused and a reload would lose.
export const LOAD_NOT_KEPT =
  ', but it is not being kept: this page\'s storage is full or unavailable. Use Export to save it.';

export function loadText(text, done) {
  const doc = typeof text === 'string' ? parseMap(text) : null;
  if (!doc) {
    toast(BAD);
    return false;
  }
  adopt(doc);
  if (flush(true)) toast(done);
  else toast(done + LOAD_NOT_KEPT, WARN_MS);
  return true;
}

export async function loadMap() {
  if (!isApp()) {
    document.getElementById('file').click();
    return;
  }
  let text;
  try {
    text = await invoke('import_json');
  } catch (err) {
    // The native side's own error texts are shown as they are.
    toast(typeof err === 'string' && err ? err : BAD);
    return;
  }
  loadText(text, 'Loaded from Documents/' + FILE_NAME);
}

export function bindFiles() {
  document.getElementById('bExport').addEventListener('click', exportMap);
  document.getElementById('bLoad').addEventListener('click', loadMap);
  const input = document.getElementById('file');
  input.addEventListener('change', async () => {
    const file = input.files?.[0];
    if (!file) return;
    let text = null;
    try {
      text = await file.text();
    } catch {
      /* an unreadable file is reported as not a map below */
    }
    loadText(text, 'Loaded');
    // Emptied so that choosing the same file again loads it again.
    input.value = '';
  });
}
