// Saving a list the user asked for: in the installed program through
// export_text into the Documents folder, in the browser version as a download.
import { invoke, isApp } from '../network/bridge.js';
import { download } from '../base/download.js';
import { toast } from '../base/toast.js';

export async function saveText(name, text, type = 'text/csv') {
  if (isApp()) {
    try {
      toast('Saved to ' + (await invoke('export_text', { name, text })));
    } catch (e) {
      toast(String(e?.message ?? e));
    }
    return;
  }
  download(name, new Blob([text], { type: `${type};charset=utf-8` }));
  toast('Downloaded ' + name);
}
