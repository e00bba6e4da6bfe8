// Builds the page: bundles the ES modules and the style sheets, inlines the two
// font families as data: URLs and writes one self-contained index.html (the
// browser version) plus its Brotli-compressed copy that the program embeds.
//
//   node src/build.mjs --out DIR [--vendor-host HOST]
import * as esbuild from 'esbuild';
import { readFile, writeFile, mkdir } from 'node:fs/promises';
import { brotliCompressSync, constants as zc } from 'node:zlib';
import { createRequire } from 'node:module';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
const require = createRequire(import.meta.url);

function option(name, fallback) {
  const i = process.argv.indexOf(name);
  return i > 0 && i + 1 < process.argv.length ? process.argv[i + 1] : fallback;
}

const FONTS = [
  ['@fontsource/rajdhani', [500, 600, 700]],
  ['@fontsource/orbitron', [500, 700]],
];
// Latin and Latin Extended cover the names people give their devices; other
// scripts fall back to the system faces.
const SUBSETS = ['latin', 'latin-ext'];

async function fontFaces() {
  const rules = [];
  for (const [pkg, weights] of FONTS) {
    const dir = path.dirname(require.resolve(`${pkg}/package.json`));
    const family = pkg.split('/')[1];
    for (const w of weights) {
      const css = await readFile(path.join(dir, `${w}.css`), 'utf8');
      for (const block of css.split('@font-face').slice(1)) {
        const body = block.slice(block.indexOf('{') + 1, block.indexOf('}'));
        const subset = SUBSETS.find((s) => body.includes(`/${family}-${s}-${w}-normal.woff2`));
        if (!subset) continue;
        const file = path.join(dir, 'files', `${family}-${subset}-${w}-normal.woff2`);
        const data = (await readFile(file)).toString('base64');
        const range = /unicode-range:\s*([^;]+);/.exec(body)[1];
        const name = /font-family:\s*([^;]+);/.exec(body)[1];
        rules.push(
          `@font-face{font-family:${name};font-style:normal;font-display:swap;font-weight:${w};` +
            `src:url(data:font/woff2;base64,${data}) format('woff2');unicode-range:${range}}`,
        );
      }
    }
  }
  return rules.join('\n');
}

export async function buildPage({ vendorHost = 'updates.zemvo.example' } = {}) {
  const script = await esbuild.build({
    entryPoints: [path.join(here, 'js/frame/main.js')],
    bundle: true,
    format: 'iife',
    target: 'es2020',
    minify: true,
    legalComments: 'none',
    write: false,
    define: { __ZEMVO_VENDOR_HOST__: JSON.stringify(vendorHost) },
  });
  const style = await esbuild.build({
    entryPoints: [path.join(here, 'style/index.css')],
    bundle: true,
    minify: true,
    write: false,
  });
  const template = await readFile(path.join(here, 'index.html'), 'utf8');
  const js = script.outputFiles[0].text.replace(/<\/script/gi, '<\\/script');
  const css = (await fontFaces()) + '\n' + style.outputFiles[0].text;
  const put = (html, marker, text) => {
    if (!html.includes(marker)) throw new Error(`index.html lacks ${marker}`);
    return html.replace(marker, () => text);
  };
  let html = put(template, '<!--ZEMVO:STYLE-->', `<style>${css}</style>`);
  html = put(html, '<!--ZEMVO:SCRIPT-->', `<script>${js}</script>`);
  return html;
}

if (process.argv[1] === fileURLToPath(import.meta.url)) {
  const out = option('--out', path.join(here, '..', 'build', 'page'));
  const html = await buildPage({ vendorHost: option('--vendor-host', undefined) });
  await mkdir(out, { recursive: true });
  await writeFile(path.join(out, 'index.html'), html);
  const br = brotliCompressSync(Buffer.from(html), {
    params: { [zc.BROTLI_PARAM_QUALITY]: 11, [zc.BROTLI_PARAM_SIZE_HINT]: html.length },
  });
  await writeFile(path.join(out, 'index.html.br'), br);
  console.log(`page: ${html.length} bytes, ${br.length} compressed -> ${out}`);
}
