// The page's one state store: the user's settings while the page runs and the
// state of the running translation job. Each window's page has its own.

import { create } from 'zustand';
import {
  DEFAULT_ENHANCE_SHORTCUT,
  DEFAULT_POPUP_SHORTCUT,
  DEFAULT_PROVIDER,
  DEFAULT_SHORTCUT,
  DEFAULT_SOURCE_LANG,
  DEFAULT_TARGET_LANG,
  DEFAULT_TERMINAL_SHORTCUT,
  PROVIDERS,
  isProviderKey,
  type ProviderKey,
} from './tables';

/** One API key per provider, in plain text; null when none was entered. */
export type ApiKeys = Record<ProviderKey, string | null>;

/** The user's settings, in the order the settings file holds them. */
export interface Settings {
  appEnabled: boolean;
  uiLanguage: string;
  apiKeys: ApiKeys;
  provider: ProviderKey;
  model: string;
  shortcut: string;
  popupShortcut: string;
  terminalShortcut: string;
  sourceLang: string;
  targetLang: string;
  autoStart: boolean;
  enhanceEnabled: boolean;
  enhanceShortcut: string;
  soundEnabled: boolean;
  loadingEnabled: boolean;
}

export const SETTINGS_FIELDS = [
  'appEnabled',
  'uiLanguage',
  'apiKeys',
  'provider',
  'model',
  'shortcut',
  'popupShortcut',
  'terminalShortcut',
  'sourceLang',
  'targetLang',
  'autoStart',
  'enhanceEnabled',
  'enhanceShortcut',
  'soundEnabled',
  'loadingEnabled',
] as const satisfies readonly (keyof Settings)[];

export interface JobState {
  isTranslating: boolean;
  abortController: AbortController | null;
}

export interface AppActions {
  setAppEnabled(value: boolean): void;
  setUiLanguage(value: string): void;
  /** Sets the key of the provider chosen now. */
  setApiKey(value: string): void;
  /** Chooses a provider and its default model; throws, changing nothing, for a key outside PROVIDERS. */
  setProvider(value: ProviderKey): void;
  setModel(value: string): void;
  setShortcut(value: string): void;
  setPopupShortcut(value: string): void;
  setTerminalShortcut(value: string): void;
  setSourceLang(value: string): void;
  setTargetLang(value: string): void;
  setAutoStart(value: boolean): void;
  setEnhanceEnabled(value: boolean): void;
  setEnhanceShortcut(value: string): void;
  setSoundEnabled(value: boolean): void;
  setLoadingEnabled(value: boolean): void;
  /** Exchanges source and target; does nothing while the source is "auto". */
  swapLanguages(): void;
  setTranslating(value: boolean): void;
  setAbortController(value: AbortController | null): void;
  /** Clears the job flag; the cancel handle stays. */
  reset(): void;
  /** Aborts the running job's handle and returns to idle; without a handle it does nothing. */
  cancelTranslation(): void;
}

export type AppState = Settings & JobState & AppActions;

function emptyApiKeys(): ApiKeys {
  return { builtin: null, openai: null, openrouter: null, groq: null, gemini: null };
}

export function defaultSettings(): Settings {
  return {
    appEnabled: true,
    uiLanguage: 'en',
    apiKeys: emptyApiKeys(),
    provider: DEFAULT_PROVIDER,
    model: PROVIDERS[DEFAULT_PROVIDER].defaultModel,
    shortcut: DEFAULT_SHORTCUT,
    popupShortcut: DEFAULT_POPUP_SHORTCUT,
    terminalShortcut: DEFAULT_TERMINAL_SHORTCUT,
    sourceLang: DEFAULT_SOURCE_LANG,
    targetLang: DEFAULT_TARGET_LANG,
    autoStart: false,
    enhanceEnabled: false,
    enhanceShortcut: DEFAULT_ENHANCE_SHORTCUT,
    soundEnabled: true,
    loadingEnabled: true,
  };
}

export const useAppStore = create<AppState>()((set, get) => ({
  ...defaultSettings(),
  isTranslating: false,
  abortController: null,

  setAppEnabled: (appEnabled) => set({ appEnabled }),
  setUiLanguage: (uiLanguage) => set({ uiLanguage }),
  setApiKey: (key) => set((s) => ({ apiKeys: { ...s.apiKeys, [s.provider]: key } })),
  setProvider: (provider) => {
    if (!isProviderKey(provider)) throw new Error(`Unknown provider: ${String(provider)}`);
    set({ provider, model: PROVIDERS[provider].defaultModel });
  },
  setModel: (model) => set({ model }),
  setShortcut: (shortcut) => set({ shortcut }),
  setPopupShortcut: (popupShortcut) => set({ popupShortcut }),
  setTerminalShortcut: (terminalShortcut) => set({ terminalShortcut }),
  setSourceLang: (sourceLang) => set({ sourceLang }),
  setTargetLang: (targetLang) => set({ targetLang }),
  setAutoStart: (autoStart) => set({ autoStart }),
  setEnhanceEnabled: (enhanceEnabled) => set({ enhanceEnabled }),
  setEnhanceShortcut: (enhanceShortcut) => set({ enhanceShortcut }),
  setSoundEnabled: (soundEnabled) => set({ soundEnabled }),
  setLoadingEnabled: (loadingEnabled) => set({ loadingEnabled }),
  swapLanguages: () => {
    const { sourceLang, targetLang } = get();
    if (sourceLang === 'auto') return;
    set({ sourceLang: targetLang, targetLang: sourceLang });
  },
  setTranslating: (isTranslating) => set({ isTranslating }),
  setAbortController: (abortController) => set({ abortController }),
  reset: () => set({ isTranslating: false }),
  cancelTranslation: () => {
    const { abortController } = get();
    if (!abortController) return;
    abortController.abort();
    set({ abortController: null, isTranslating: false });
  },
}));
