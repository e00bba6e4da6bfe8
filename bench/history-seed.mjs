// The simulated history's script for a page: history-seed.js bundled as one
// classic script that leaves `seedHistory` and `flipRounds` on the window.
import * as esbuild from 'esbuild';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));

export async function seedScript() {
  const out = await esbuild.build({
    stdin: {
      contents: "import { seedHistory, flipRounds } from './history-seed.js'; window.seedHistory = seedHistory; window.flipRounds = flipRounds;",
      resolveDir: here,
    },
    bundle: true,
    format: 'iife',
    write: false,
  });
  return out.outputFiles[0].text;
}
