// The installed tree: `cmake --install` and `make install` put the program,
// its desktop entry, icons and metainfo in place and nothing else, and the
// freedesktop validators accept what they wrote.
import { test, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync, spawnSync } from 'node:child_process';
import { mkdtempSync, rmSync, existsSync, readFileSync, statSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { BUILD, ROOT } from './browser.mjs';
import { APP_ID, ICON_SIZES, INSTALLED_FILES, TEST_ONLY, filesUnder, desktopEntry } from './install-layout.mjs';

const PREFIX = '/opt/zemvo-install-test';
const skip = !existsSync(path.join(BUILD, 'zemvo')) && `${BUILD}/zemvo is not built`;
const stages = [];
after(() => stages.forEach((d) => rmSync(d, { recursive: true, force: true })));

// A nested make must not take part in an outer make's job server.
const plainEnv = (extra) => {
  const env = { ...process.env, ...extra };
  for (const k of ['MAKEFLAGS', 'MFLAGS', 'MAKELEVEL']) delete env[k];
  return env;
};

const INSTALLERS = [
  {
    how: 'cmake --install --prefix, staged by DESTDIR',
    run: (destdir) => execFileSync('cmake', ['--install', BUILD, '--prefix', PREFIX], { env: plainEnv({ DESTDIR: destdir }), stdio: 'pipe' }),
  },
  {
    how: 'make install PREFIX= DESTDIR=',
    run: (destdir) =>
      execFileSync('make', ['-C', ROOT, 'install', `BUILD=${BUILD}`, `PREFIX=${PREFIX}`, `DESTDIR=${destdir}`], { env: plainEnv(), stdio: 'pipe' }),
  },
];

// Width and height from a PNG's header chunk.
function pngSize(file) {
  const b = readFileSync(file);
  assert.equal(b.subarray(12, 16).toString('latin1'), 'IHDR', `${file} is not a PNG`);
  return [b.readUInt32BE(16), b.readUInt32BE(20)];
}

for (const { how, run } of INSTALLERS) {
  test(`${how}: every file in place, nothing more, and the validators pass`, { skip }, () => {
    const destdir = mkdtempSync(path.join(tmpdir(), 'zemvo-install-'));
    stages.push(destdir);
    run(destdir);
    const root = path.join(destdir, PREFIX);

    // The exact list: a test-only program that slipped in would show up here.
    assert.deepEqual(filesUnder(destdir), INSTALLED_FILES.map((f) => path.join(PREFIX.slice(1), f)));
    for (const name of TEST_ONLY) assert.ok(!filesUnder(destdir).some((f) => path.basename(f) === name), name);
    assert.ok(statSync(path.join(root, 'bin/zemvo')).mode & 0o111, 'the program is executable');

    const desktop = path.join(root, `share/applications/${APP_ID}.desktop`);
    const validated = spawnSync('desktop-file-validate', [desktop], { encoding: 'utf8' });
    assert.equal(validated.status, 0, validated.stdout + validated.stderr);
    assert.doesNotMatch(validated.stdout, /\b(error|warning):/);

    // validate-tree reads the metainfo together with the desktop entry and icons it names.
    const metainfo = path.join(root, `share/metainfo/${APP_ID}.metainfo.xml`);
    for (const args of [['validate', '--no-net', '--pedantic', metainfo], ['validate-tree', '--no-net', root]]) {
      const r = spawnSync('appstreamcli', args, { encoding: 'utf8' });
      assert.equal(r.status, 0, `appstreamcli ${args[0]}: ${r.stdout}${r.stderr}`);
      assert.doesNotMatch(r.stdout, /no-metadata-found/, 'appstreamcli found the metainfo');
    }

    assert.deepEqual(
      Object.fromEntries(
        ['Type', 'Name', 'Comment', 'Exec', 'Icon', 'Categories', 'StartupWMClass'].map((k) => [k, desktopEntry(desktop)[k]]),
      ),
      {
        Type: 'Application',
        Name: 'Zemvo',
        Comment: 'Drag-and-drop home network map with auto trace',
        Exec: 'zemvo',
        Icon: APP_ID,
        Categories: 'Network;Utility;',
        StartupWMClass: APP_ID,
      },
    );
    const xml = readFileSync(metainfo, 'utf8');
    assert.match(xml, /<release version="1\.0\.16" date="\d{4}-\d\d-\d\d"\/>/);
    assert.match(xml, /<launchable type="desktop-id">com\.velkarn\.zemvo\.desktop<\/launchable>/);
    assert.match(xml, /<summary>Drag-and-drop home network map with auto trace<\/summary>/);

    for (const n of ICON_SIZES) assert.deepEqual(pngSize(path.join(root, `share/icons/hicolor/${n}x${n}/apps/${APP_ID}.png`)), [n, n]);
  });
}

// Answered before the toolkit starts, so no display is needed.
test('the installed program answers --version and --help without a display, and refuses other options', { skip }, () => {
  const destdir = mkdtempSync(path.join(tmpdir(), 'zemvo-install-'));
  stages.push(destdir);
  execFileSync('cmake', ['--install', BUILD, '--prefix', PREFIX], { env: plainEnv({ DESTDIR: destdir }), stdio: 'pipe' });
  const env = { ...process.env };
  delete env.DISPLAY;
  delete env.WAYLAND_DISPLAY;
  const cases = [
    { args: ['--version'], status: 0, stdout: /^Zemvo 1\.0\.16\n$/, stderr: /^$/ },
    { args: ['--help'], status: 0, stdout: /^Usage: zemvo \[--help \| --version\]\n/, stderr: /^$/ },
    { args: ['--frobnicate'], status: 2, stdout: /^$/, stderr: /^zemvo: unknown option '--frobnicate'\n/ },
    { args: ['map.json'], status: 2, stdout: /^$/, stderr: /^zemvo: unexpected argument 'map.json'\n/ },
  ];
  for (const c of cases) {
    const r = spawnSync(path.join(destdir, PREFIX, 'bin/zemvo'), c.args, { env, encoding: 'utf8' });
    assert.equal(r.status, c.status, c.args.join(' '));
    assert.match(r.stdout, c.stdout, c.args.join(' '));
    assert.match(r.stderr, c.stderr, c.args.join(' '));
  }
});
