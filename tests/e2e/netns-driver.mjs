// WebKitWebDriver inside a network namespace, so that the program it starts
// sees that namespace's network. Its loopback port is out of reach from
// here; a relay inside the namespace carries it to a socket file (which
// crosses network namespaces), and a relay here to a loopback port of ours.
import { spawn } from 'node:child_process';
import net from 'node:net';
import path from 'node:path';
import { DRIVER } from './webdriver.mjs';

const INNER_RELAY = `
const net = require('node:net');
const [file, port] = process.argv.slice(1);
net.createServer((c) => {
  const u = net.connect(+port, '127.0.0.1');
  c.pipe(u).pipe(c);
  u.on('error', () => c.destroy());
  c.on('error', () => u.destroy());
}).listen(file);`;

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// `dir` is a folder of the caller's own for the socket file; `env` reaches
// the driver and, through it, the program.
export async function startDriverIn(namespace, env, dir) {
  if (!DRIVER) throw new Error('WebKitWebDriver is not installed (apt-get install webkit2gtk-driver)');
  const children = [];
  const inside = (cmd, args) => {
    const p = spawn('ip', ['netns', 'exec', namespace, cmd, ...args], { env, stdio: ['ignore', 'ignore', 'pipe'] });
    let err = '';
    p.stderr.on('data', (d) => (err += d));
    p.err = () => err;
    children.push(p);
    return p;
  };
  const port = 4444;
  const file = path.join(dir, 'driver.sock');
  const driver = inside(DRIVER, [`--port=${port}`]);
  inside(process.execPath, ['-e', INNER_RELAY, file, String(port)]);
  const relay = net.createServer((c) => {
    const u = net.connect(file);
    c.pipe(u).pipe(c);
    u.on('error', () => c.destroy());
    c.on('error', () => u.destroy());
  });
  await new Promise((r) => relay.listen(0, '127.0.0.1', r));
  const base = `http://127.0.0.1:${relay.address().port}`;
  const stop = async () => {
    relay.close();
    await Promise.all(
      children.map((p) =>
        p.exitCode !== null || p.signalCode !== null
          ? null
          : new Promise((resolve) => {
              p.once('exit', resolve);
              p.kill('SIGTERM');
            }),
      ),
    );
  };
  for (let i = 0; ; i++) {
    try {
      // A request made while the far end is still coming up may never be
      // answered; each try gets its own limit.
      if ((await fetch(`${base}/status`, { signal: AbortSignal.timeout(2000) })).ok) return { base, stop };
    } catch {
      /* not listening yet */
    }
    if (i === 100 || driver.exitCode !== null) {
      await stop();
      throw new Error(`WebKitWebDriver did not come up inside ${namespace}: ${driver.err()}`);
    }
    await sleep(100);
  }
}
