// The settings file: "settings.json" in the application's data directory,
// one key "settings" holding the Settings record, API keys encrypted.

import { useCallback, useEffect, useRef, useState } from 'react';
import { useShallow } from 'zustand/react/shallow';
import { decryptApiKey, encryptApiKey } from './crypto';
import { loadStore, type Store } from './shell';
import { SETTINGS_FIELDS, useAppStore, type ApiKeys, type Settings } from './store';
import {
  DEFAULT_POPUP_SHORTCUT,
  DEFAULT_SHORTCUT,
  DEFAULT_TERMINAL_SHORTCUT,
  PROVIDER_KEYS,
  type ProviderKey,
} from './tables';

export const SETTINGS_FILE = 'settings.json';
const SETTINGS_KEY = 'settings';
const HIDDEN = '***';

/** What the file may hold: any JSON, normally a Settings record, maybe with the legacy `apiKey`. */
export type StoredSettings = Record<string, unknown>;

let settingsFile: Store | null = null;

/** The page's handle of the settings file; opened on first use and kept for the life of the page. */
export async function openSettingsFile(): Promise<Store> {
  if (settingsFile) return settingsFile;
  const store = await loadStore(SETTINGS_FILE);
  settingsFile ??= store;
  return settingsFile;
}

// Empty the way the stored record treats it: absent, null, false, 0 or "".
function isEmpty(value: unknown): boolean {
  return value === undefined || value === null || value === false || value === 0 || value === '';
}

function isRecord(value: unknown): value is Record<string, unknown> {
  return typeof value === 'object' && value !== null && !Array.isArray(value);
}

async function mapApiKeys<T>(
  record: T,
  convert: (provider: string, key: unknown) => Promise<string>,
): Promise<T> {
  if (!isRecord(record)) return record;
  const copy: Record<string, unknown> = { ...record };
  if (isRecord(record.apiKeys)) {
    const keys: [string, unknown][] = [];
    // One after another: each costs a key derivation.
    for (const [provider, key] of Object.entries(record.apiKeys)) {
      keys.push([provider, isEmpty(key) ? key : await convert(provider, key)]);
    }
    // fromEntries keeps every member an own one, whatever its name.
    copy.apiKeys = Object.fromEntries(keys);
  }
  return copy as T;
}

function requireText(provider: string, key: unknown): string {
  if (typeof key !== 'string') throw new TypeError(`the API key of "${provider}" is not a text`);
  return key;
}

/** A copy of the record with every non-empty API key encrypted. */
export function encryptSettingsKeys<T>(record: T): Promise<T> {
  return mapApiKeys(record, (provider, key) => encryptApiKey(requireText(provider, key)));
}

/** A copy of the record with every non-empty API key decrypted. The legacy `apiKey` stays as it is. */
export function decryptSettingsKeys<T>(record: T): Promise<T> {
  return mapApiKeys(record, (provider, key) => decryptApiKey(requireText(provider, key)));
}

interface LoadOutcome {
  record: StoredSettings | null;
  /** The file could not be read, as opposed to holding nothing. */
  failed: boolean;
}

async function readStored(): Promise<LoadOutcome> {
  try {
    const file = await openSettingsFile();
    const stored = await file.get<unknown>(SETTINGS_KEY);
    if (isEmpty(stored)) return { record: null, failed: false };
    return { record: (await decryptSettingsKeys(stored)) as StoredSettings, failed: false };
  } catch (error) {
    console.error('Failed to load settings:', error);
    return { record: null, failed: true };
  }
}

/** The stored record with its keys decrypted, or null when nothing is stored or it cannot be read. */
export async function loadSettings(): Promise<StoredSettings | null> {
  return (await readStored()).record;
}

/** Writes the record (keys encrypted) over the stored one and saves the file. */
export async function saveSettings(record: Settings): Promise<void> {
  try {
    const file = await openSettingsFile();
    const sealed = await encryptSettingsKeys(record);
    await file.set(SETTINGS_KEY, sealed);
    await file.save();
  } catch (error) {
    console.error('Failed to save settings:', error);
    throw error;
  }
}

/** Whether a stored accelerator may be used: two parts or more, and not ending in a modifier. */
export function isValidShortcut(shortcut: string | null | undefined): boolean {
  if (!shortcut) return false;
  const parts = shortcut.split('+').map((p) => p.trim());
  if (parts.length < 2) return false;
  const last = parts[parts.length - 1].toLowerCase();
  return !MODIFIER_WORDS.has(last);
}

const MODIFIER_WORDS = new Set(['control', 'ctrl', 'alt', 'shift', 'meta', 'command', 'commandorcontrol', 'super']);

// What the console may show of a record: never a key.
function hideKeys(record: unknown): unknown {
  if (!isRecord(record)) return record;
  const shown: Record<string, unknown> = { ...record };
  if ('apiKeys' in shown) shown.apiKeys = HIDDEN;
  if ('apiKey' in shown) shown.apiKey = HIDDEN;
  return shown;
}

type ShortcutField = 'shortcut' | 'popupShortcut' | 'terminalShortcut';

const SHORTCUT_FIELDS: readonly [ShortcutField, string][] = [
  ['shortcut', DEFAULT_SHORTCUT],
  ['popupShortcut', DEFAULT_POPUP_SHORTCUT],
  ['terminalShortcut', DEFAULT_TERMINAL_SHORTCUT],
];

