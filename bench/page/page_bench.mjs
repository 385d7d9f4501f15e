// The page's own costs outside the program: one API-key encryption and
// decryption (PBKDF2-SHA-256, 100,000 iterations) with Node's WebCrypto,
// and the size of the production bundle, raw and compressed.
// Usage: node bench/page/page_bench.mjs [WEB_DIST] [RUNS]
import { readdirSync, readFileSync, statSync } from 'node:fs';
import { join, relative } from 'node:path';
import { brotliCompressSync, gzipSync, constants } from 'node:zlib';
import { root, median, ms, kib, report, importCryptoModule } from '../common.mjs';

const dist = process.argv[2] ?? join(root, 'build', 'test', 'web-dist');
const runs = Number(process.argv[3] ?? 15);
const rows = [];

const { encryptApiKey, decryptApiKey } = await importCryptoModule();
const key = 'sk-' + 'x'.repeat(48);
await decryptApiKey(await encryptApiKey(key)); // warm up
const enc = [];
const dec = [];
for (let i = 0; i < runs; i++) {
  let t = performance.now();
  const stored = await encryptApiKey(key);
  enc.push(performance.now() - t);
  t = performance.now();
  if ((await decryptApiKey(stored)) !== key) throw new Error('round trip changed the key');
  dec.push(performance.now() - t);
}
report(rows, 'key encryption, Node WebCrypto (median)', ms(median(enc)), `${runs} runs`);
report(rows, 'key decryption, Node WebCrypto (median)', ms(median(dec)), `${runs} runs`);

function files(dir) {
  return readdirSync(dir).flatMap((n) => {
    const p = join(dir, n);
    return statSync(p).isDirectory() ? files(p) : [p];
  });
}
const total = { raw: 0, gzip: 0, brotli: 0 };
for (const file of files(dist).sort()) {
  const data = readFileSync(file);
  const gz = gzipSync(data, { level: 9 }).length;
  const br = brotliCompressSync(data, { params: { [constants.BROTLI_PARAM_QUALITY]: 11 } }).length;
  total.raw += data.length;
  total.gzip += gz;
  total.brotli += br;
  report(rows, `bundle ${relative(dist, file)}`, kib(data.length), `gzip ${kib(gz)}, brotli ${kib(br)}`);
}
report(rows, 'bundle total', kib(total.raw), `gzip ${kib(total.gzip)}, brotli ${kib(total.brotli)}`);
