import { afterEach, beforeEach, describe, expect, it, vi, type MockInstance } from 'vitest';
import { KEY_DERIVATION_PASSWORD, decryptApiKey, encryptApiKey } from './crypto';

// An independent writer of the stored form, so the format itself is pinned
// (salt ‖ vector ‖ ciphertext with tag, PBKDF2-SHA-256 at 100,000 rounds).
async function sealWith(password: string, apiKey: string): Promise<string> {
  const enc = new TextEncoder();
  const salt = crypto.getRandomValues(new Uint8Array(16));
  const iv = crypto.getRandomValues(new Uint8Array(12));
  const material = await crypto.subtle.importKey('raw', enc.encode(password), 'PBKDF2', false, ['deriveKey']);
  const key = await crypto.subtle.deriveKey(
    { name: 'PBKDF2', hash: 'SHA-256', salt, iterations: 100_000 },
    material,
    { name: 'AES-GCM', length: 256 },
    false,
    ['encrypt'],
  );
  const sealed = new Uint8Array(await crypto.subtle.encrypt({ name: 'AES-GCM', iv }, key, enc.encode(apiKey)));
  return Buffer.concat([salt, iv, sealed]).toString('base64');
}

function flipByte(stored: string, index: number): string {
  const bytes = Buffer.from(stored, 'base64');
  bytes[index] ^= 0x01;
  return bytes.toString('base64');
}

let log: MockInstance;
let warn: MockInstance;
let error: MockInstance;

beforeEach(() => {
  log = vi.spyOn(console, 'log').mockImplementation(() => undefined);
  warn = vi.spyOn(console, 'warn').mockImplementation(() => undefined);
  error = vi.spyOn(console, 'error').mockImplementation(() => undefined);
});

afterEach(() => {
  vi.restoreAllMocks();
});

function consoleLines(): unknown[][] {
  return [...log.mock.calls, ...warn.mock.calls, ...error.mock.calls];
}

describe('encryptApiKey / decryptApiKey', () => {
  it('round-trips, and every encryption of one key is different', async () => {
    for (const apiKey of ['sk-abc123', 'gsk_' + 'x'.repeat(60), 'ключ 🔑 é']) {
      const a = await encryptApiKey(apiKey);
      const b = await encryptApiKey(apiKey);
      expect(a).not.toBe(b);
      expect(a).toMatch(/^[A-Za-z0-9+/]+={0,2}$/);
      expect(await decryptApiKey(a)).toBe(apiKey);
      expect(await decryptApiKey(b)).toBe(apiKey);
    }
    expect(consoleLines()).toEqual([]);
  });

  it('stores 44 bytes more than the key: 60 characters for 1 byte, 128 for 51', async () => {
    for (const [apiKey, length] of [
      ['k', 60],
      ['x'.repeat(51), 128],
      ['é'.repeat(3), 68], // 6 UTF-8 bytes
    ] as const) {
      const stored = await encryptApiKey(apiKey);
      expect(stored.length, apiKey).toBe(length);
      expect(Buffer.from(stored, 'base64').length).toBe(44 + Buffer.byteLength(apiKey));
    }
  });

  it('reads a value written in the stored form by another writer', async () => {
    expect(await decryptApiKey(await sealWith(KEY_DERIVATION_PASSWORD, 'sk-or-v1-xyz'))).toBe('sk-or-v1-xyz');
  });

  it('gives empty for empty without touching the cryptography', async () => {
    const subtle = vi.spyOn(crypto.subtle, 'importKey');
    for (const empty of ['', null, undefined]) {
      expect(await encryptApiKey(empty)).toBe('');
      expect(await decryptApiKey(empty)).toBe('');
    }
    expect(subtle).not.toHaveBeenCalled();
  });

  it('gives back plain keys that are not in the stored form, with no log line', async () => {
    const subtle = vi.spyOn(crypto.subtle, 'importKey');
    const plain = [
      'sk-abc', // short
      'A'.repeat(49), // one short of the shortest stored form
      'sk-proj-' + 'a'.repeat(60), // "-" is not base64
      'gsk_' + 'b'.repeat(60), // nor is "_"
      'AIza' + 'c'.repeat(40) + ' ' + 'd'.repeat(10), // a blank
    ];
    for (const text of plain) expect(await decryptApiKey(text)).toBe(text);
    expect(subtle).not.toHaveBeenCalled();
    expect(consoleLines()).toEqual([]);
  });

  it('gives back what it cannot decrypt unchanged, with one warning each', async () => {
    const good = await encryptApiKey('sk-secret-value');
    const unreadable = [
      ['another password', await sealWith('not the page password', 'sk-secret-value')],
      ['altered ciphertext', flipByte(good, 30)],
      ['altered tag', flipByte(good, Buffer.from(good, 'base64').length - 1)],
      ['altered salt', flipByte(good, 0)],
      ['long plain key made of base64 characters', 'AIzaSy' + 'Q'.repeat(50)],
      ['too short to hold salt, vector and tag', Buffer.alloc(40, 7).toString('base64')],
      ['"=" inside the text', 'A'.repeat(30) + '=' + 'B'.repeat(30)],
    ];
    for (const [why, text] of unreadable) {
      warn.mockClear();
      expect(await decryptApiKey(text), why).toBe(text);
      expect(warn.mock.calls, why).toEqual([['[Crypto] Decryption failed, returning as-is']]);
    }
    expect([...log.mock.calls, ...error.mock.calls]).toEqual([]);
  });

  it('fails with an error line, and never hands back the plain key, when encryption fails', async () => {
    vi.spyOn(crypto.subtle, 'encrypt').mockRejectedValue(new Error('engine broke'));
    await expect(encryptApiKey('sk-live-key')).rejects.toThrow('engine broke');
    expect(error.mock.calls).toEqual([['[Crypto] Encryption failed:', new Error('engine broke')]]);
    expect(JSON.stringify(consoleLines())).not.toContain('sk-live-key');
  });
});
