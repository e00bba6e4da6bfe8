// Compares the Windows build's answers with the Linux build's, as written by
// windows-scan.sh: OUT/linux-N.json and OUT/windows-N.json for N < COUNT.
// Round-trip times are measured, not facts, so of a ping_device report only
// whether each time is there counts. Of a list of networks, what each system
// calls an adapter (kind and label) is its own: Wine describes every Linux
// link as Ethernet, where Linux tells a veth for virtual. Exit 1 on any
// difference.
import { readFileSync } from 'node:fs';
import { isDeepStrictEqual } from 'node:util';

const [out, count] = process.argv.slice(2);
const read = (name) => {
  const text = readFileSync(`${out}/${name}.json`, 'utf8').trim();
  if (text === '') {
    const err = readFileSync(`${out}/${name}.err`, 'utf8').trim();
    return { failed: err };
  }
  try {
    return JSON.parse(text);
  } catch {
    return { failed: text.split('\n')[0] };
  }
};

// A ping_device report without its measured times.
const facts = (answer) =>
  answer && typeof answer === 'object' && 'received' in answer
    ? { ...answer, avg: answer.avg === null, max: answer.max === null, min: answer.min === null }
    : answer;

// A list_networks answer without the systems' own words for each adapter.
const networks = (answer) =>
  Array.isArray(answer) && answer.every((n) => n && typeof n === 'object' && 'chosen' in n)
    ? answer.map(({ kind, label, ...rest }) => rest)
    : answer;

let differences = 0;
const compare = (what, linux, windows) => {
  if (isDeepStrictEqual(linux, windows)) return;
  differences += 1;
  console.log(`DIFFERS ${what}\n  linux:   ${JSON.stringify(linux)}\n  windows: ${JSON.stringify(windows)}`);
};

for (let i = 0; i < Number(count); i += 1) {
  const linux = networks(facts(read(`linux-${i}`)));
  const windows = networks(facts(read(`windows-${i}`)));
  if (linux && Array.isArray(linux.hosts)) {
    for (const key of ['local_ip', 'subnet', 'gateway']) compare(`answer ${i} ${key}`, linux[key], windows[key]);
    const ips = new Set([...linux.hosts, ...(windows.hosts ?? [])].map((h) => h.ip));
    for (const ip of ips) {
      const l = linux.hosts.find((h) => h.ip === ip);
      const w = windows.hosts?.find((h) => h.ip === ip);
      if (!l || !w) {
        compare(`answer ${i} host ${ip}`, l ?? null, w ?? null);
        continue;
      }
      for (const key of new Set([...Object.keys(l), ...Object.keys(w)])) {
        compare(`answer ${i} host ${ip} ${key}`, l[key], w[key]);
      }
    }
    compare(`answer ${i} host order`, linux.hosts.map((h) => h.ip), windows.hosts?.map((h) => h.ip));
    compare(`answer ${i} part_of`, linux.part_of, windows.part_of);
  } else {
    compare(`answer ${i}`, linux, windows);
  }
  console.log(`answer ${i}: ${JSON.stringify(linux).slice(0, 120)}`);
}
console.log(differences === 0 ? 'windows-scan: the same answers' : `windows-scan: ${differences} differences`);
process.exit(differences === 0 ? 0 : 1);
