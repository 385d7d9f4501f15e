// The page's fixed tables: setting defaults, providers, languages and the
// application's own configuration.

export const DEFAULT_SHORTCUT = 'CommandOrControl+Alt+T';
export const DEFAULT_POPUP_SHORTCUT = 'CommandOrControl+Alt+P';
export const DEFAULT_TERMINAL_SHORTCUT = 'CommandOrControl+Alt+Shift+T';
export const DEFAULT_ENHANCE_SHORTCUT = 'CommandOrControl+Alt+E';
export const DEFAULT_SOURCE_LANG = 'auto';
export const DEFAULT_TARGET_LANG = 'en';
export const DEFAULT_PROVIDER = 'builtin';
/** The longest copied text a job sends, in UTF-16 code units. */
export const MAX_TEXT_LENGTH = 5000;

export interface ModelEntry {
  id: string;
  name: string;
}

export interface ProviderEntry {
  name: string;
  baseURL: string;
  defaultModel: string;
  models: ModelEntry[];
  keyPlaceholder?: string;
  serverOnly?: true;
}

const HOSTS = __TOLKIVA_HOSTS__;

/** The provider keys, in the order of the provider drop-down. */
export const PROVIDER_KEYS = ['builtin', 'openai', 'openrouter', 'groq', 'gemini'] as const;
export type ProviderKey = (typeof PROVIDER_KEYS)[number];

export const PROVIDERS: Readonly<Record<ProviderKey, ProviderEntry>> = {
  builtin: {
    name: 'Free (Built-in)',
    baseURL: '',
    defaultModel: 'llama-3.3-70b-versatile',
    models: [
      { id: 'llama-3.3-70b-versatile', name: 'Llama 3.3 70B' },
      { id: 'llama-3.1-8b-instant', name: 'Llama 3.1 8B (Fast)' },
    ],
    serverOnly: true,
  },
  openai: {
    name: 'OpenAI',
    baseURL: `${HOSTS.openai}/v1`,
    defaultModel: 'gpt-4o-mini',
    models: [
      { id: 'gpt-4o-mini', name: 'GPT-4o Mini' },
      { id: 'gpt-4o', name: 'GPT-4o' },
      { id: 'gpt-4-turbo', name: 'GPT-4 Turbo' },
    ],
    keyPlaceholder: 'sk-...',
  },
  openrouter: {
    name: 'OpenRouter (Free)',
    baseURL: `${HOSTS.openrouter}/api/v1`,
    defaultModel: 'meta-llama/llama-3.3-70b-instruct:free',
    models: [
      { id: 'meta-llama/llama-3.3-70b-instruct:free', name: 'Llama 3.3 70B' },
      { id: 'deepseek/deepseek-r1-0528:free', name: 'DeepSeek R1' },
      { id: 'qwen/qwen3-235b-a22b:free', name: 'Qwen3 235B' },
      { id: 'google/gemma-3-27b-it:free', name: 'Gemma 3 27B' },
      { id: 'mistralai/mistral-small-3.1-24b-instruct:free', name: 'Mistral Small 3.1' },
    ],
    keyPlaceholder: 'sk-or-...',
  },
  groq: {
    name: 'Groq (Free & Fast)',
    baseURL: `${HOSTS.groq}/openai/v1`,
    defaultModel: 'llama-3.3-70b-versatile',
    models: [
      { id: 'llama-3.3-70b-versatile', name: 'Llama 3.3 70B' },
      { id: 'llama-3.1-8b-instant', name: 'Llama 3.1 8B (Fast)' },
      { id: 'mixtral-8x7b-32768', name: 'Mixtral 8x7B' },
    ],
    keyPlaceholder: 'gsk_...',
  },
  gemini: {
    name: 'Google Gemini',
    baseURL: `${HOSTS.gemini}/v1beta/openai`,
    defaultModel: 'gemini-2.5-flash',
    models: [
      { id: 'gemini-2.5-flash', name: 'Gemini 2.5 Flash' },
      { id: 'gemini-2.5-pro', name: 'Gemini 2.5 Pro' },
      { id: 'gemini-2.0-flash', name: 'Gemini 2.0 Flash' },
    ],
    keyPlaceholder: 'AIza...',
  },
};

export function isProviderKey(key: unknown): key is ProviderKey {
  return typeof key === 'string' && Object.prototype.hasOwnProperty.call(PROVIDERS, key);
}

export interface LanguageEntry {
  code: string;
  name: string;
}

export const LANGUAGE_TABLE: LanguageEntry[] = [
  { code: 'auto', name: 'Auto-detect' },
  { code: 'id', name: 'Indonesian' },
  { code: 'en', name: 'English' },
  { code: 'zh', name: 'Chinese' },
  { code: 'ja', name: 'Japanese' },
  { code: 'ko', name: 'Korean' },
  { code: 'es', name: 'Spanish' },
  { code: 'fr', name: 'French' },
  { code: 'de', name: 'German' },
  { code: 'ru', name: 'Russian' },
  { code: 'ar', name: 'Arabic' },
  { code: 'pt', name: 'Portuguese' },
];

export const LANGUAGE_NAMES: Readonly<Record<string, string>> = Object.freeze(
  Object.fromEntries(LANGUAGE_TABLE.map((l) => [l.code, l.name])),
);

/** The English name of a language code, or the code itself. */
export function languageName(code: string): string {
  return Object.prototype.hasOwnProperty.call(LANGUAGE_NAMES, code) ? LANGUAGE_NAMES[code] : code;
}

export const APP_CONFIG = {
  APP_NAME: 'Tolkiva',
  DOMAIN: HOSTS.domain,
  API_URL: HOSTS.service,
} as const;