// Applies a stored record to the store in one run, value by value. A value
// that cannot be applied is skipped with an error line and the rest still
// goes in, so the automatic save that follows cannot write defaults over
// stored fields that were never read.
function applySettings(stored: unknown): void {
  const record: Record<string, unknown> = isRecord(stored) ? stored : {};
  const store = useAppStore.getState();
  const step = (apply: () => void): void => {
    try {
      apply();
    } catch (error) {
      console.error('[Settings] Failed to load:', error);
    }
  };
  const has = (field: string): boolean => Object.prototype.hasOwnProperty.call(record, field);
  const nonEmpty = (field: string): boolean => has(field) && !isEmpty(record[field]);

  if (nonEmpty('provider')) step(() => store.setProvider(record.provider as ProviderKey));
  if (nonEmpty('model')) step(() => store.setModel(record.model as string));

  if (nonEmpty('apiKeys')) {
    console.log('[Settings] Loading API keys per provider');
    step(() => {
      const storedKeys = isRecord(record.apiKeys) ? record.apiKeys : {};
      const filed: Partial<ApiKeys> = {};
      // Only the five providers; members with other names are ignored.
      for (const provider of PROVIDER_KEYS) {
        const key = Object.prototype.hasOwnProperty.call(storedKeys, provider) ? storedKeys[provider] : undefined;
        if (!isEmpty(key)) filed[provider] = key as string;
      }
      useAppStore.setState((s) => ({ apiKeys: { ...s.apiKeys, ...filed } }));
    });
  } else if (nonEmpty('apiKey')) {
    console.log('[Settings] Setting legacy API key');
    step(() => store.setApiKey(record.apiKey as string));
  }

  for (const [field, fallback] of SHORTCUT_FIELDS) {
    if (!nonEmpty(field)) continue;
    step(() => {
      const value = record[field];
      if (typeof value !== 'string') throw new TypeError(`${field} is not a text`);
      if (isValidShortcut(value)) {
        useAppStore.setState({ [field]: value });
      } else {
        console.warn(`[Settings] Invalid ${field} "${value}", resetting to default`);
        useAppStore.setState({ [field]: fallback });
      }
    });
  }

  if (nonEmpty('sourceLang')) step(() => store.setSourceLang(record.sourceLang as string));
  if (nonEmpty('targetLang')) step(() => store.setTargetLang(record.targetLang as string));
  if (has('autoStart')) step(() => store.setAutoStart(record.autoStart as boolean));
  if (has('enhanceEnabled')) step(() => store.setEnhanceEnabled(record.enhanceEnabled as boolean));
  if (nonEmpty('enhanceShortcut')) step(() => store.setEnhanceShortcut(record.enhanceShortcut as string));
  if (has('soundEnabled')) step(() => store.setSoundEnabled(record.soundEnabled as boolean));
  if (has('loadingEnabled')) step(() => store.setLoadingEnabled(record.loadingEnabled as boolean));
  if (has('appEnabled')) step(() => store.setAppEnabled(record.appEnabled as boolean));
  if (nonEmpty('uiLanguage')) step(() => store.setUiLanguage(record.uiLanguage as string));
}

/** Loads and applies the stored settings; true when the file could not be read. */
async function loadIntoStore(): Promise<boolean> {
  try {
    console.log('[Settings] Loading settings from storage...');
    const { record: stored, failed } = await readStored();
    console.log('[Settings] Loaded:', hideKeys(stored));
    if (stored === null) {
      console.log('[Settings] No saved settings found');
      return failed;
    }
    applySettings(stored);
  } catch (error) {
    console.error('[Settings] Failed to load:', error);
  }
  return false;
}

function pickSettings(s: Settings): Settings {
  const out = {} as Record<keyof Settings, unknown>;
  for (const field of SETTINGS_FIELDS) out[field] = s[field];
  return out as Settings;
}

export interface UseSettings {
  /** Writes the settings this component last rendered; fails when the write fails. */
  save: () => Promise<void>;
  /** True once this component's load of the stored settings has ended, whatever its outcome. */
  loaded: boolean;
  /**
   * True when the stored settings could not be read at all. Saving then
   * would write defaults over a record that may still be there, so the
   * automatic save holds back until the user changes something.
   */
  loadFailed: boolean;
}

/** Loads the stored settings into the store once per component and hands out `save`. */
export function useSettings(): UseSettings {
  const [loaded, setLoaded] = useState(false);
  const [loadFailed, setLoadFailed] = useState(false);
  const started = useRef(false);
  const settings = useAppStore(useShallow(pickSettings));

  useEffect(() => {
    // Once per component, also when a development build runs effects twice.
    if (started.current) return;
    started.current = true;
    void loadIntoStore().then((failed) => {
      setLoadFailed(failed);
      setLoaded(true);
    });
  }, []);

  const save = useCallback(async () => {
    const record = pickSettings(settings);
    console.log('[Settings] Saving settings:', { ...record, apiKeys: HIDDEN });
    await saveSettings(record);
    console.log('[Settings] Saved successfully');
    // `settings` is a new object exactly when one of the fifteen fields changed.
  }, [settings]);

  return { save, loaded, loadFailed };
}
