// Small pieces shared by the benchmark scripts: statistics, units, and the
// page's key-encryption module compiled from its source for Node and for a
// page of the running program.
import { readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

export const root = join(dirname(fileURLToPath(import.meta.url)), '..');

export function median(values) {
  const s = [...values].sort((a, b) => a - b);
  const m = s.length >> 1;
  return s.length % 2 ? s[m] : (s[m - 1] + s[m]) / 2;
}

export const ms = (v) => `${v.toFixed(v < 10 ? 2 : 1)} ms`;
export const us = (v) => `${v.toFixed(v < 10 ? 2 : 1)} µs`;
export const mib = (kib) => `${(kib / 1024).toFixed(1)} MiB`;
export const kib = (bytes) => `${(bytes / 1024).toFixed(1)} KiB`;

/** Prints one figure as "name  value  (extra)" and returns it for the summary. */
export function report(rows, name, value, extra = '') {
  rows.push({ name, value, extra });
  console.log(`${name.padEnd(52)} ${value.padStart(12)}  ${extra}`);
}

// A password of the benchmark's own: the derivation costs the same for any
// password shorter than the hash block.
const BENCH_PASSWORD = 'benchmark-password';

/** web/src/crypto.ts compiled to plain JavaScript (an ES module text). */
export function cryptoModuleSource() {
  const require = createRequire(join(root, 'web', 'package.json'));
  const ts = require('typescript');
  const source = readFileSync(join(root, 'web', 'src', 'crypto.ts'), 'utf8');
  const js = ts.transpileModule(source, {
    compilerOptions: { module: ts.ModuleKind.ESNext, target: ts.ScriptTarget.ES2020 },
  }).outputText;
  return js.replaceAll('__KEY_DERIVATION_PASSWORD__', JSON.stringify(BENCH_PASSWORD));
}

/** The module imported into this Node process. */
export async function importCryptoModule() {
  const url = `data:text/javascript;base64,${Buffer.from(cryptoModuleSource()).toString('base64')}`;
  return import(url);
}

/**
 * An expression for a page's Runtime.evaluate that times `runs`
 * encryptions and decryptions of an API-key-sized text with the module's
 * own functions and resolves to {encrypt: [ms...], decrypt: [ms...]}.
 */
export function cryptoPageExpression(runs) {
  const body = cryptoModuleSource().replace(/^export /gm, '');
  return `(async () => {
    ${body}
    const key = 'sk-' + 'x'.repeat(48);
    const encrypt = [], decrypt = [];
    for (let i = 0; i < ${runs}; i++) {
      let t = performance.now();
      const stored = await encryptApiKey(key);
      encrypt.push(performance.now() - t);
      t = performance.now();
      const back = await decryptApiKey(stored);
      decrypt.push(performance.now() - t);
      if (back !== key) throw new Error('round trip changed the key');
    }
    return { encrypt, decrypt };
  })()`;
}
