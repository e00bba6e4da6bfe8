// A stand-in for the maker's web server, for the native HTTPS tests. Listens on
// 127.0.0.1 only, on a free port that it prints as its first line, and answers
// from a table of routes; every request is logged as one JSON line.
//
//   node vendor_server.mjs --cert PEM --key PEM --routes ROUTES.json --log LOG.jsonl
//   node vendor_server.mjs --plain --routes ROUTES.json --log LOG.jsonl     (plain http)
//
// A route (all members optional):
//   status    the status code (200)
//   body      the body text
//   hex       the body as hexadecimal bytes (for bytes that are not UTF-8)
//   fill      [N, "c"]: a body of N times the character c
//   chunked   true: send the body without a Content-Length
//   location  the Location header, for redirects
//   hang      true: never answer
//   drip      true: send the head and a first body byte, then nothing more
// A path with no route gets 404.
import http from 'node:http';
import https from 'node:https';
import { readFileSync, appendFileSync } from 'node:fs';

const arg = (name) => {
  const i = process.argv.indexOf(name);
  if (i < 0 || i + 1 >= process.argv.length) throw new Error(`missing ${name}`);
  return process.argv[i + 1];
};

const routes = JSON.parse(readFileSync(arg('--routes'), 'utf8'));
const log = arg('--log');

const plain = process.argv.includes('--plain');

const answer = (req, res) => {
  const chunks = [];
  req.on('data', (c) => chunks.push(c));
  req.on('end', () => {
    appendFileSync(
      log,
      JSON.stringify({
        method: req.method,
        path: req.url,
        headers: req.rawHeaders,
        body: Buffer.concat(chunks).toString('utf8'),
      }) + '\n',
    );
    const route = routes[req.url];
    if (!route) {
      res.writeHead(404, { 'Content-Type': 'text/plain' }).end('not here');
      return;
    }
    if (route.hang) return;
    const body = route.fill
      ? Buffer.alloc(route.fill[0], route.fill[1])
      : route.hex
        ? Buffer.from(route.hex, 'hex')
        : Buffer.from(route.body ?? '', 'utf8');
    const headers = {};
    if (route.location) headers.Location = route.location;
    if (!route.chunked) headers['Content-Length'] = String(route.drip ? body.length + 1 : body.length);
    res.writeHead(route.status ?? 200, headers);
    if (route.drip) {
      res.write('x');
      return;
    }
    res.end(body);
  });
};

const server = plain
  ? http.createServer(answer)
  : https.createServer({ cert: readFileSync(arg('--cert')), key: readFileSync(arg('--key')) }, answer);

// Requests left hanging must not keep the process alive past the test's end.
server.keepAliveTimeout = 1000;
server.listen(0, '127.0.0.1', () => {
  process.stdout.write(`${server.address().port}\n`);
});
process.on('SIGTERM', () => process.exit(0));
// The test holds the other end of stdin: when it ends, even by a crash, so does this server.
process.stdin.on('end', () => process.exit(0));
process.stdin.on('error', () => process.exit(0));
process.stdin.resume();
