// The providers' pages for creating API keys, opened in the web browser
// through the lazily loaded opener.

import type { ProviderKey } from '../../tables';

export const KEY_PAGE_URLS: Readonly<Partial<Record<ProviderKey, string>>> = {
  openai: 'https://platform.openai.com/api-keys',
  openrouter: 'https://openrouter.ai/keys',
  groq: 'https://console.groq.com/keys',
  gemini: 'https://aistudio.google.com/apikey',
};

type Opener = typeof import('../../lazy-open');
let opener: Promise<Opener> | null = null;

/** Opens the provider's key page; a failure is not reported to the user. */
export async function openKeyPage(provider: ProviderKey): Promise<void> {
  const url = Object.prototype.hasOwnProperty.call(KEY_PAGE_URLS, provider) ? KEY_PAGE_URLS[provider] : undefined;
  if (!url) return;
  try {
    // Fetched on first use only; a failed fetch is tried again next time.
    opener ??= import('../../lazy-open').catch((error: unknown) => {
      opener = null;
      throw error;
    });
    const { open } = await opener;
    await open(url);
  } catch {
    // No browser, no chunk: the user sees that nothing opened.
  }
}
