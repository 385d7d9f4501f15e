// One table from Google Benchmark's JSON (with repetitions) and, when
// given, the instruction counts of instructions.sh.
// Usage: node bench/native/summarise.mjs BENCH.json [INSTRUCTIONS.txt]
import { readFileSync } from 'node:fs';

const [jsonFile, countsFile] = process.argv.slice(2);
const { benchmarks } = JSON.parse(readFileSync(jsonFile, 'utf8'));
const counts = new Map();
if (countsFile) {
  for (const line of readFileSync(countsFile, 'utf8').split('\n')) {
    const m = /^(\S+)\s+(\d+)$/.exec(line.trim());
    if (m) counts.set(m[1], Number(m[2]));
  }
}
const time = (ns) => (ns >= 1e6 ? `${(ns / 1e6).toFixed(2)} ms` : ns >= 1e3 ? `${(ns / 1e3).toFixed(2)} µs` : `${ns.toFixed(1)} ns`);
console.log(`${'operation'.padEnd(44)} ${'median time'.padStart(12)} ${'instructions'.padStart(13)}  throughput`);
for (const b of benchmarks.filter((x) => x.aggregate_name === 'median')) {
  const scale = { ns: 1, us: 1e3, ms: 1e6, s: 1e9 }[b.time_unit];
  const ir = counts.get(b.run_name);
  const rate = b.bytes_per_second ? `${(b.bytes_per_second / 2 ** 20).toFixed(0)} MiB/s` : '';
  console.log(`${b.run_name.padEnd(44)} ${time(b.real_time * scale).padStart(12)} ${(ir?.toLocaleString('en') ?? '').padStart(13)}  ${rate}`);
}
