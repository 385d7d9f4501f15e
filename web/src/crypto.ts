// API keys are kept in the settings file only in encrypted form: each value
// gets its own salt and vector, AES-GCM under a key derived with PBKDF2 from
// the page's key-derivation password. A stored value that is not in that
// form is taken as a plain key, so hand-written keys keep working.

/** The password every stored key is derived from; set when the page is built. */
export const KEY_DERIVATION_PASSWORD: string = __KEY_DERIVATION_PASSWORD__;

const ITERATIONS = 100_000;
const SALT_BYTES = 16;
const IV_BYTES = 12;
const TAG_BYTES = 16;
// Below this a text cannot hold salt, vector, tag and one byte of key.
const MIN_STORED_LENGTH = 50;
const BASE64_CHARS = /^[A-Za-z0-9+/=]*$/;

const encoder = new TextEncoder();

/** The AES-GCM key for one stored value; never exported, never kept. */
export async function deriveEncryptionKey(salt: Uint8Array<ArrayBuffer>): Promise<CryptoKey> {
  const material = await crypto.subtle.importKey('raw', encoder.encode(KEY_DERIVATION_PASSWORD), 'PBKDF2', false, [
    'deriveKey',
  ]);
  return crypto.subtle.deriveKey(
    { name: 'PBKDF2', hash: 'SHA-256', salt, iterations: ITERATIONS },
    material,
    { name: 'AES-GCM', length: 256 },
    false,
    ['encrypt', 'decrypt'],
  );
}

/** The stored text of a key: base64 of salt, vector and ciphertext with tag. Empty for no key. */
export async function encryptApiKey(apiKey: string | null | undefined): Promise<string> {
  if (!apiKey) return '';
  try {
    const plain = encoder.encode(apiKey);
    const salt = crypto.getRandomValues(new Uint8Array(SALT_BYTES));
    const iv = crypto.getRandomValues(new Uint8Array(IV_BYTES));
    const key = await deriveEncryptionKey(salt);
    const sealed = new Uint8Array(await crypto.subtle.encrypt({ name: 'AES-GCM', iv, tagLength: 128 }, key, plain));
    const out = new Uint8Array(SALT_BYTES + IV_BYTES + sealed.length);
    out.set(salt, 0);
    out.set(iv, SALT_BYTES);
    out.set(sealed, SALT_BYTES + IV_BYTES);
    return toBase64(out);
  } catch (error) {
    console.error('[Crypto] Encryption failed:', error);
    throw error;
  }
}

/** The key a stored text holds; a text it cannot read comes back unchanged. Never fails. */
export async function decryptApiKey(stored: string | null | undefined): Promise<string> {
  if (!stored) return '';
  if (stored.length < MIN_STORED_LENGTH || !BASE64_CHARS.test(stored)) return stored;
  try {
    const bytes = fromBase64(stored);
    if (bytes.length < SALT_BYTES + IV_BYTES + TAG_BYTES) throw new Error('stored key too short');
    const salt = bytes.slice(0, SALT_BYTES);
    const iv = bytes.slice(SALT_BYTES, SALT_BYTES + IV_BYTES);
    const sealed = bytes.slice(SALT_BYTES + IV_BYTES);
    const key = await deriveEncryptionKey(salt);
    const plain = await crypto.subtle.decrypt({ name: 'AES-GCM', iv, tagLength: 128 }, key, sealed);
    return new TextDecoder().decode(plain);
  } catch {
    console.warn('[Crypto] Decryption failed, returning as-is');
    return stored;
  }
}

// btoa/atob work on one character per byte; build that text in slices so a
// long value never goes through one huge argument list.
function toBase64(bytes: Uint8Array): string {
  let binary = '';
  for (let i = 0; i < bytes.length; i += 0x8000) {
    binary += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
  }
  return btoa(binary);
}

function fromBase64(text: string): Uint8Array<ArrayBuffer> {
  const binary = atob(text);
  const bytes = new Uint8Array(binary.length);
  for (let i = 0; i < binary.length; i++) bytes[i] = binary.charCodeAt(i);
  return bytes;
}
