// The Debian package end to end: build it, install it on this machine with
// apt-get, start the installed program on the display, and remove it again.
// It changes the machine, so it runs only where that is wanted: in CI (CI=true)
// or when ZEMVO_TEST_DEB=1; there it needs root and a display, and fails
// without them instead of skipping.
import { test, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync, spawn, spawnSync } from 'node:child_process';
import { mkdtempSync, rmSync, existsSync, readdirSync, statSync, lstatSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { BUILD } from './browser.mjs';
import { APP_ID, INSTALLED_FILES, TEST_ONLY, filesUnder, desktopEntry } from './install-layout.mjs';

const optedIn = process.env.CI === 'true' || process.env.ZEMVO_TEST_DEB === '1';
const skip = !optedIn && 'installs a package on this machine: runs in CI (CI=true) or with ZEMVO_TEST_DEB=1';

const TITLE = 'Zemvo - Version 1';
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const run = (cmd, args, opts = {}) => execFileSync(cmd, args, { encoding: 'utf8', stdio: 'pipe', ...opts });
// dpkg forgets a package removed without leftover configuration, so "unknown" reads as not installed.
const packageStatus = () => spawnSync('dpkg-query', ['-W', '-f=${db:Status-Status}', 'zemvo'], { encoding: 'utf8' }).stdout || 'not-installed';

const temps = [];
const programs = [];
let installedByUs = false;

after(async () => {
  for (const p of programs) if (p.exitCode === null && p.signalCode === null) p.kill('SIGKILL');
  if (installedByUs && packageStatus() !== 'not-installed') spawnSync('dpkg', ['-r', 'zemvo'], { stdio: 'ignore' });
  for (const d of temps) await removeWhenQuiet(d);
});

// The web engine's helpers may still be writing into the data folder a moment
// after the program has gone; removal starts over until they have stopped.
async function removeWhenQuiet(dir) {
  for (let tries = 1; tries <= 100; tries++) {
    try {
      rmSync(dir, { recursive: true, force: true });
      return;
    } catch {
      await sleep(100);
    }
  }
}

function tempDir(name) {
  const d = mkdtempSync(path.join(tmpdir(), `zemvo-deb-${name}-`));
  temps.push(d);
  return d;
}

// Polls until `probe` gives a value; the deadline only stops a hung run.
async function waitFor(what, probe, program) {
  for (let i = 0; i < 600; i++) {
    const v = probe();
    if (v) return v;
    if (program && program.exitCode !== null) throw new Error(`the program exited (${program.exitCode}) before ${what}: ${program.stderrText}`);
    await sleep(200);
  }
  throw new Error(`gave up waiting for ${what}`);
}

// The top-level window of process `pid` with the program's title, as xprop reports it.
function windowOf(pid) {
  const tree = spawnSync('xwininfo', ['-root', '-tree'], { encoding: 'utf8' }).stdout ?? '';
  for (const [, id] of tree.matchAll(/^\s*(0x[0-9a-f]+) "Zemvo - Version 1"/gm)) {
    const props = spawnSync('xprop', ['-id', id, '_NET_WM_PID', 'WM_CLASS', 'WM_NAME', '_NET_WM_NAME'], { encoding: 'utf8' }).stdout ?? '';
    if (new RegExp(`^_NET_WM_PID\\(CARDINAL\\) = ${pid}$`, 'm').test(props)) return props;
  }
  return null;
}

function buildId(file) {
  return run('readelf', ['-n', file]).match(/Build ID: ([0-9a-f]+)/)?.[1];
}

test('the Debian package builds, installs, runs and is removed without a trace', { skip }, async (t) => {
  assert.equal(process.getuid(), 0, 'installing a package needs root');
  assert.ok(process.env.DISPLAY, 'starting the installed program needs a display (run under xvfb-run)');
  assert.equal(packageStatus(), 'not-installed', 'zemvo is installed on this machine already; the test will not replace it');

  const out = tempDir('out');
  let deb;
  await t.test('make deb: one package, the program stripped, its symbols in -dbgsym', () => {
    run('cpack', ['--config', path.join(BUILD, 'CPackConfig.cmake'), '-B', out], { cwd: BUILD });
    const made = readdirSync(out).filter((f) => /\.d?deb$/.test(f)).sort();
    assert.deepEqual(made, ['zemvo-dbgsym_1.0.16-1_amd64.ddeb', 'zemvo_1.0.16-1_amd64.deb']);
    deb = path.join(out, made[1]);

    const field = (name) => run('dpkg-deb', ['-f', deb, name]).trim();
    assert.equal(field('Package'), 'zemvo');
    assert.equal(field('Version'), '1.0.16-1');
    // Library dependencies come from the binary; the tools it runs are named by hand.
    const depends = field('Depends').split(/,\s*/).map((d) => d.split(' ')[0]);
    for (const p of ['libc6', 'libstdc++6', 'libgtk-3-0', 'libwebkit2gtk-4.1-0', 'libcurl4', 'libbrotli1', 'iproute2', 'iputils-ping'])
      assert.ok(depends.includes(p), `Depends lacks ${p}: ${field('Depends')}`);
    assert.match(field('Recommends'), /\bxdg-utils\b/);

    const tree = tempDir('tree');
    run('dpkg-deb', ['-x', deb, tree]);
    assert.deepEqual(filesUnder(tree), INSTALLED_FILES.map((f) => `usr/${f}`));
    const program = path.join(tree, 'usr/bin/zemvo');
    const sections = run('readelf', ['-S', '-W', program]);
    assert.doesNotMatch(sections, /\.debug_info|\.symtab/, 'the packaged program is stripped');

    const symbols = tempDir('dbgsym');
    run('dpkg-deb', ['-x', path.join(out, made[0]), symbols]);
    const id = buildId(program);
    assert.ok(id, 'the program has a build id');
    const debug = path.join(symbols, `usr/lib/debug/.build-id/${id.slice(0, 2)}/${id.slice(2)}.debug`);
    assert.match(run('readelf', ['-S', '-W', debug]), /\.debug_info/);

    t.diagnostic(`package ${statSync(deb).size} bytes; stripped program ${statSync(program).size} bytes`);
  });

  let listed;
  await t.test('apt-get installs it with what it depends on', () => {
    run('apt-get', ['install', '-y', '-q', '-o', 'DPkg::Lock::Timeout=600', deb], {
      env: { ...process.env, DEBIAN_FRONTEND: 'noninteractive' },
    });
    installedByUs = true;
    assert.equal(packageStatus(), 'installed');
    listed = run('dpkg', ['-L', 'zemvo']).trim().split('\n').filter((p) => p !== '/.');
    for (const f of INSTALLED_FILES) assert.ok(listed.includes(`/usr/${f}`), f);
    for (const name of TEST_ONLY) assert.ok(!listed.some((f) => path.basename(f) === name), name);
    assert.equal(run('/usr/bin/zemvo', ['--version']), 'Zemvo 1.0.16\n');
    t.diagnostic(`installed size ${run('dpkg-query', ['-W', '-f=${Installed-Size}', 'zemvo'])} KiB`);
  });

  // With XDG_DATA_HOME set the storage goes there; without it, to ~/.local/share.
  const RUNS = [
    { how: 'XDG_DATA_HOME set', dataHome: (home) => path.join(home, 'xdg-data'), setIt: true },
    { how: 'XDG_DATA_HOME unset', dataHome: (home) => path.join(home, '.local', 'share'), setIt: false },
  ];
  for (const { how, dataHome, setIt } of RUNS) {
    await t.test(`the installed program opens its window; storage under the data folder (${how})`, async () => {
      const home = tempDir('home');
      const data = dataHome(home);
      const env = { ...process.env, HOME: home, XDG_CACHE_HOME: path.join(home, 'xdg-cache'), MESA_SHADER_CACHE_DISABLE: 'true' };
      delete env.XDG_CONFIG_HOME;
      if (setIt) env.XDG_DATA_HOME = data;
      else delete env.XDG_DATA_HOME;

      const program = spawn('/usr/bin/zemvo', [], { env, stdio: ['ignore', 'ignore', 'pipe'] });
      programs.push(program);
      program.stderrText = '';
      program.stderr.on('data', (d) => (program.stderrText += d));
      try {
        const props = await waitFor('its window', () => windowOf(program.pid), program);
        // The window's class is what the installed desktop entry says it is.
        const wmClass = desktopEntry(`/usr/share/applications/${APP_ID}.desktop`).StartupWMClass;
        assert.match(props, new RegExp(`^WM_CLASS\\(STRING\\) = "${APP_ID}", "${wmClass}"$`, 'm'));
        assert.match(props, new RegExp(`^_NET_WM_NAME\\(UTF8_STRING\\) = "${TITLE}"$`, 'm'));

        // The page stores its installation id at start; the engine writes its
        // local storage to disk under the program's data folder.
        const store = path.join(data, APP_ID, 'localstorage');
        const stored = () => {
          try {
            return filesUnder(store).length > 0;
          } catch {
            return false; // not there yet, or changing while it was read
          }
        };
        await waitFor(`a file under ${store}`, stored, program);
        if (setIt) assert.ok(!existsSync(path.join(home, '.local', 'share', APP_ID)), 'nothing under ~/.local/share');
      } finally {
        program.kill('SIGTERM');
        if (program.exitCode === null && program.signalCode === null) await new Promise((r) => program.once('exit', r));
      }
    });
  }

  await t.test('dpkg -r removes every file it installed', () => {
    run('dpkg', ['-r', 'zemvo']);
    assert.equal(packageStatus(), 'not-installed');
    const left = listed.filter((p) => {
      try {
        lstatSync(p);
        return true;
      } catch {
        return false;
      }
    });
    // Folders that remain must belong to another package (the icon theme, /usr/share).
    const leftFiles = left.filter((p) => !lstatSync(p).isDirectory());
    assert.deepEqual(leftFiles, []);
    const leftDirs = left.filter((p) => lstatSync(p).isDirectory());
    const owners = spawnSync('dpkg', ['-S', ...leftDirs], { encoding: 'utf8' });
    const owned = new Set(owners.stdout.split('\n').filter(Boolean).map((l) => l.slice(l.lastIndexOf(': ') + 2)));
    assert.deepEqual(leftDirs.filter((d) => !owned.has(d)), []);
  });
});
