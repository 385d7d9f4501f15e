import { act, renderHook, waitFor } from '@testing-library/react';
import { StrictMode } from 'react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { FakeShell } from './testing/fake-shell';

type SettingsModule = typeof import('./settings');
type StoreModule = typeof import('./store');
type CryptoModule = typeof import('./crypto');

const FILE = 'settings.json';
const OPENAI_KEY = 'sk-openai-secret-0001';
const GROQ_KEY = 'gsk_groq_secret_0002';
const LEGACY_KEY = 'legacy-secret-0003';
// Made of base64 characters only and long enough to be tried: it cannot be
// decrypted, so it is kept as the key.
const UNREADABLE_KEY = 'QUJD' + 'ZGVm'.repeat(14);
const SECRETS = [OPENAI_KEY, GROQ_KEY, LEGACY_KEY, UNREADABLE_KEY];

const NO_KEYS = { builtin: null, openai: null, openrouter: null, groq: null, gemini: null };

interface Line {
  level: 'log' | 'warn' | 'error';
  args: unknown[];
}

let shell: FakeShell;
let lines: Line[];
let settings: SettingsModule;
let store: StoreModule;
let cryptoModule: CryptoModule;

// A page of its own for every test: a new store and no kept file handle.
async function freshPage(stored?: unknown, options: { plainKeys?: boolean } = {}): Promise<void> {
  vi.resetModules();
  shell = new FakeShell();
  shell.install();
  settings = await import('./settings');
  store = await import('./store');
  cryptoModule = await import('./crypto');
  if (stored !== undefined) {
    const value = options.plainKeys ? stored : await settings.encryptSettingsKeys(stored);
    shell.seedFile(FILE, { settings: value });
  }
  lines.length = 0;
}

function state() {
  return store.useAppStore.getState();
}

function storedSettings(): Record<string, unknown> {
  return shell.savedFile(FILE)?.settings as Record<string, unknown>;
}

async function loadWithHook() {
  const hook = renderHook(() => settings.useSettings());
  await waitFor(() => expect(hook.result.current.loaded).toBe(true));
  return hook;
}

function firstValues(levels: Line['level'][]): unknown[] {
  return lines.filter((l) => levels.includes(l.level)).map((l) => l.args[0]);
}

function problems(): string[] {
  return lines.filter((l) => l.level !== 'log').map((l) => `${l.level}: ${String(l.args[0])}`);
}

function printable(value: unknown): string {
  if (value instanceof Error) return `${value.message} ${value.stack ?? ''}`;
  if (typeof value === 'string') return value;
  return JSON.stringify(value) ?? String(value);
}

beforeEach(() => {
  lines = [];
  for (const level of ['log', 'warn', 'error'] as const) {
    vi.spyOn(console, level).mockImplementation((...args: unknown[]) => {
      lines.push({ level, args });
    });
  }
});

afterEach(() => {
  // Whatever a test did, no console line may show an API key.
  for (const line of lines) {
    const text = line.args.map(printable).join(' ');
    for (const secret of SECRETS) expect(text, `${line.level} line`).not.toContain(secret);
  }
  shell?.uninstall();
  vi.restoreAllMocks();
});

describe('loading the stored settings', () => {
  interface LoadCase {
    name: string;
    stored: unknown;
    plainKeys?: boolean;
    expected?: Record<string, unknown>;
    problems?: string[];
    logs?: string[];
    notLogs?: string[];
  }

  const cases: LoadCase[] = [
    {
      name: 'provider, model and two keys are restored',
      stored: {
        provider: 'openai',
        model: 'gpt-4o',
        apiKeys: { builtin: null, openai: OPENAI_KEY, openrouter: null, groq: GROQ_KEY, gemini: null },
      },
      expected: { provider: 'openai', model: 'gpt-4o', apiKeys: { ...NO_KEYS, openai: OPENAI_KEY, groq: GROQ_KEY } },
      logs: ['[Settings] Loading API keys per provider'],
    },
    {
      name: 'a model without a provider keeps the built-in provider',
      stored: { model: 'gpt-4' },
      expected: { provider: 'builtin', model: 'gpt-4' },
    },
    {
      name: 'a provider without a model gets its default model',
      stored: { provider: 'gemini' },
      expected: { provider: 'gemini', model: 'gemini-2.5-flash' },
    },
    {
      name: 'the legacy key is ignored when apiKeys is stored, even all null',
      stored: { apiKeys: NO_KEYS, apiKey: LEGACY_KEY },
      expected: { apiKeys: NO_KEYS },
      logs: ['[Settings] Loading API keys per provider'],
      notLogs: ['[Settings] Setting legacy API key'],
    },
    {
      name: 'a legacy key alone goes to the built-in provider',
      stored: { apiKey: LEGACY_KEY },
      expected: { apiKeys: { ...NO_KEYS, builtin: LEGACY_KEY } },
      logs: ['[Settings] Setting legacy API key'],
    },
    {
      name: 'a legacy key goes to the restored provider',
      stored: { provider: 'groq', apiKey: LEGACY_KEY },
      expected: { provider: 'groq', model: 'llama-3.3-70b-versatile', apiKeys: { ...NO_KEYS, groq: LEGACY_KEY } },
    },
    {
      name: 'refused accelerators fall back to their defaults with a warning',
      stored: { shortcut: 'CommandOrControl+Alt', popupShortcut: 'T', terminalShortcut: 'Alt + super' },
      problems: [
        'warn: [Settings] Invalid shortcut "CommandOrControl+Alt", resetting to default',
        'warn: [Settings] Invalid popupShortcut "T", resetting to default',
        'warn: [Settings] Invalid terminalShortcut "Alt + super", resetting to default',
      ],
    },
    {
      name: 'accepted accelerators are taken as stored, an empty last part included',
      stored: { shortcut: 'Control+Shift+K', popupShortcut: 'CommandOrControl+', terminalShortcut: 'Alt+F5' },
      expected: { shortcut: 'Control+Shift+K', popupShortcut: 'CommandOrControl+', terminalShortcut: 'Alt+F5' },
    },
    {
      name: 'the enhance accelerator is taken without the check',
      stored: { enhanceShortcut: 'Alt' },
      expected: { enhanceShortcut: 'Alt' },
    },
    {
      name: 'switches are taken when present, false included',
      stored: {
        appEnabled: false,
        autoStart: false,
        enhanceEnabled: true,
        soundEnabled: false,
        loadingEnabled: false,
      },
      expected: { appEnabled: false, enhanceEnabled: true, soundEnabled: false, loadingEnabled: false },
    },
    {
      // The default is false, so only a stored true shows that the field is read.
      name: 'a stored autoStart of true is taken',
      stored: { autoStart: true },
      expected: { autoStart: true },
    },
    {
      name: 'languages are taken as stored',
      stored: { sourceLang: 'de', targetLang: 'ja', uiLanguage: 'id' },
      expected: { sourceLang: 'de', targetLang: 'ja', uiLanguage: 'id' },
    },
    {
      name: 'empty values leave their fields alone',
      stored: { provider: '', model: '', shortcut: '', popupShortcut: null, sourceLang: 0, uiLanguage: false },
    },
    {
      name: 'an empty stored key is not filed',
      stored: { apiKeys: { ...NO_KEYS, openai: '' } },
      expected: { apiKeys: NO_KEYS },
    },
    {
      name: 'a key stored in plain text is used as it is',
      stored: { apiKeys: { ...NO_KEYS, groq: GROQ_KEY } },
      plainKeys: true,
      expected: { apiKeys: { ...NO_KEYS, groq: GROQ_KEY } },
    },
    {
      name: 'a key that cannot be decrypted is used as stored, with a warning',
      stored: { apiKeys: { ...NO_KEYS, openai: UNREADABLE_KEY } },
      plainKeys: true,
      expected: { apiKeys: { ...NO_KEYS, openai: UNREADABLE_KEY } },
      problems: ['warn: [Crypto] Decryption failed, returning as-is'],
    },
    {
      name: 'members of apiKeys with other names are ignored',
      stored: { apiKeys: { mistral: OPENAI_KEY } },
      expected: { apiKeys: NO_KEYS },
    },
    {
      name: 'an unknown provider is skipped and the rest is applied',
      stored: { provider: 'mistral', model: 'gpt-4o', sourceLang: 'de', soundEnabled: false },
      expected: { provider: 'builtin', model: 'gpt-4o', sourceLang: 'de', soundEnabled: false },
      problems: ['error: [Settings] Failed to load:'],
    },
    {
      name: 'an accelerator that is not a text is skipped and the rest is applied',
      stored: { shortcut: 5, popupShortcut: 'Alt+P', targetLang: 'fr' },
      expected: { popupShortcut: 'Alt+P', targetLang: 'fr' },
      problems: ['error: [Settings] Failed to load:'],
    },
    {
      name: 'a text under "settings" applies nothing and logs no failure',
      stored: 'provider=openai',
      notLogs: ['[Settings] No saved settings found'],
    },
    {
      name: 'a number under "settings" applies nothing and logs no failure',
      stored: 42,
      notLogs: ['[Settings] No saved settings found'],
    },
    ...[null, '', 0, false].map((stored) => ({
      name: `${JSON.stringify(stored)} under "settings" counts as nothing stored`,
      stored,
      logs: ['[Settings] No saved settings found'],
    })),
    {
      name: 'a key that is not a text makes the whole record unreadable',
      stored: { provider: 'openai', apiKeys: { ...NO_KEYS, openai: 12345 } },
      plainKeys: true,
      problems: ['error: Failed to load settings:'],
      logs: ['[Settings] No saved settings found'],
    },
  ];

  it.each(cases)('$name', async (c) => {
    await freshPage(c.stored, { plainKeys: c.plainKeys });
    const defaults = store.defaultSettings();
    await loadWithHook();

    const settingsNow = Object.fromEntries(store.SETTINGS_FIELDS.map((f) => [f, state()[f]]));
    expect(settingsNow).toEqual({ ...defaults, ...c.expected });
    expect(problems()).toEqual(c.problems ?? []);
    const logged = firstValues(['log']);
    for (const text of c.logs ?? []) expect(logged).toContain(text);
    for (const text of c.notLogs ?? []) expect(logged).not.toContain(text);
  });

  it('logs its steps in order and shows every key as "***"', async () => {
    await freshPage({ provider: 'openai', apiKeys: { ...NO_KEYS, openai: OPENAI_KEY }, apiKey: LEGACY_KEY });
    await loadWithHook();
    expect(lines.map((l) => l.args)).toEqual([
      ['[Settings] Loading settings from storage...'],
      ['[Settings] Loaded:', { provider: 'openai', apiKeys: '***', apiKey: '***' }],
      ['[Settings] Loading API keys per provider'],
    ]);
  });

  it('with no file at all logs that nothing is stored and keeps the defaults', async () => {
    await freshPage();
    await loadWithHook();
    expect(lines.map((l) => l.args)).toEqual([
      ['[Settings] Loading settings from storage...'],
      ['[Settings] Loaded:', null],
      ['[Settings] No saved settings found'],
    ]);
    expect(state().provider).toBe('builtin');
  });

  it('a failing settings service is logged and the load still ends', async () => {
    await freshPage({ provider: 'groq' });
    shell.fail('shell.store.get', 'store service is gone');
    await loadWithHook();
    expect(lines.filter((l) => l.level === 'error').map((l) => l.args)).toEqual([
      ['Failed to load settings:', 'store service is gone'],
    ]);
    expect(firstValues(['log'])).toContain('[Settings] No saved settings found');
    expect(state().provider).toBe('builtin');
  });

  it('is not loaded until the stored settings are applied', async () => {
    await freshPage({ targetLang: 'ko' });
    let release!: () => void;
    const held = new Promise<void>((resolve) => (release = resolve));
    shell.once('shell.store.get', async () => {
      await held;
      return [{ targetLang: 'ko' }, true];
    });
    const hook = renderHook(() => settings.useSettings());
    await shell.settle();
    expect(hook.result.current.loaded).toBe(false);
    release();
    await waitFor(() => expect(hook.result.current.loaded).toBe(true));
    expect(state().targetLang).toBe('ko');
  });

  it.each([
    ['the file cannot be opened', 'shell.store.load', true],
    ['the record cannot be read', 'shell.store.get', true],
    ['nothing is stored', null, false],
  ] as const)('tells a failed load from an empty one: %s', async (_case, failing, failed) => {
    await freshPage();
    if (failing) shell.fail(failing, 'disk says no');
    const hook = await loadWithHook();
    expect(hook.result.current.loadFailed).toBe(failed);
  });

  it('loads once per component, however often it renders, also under StrictMode', async () => {
    await freshPage({ targetLang: 'ko' });
    const hook = renderHook(() => settings.useSettings(), { wrapper: StrictMode });
    await waitFor(() => expect(hook.result.current.loaded).toBe(true));
    hook.rerender();
    act(() => state().setSoundEnabled(false));
    await shell.settle();
    expect(shell.callsOf('shell.store.get')).toHaveLength(1);
  });
});

describe('saving', () => {
  it('writes the fifteen fields in order with every key encrypted, and saves the file', async () => {
    await freshPage();
    const hook = await loadWithHook();
    act(() => {
      state().setProvider('groq');
      state().setApiKey(GROQ_KEY);
      state().setProvider('openai');
      state().setApiKey(OPENAI_KEY);
      state().setShortcut('Alt+K');
    });
    lines.length = 0;
    await act(() => hook.result.current.save());

    const saved = storedSettings();
    expect(Object.keys(saved)).toEqual([...store.SETTINGS_FIELDS]);
    expect(saved).toMatchObject({ provider: 'openai', model: 'gpt-4o-mini', shortcut: 'Alt+K' });
    const keys = saved.apiKeys as Record<string, string | null>;
    expect(Object.keys(keys)).toEqual(['builtin', 'openai', 'openrouter', 'groq', 'gemini']);
    expect(keys.builtin).toBeNull();
    expect(JSON.stringify(saved)).not.toContain(OPENAI_KEY);
    expect(await cryptoModule.decryptApiKey(keys.openai)).toBe(OPENAI_KEY);
    expect(await cryptoModule.decryptApiKey(keys.groq)).toBe(GROQ_KEY);

    expect(lines.map((l) => l.args[0])).toEqual(['[Settings] Saving settings:', '[Settings] Saved successfully']);
    expect(lines[0].args[1]).toMatchObject({ apiKeys: '***', provider: 'openai' });
  });

  it('stores different texts for the same keys at every save', async () => {
    await freshPage({ apiKeys: { ...NO_KEYS, openai: OPENAI_KEY, gemini: 'AIza-gemini' } });
    const hook = await loadWithHook();
    await act(() => hook.result.current.save());
    const first = storedSettings().apiKeys as Record<string, string>;
    await act(() => hook.result.current.save());
    const second = storedSettings().apiKeys as Record<string, string>;
    expect(second.openai).not.toBe(first.openai);
    expect(second.gemini).not.toBe(first.gemini);
  });

  it('moves a legacy key into apiKeys and drops the legacy field', async () => {
    await freshPage({ apiKey: LEGACY_KEY, sourceLang: 'es' });
    const hook = await loadWithHook();
    await act(() => hook.result.current.save());
    const saved = storedSettings();
    expect(saved).not.toHaveProperty('apiKey');
    expect(saved.sourceLang).toBe('es');
    expect(await cryptoModule.decryptApiKey((saved.apiKeys as Record<string, string>).builtin)).toBe(LEGACY_KEY);
  });

  it('after a value that could not be applied, keeps every other stored field', async () => {
    const stored = {
      provider: 'mistral',
      model: 'gpt-4o',
      apiKeys: { ...NO_KEYS, groq: GROQ_KEY },
      shortcut: 'Alt+K',
      sourceLang: 'de',
      soundEnabled: false,
      uiLanguage: 'id',
    };
    await freshPage(stored);
    const hook = await loadWithHook();
    await act(() => hook.result.current.save());
    const saved = storedSettings();
    expect(saved).toMatchObject({
      provider: 'builtin',
      model: 'gpt-4o',
      shortcut: 'Alt+K',
      sourceLang: 'de',
      soundEnabled: false,
      uiLanguage: 'id',
    });
    expect(await cryptoModule.decryptApiKey((saved.apiKeys as Record<string, string>).groq)).toBe(GROQ_KEY);
  });

  it.each([
    ['the file cannot be written', 'shell.store.set'],
    ['the file cannot be saved', 'shell.store.save'],
  ])('fails, and leaves the file as it was, when %s', async (_why, cmd) => {
    await freshPage({ targetLang: 'de' });
    const hook = await loadWithHook();
    const before = shell.savedFile(FILE);
    shell.fail(cmd, 'disk is full');
    lines.length = 0;
    await expect(act(() => hook.result.current.save())).rejects.toBe('disk is full');
    expect(lines.map((l) => [l.level, ...l.args.slice(0, 1)])).toEqual([
      ['log', '[Settings] Saving settings:'],
      ['error', 'Failed to save settings:'],
    ]);
    expect(lines[1].args[1]).toBe('disk is full');
    expect(shell.savedFile(FILE)).toEqual(before);
  });

  it('fails without writing anything when a key cannot be encrypted', async () => {
    await freshPage();
    const hook = await loadWithHook();
    act(() => {
      state().setProvider('openai');
      state().setApiKey(OPENAI_KEY);
    });
    vi.spyOn(crypto.subtle, 'encrypt').mockRejectedValue(new Error('no engine'));
    lines.length = 0;
    await expect(act(() => hook.result.current.save())).rejects.toThrow('no engine');
    expect(problems()).toEqual(['error: [Crypto] Encryption failed:', 'error: Failed to save settings:']);
    expect(shell.callsOf('shell.store.set')).toEqual([]);
  });

  it('is a new function exactly when a setting changed, and writes what was last rendered', async () => {
    await freshPage();
    const hook = await loadWithHook();
    const first = hook.result.current.save;
    act(() => state().setTranslating(true));
    expect(hook.result.current.save).toBe(first);
    act(() => state().setTargetLang('zh'));
    const second = hook.result.current.save;
    expect(second).not.toBe(first);
    await act(() => second());
    expect(storedSettings().targetLang).toBe('zh');
  });
});

describe('openSettingsFile', () => {
  it('opens the file once and keeps the handle', async () => {
    await freshPage();
    const a = await settings.openSettingsFile();
    const b = await settings.openSettingsFile();
    expect(b).toBe(a);
    expect(shell.callsOf('shell.store.load')).toEqual([{ path: 'settings.json' }]);
  });

  it('keeps nothing from a failed open, so the next call tries again', async () => {
    await freshPage();
    shell.failOnce('shell.store.load', 'not yet');
    await expect(settings.openSettingsFile()).rejects.toBe('not yet');
    await expect(settings.openSettingsFile()).resolves.toBeDefined();
    expect(shell.callsOf('shell.store.load')).toHaveLength(2);
  });

  it('two loads that start together open the file twice and apply the same record', async () => {
    await freshPage({ targetLang: 'ru' });
    const a = renderHook(() => settings.useSettings());
    const b = renderHook(() => settings.useSettings());
    await waitFor(() => expect([a.result.current.loaded, b.result.current.loaded]).toEqual([true, true]));
    expect(shell.callsOf('shell.store.load')).toHaveLength(2);
    expect(state().targetLang).toBe('ru');
  });
});

describe('isValidShortcut', () => {
  it.each([
    ['CommandOrControl+Alt+T', true],
    ['Control+Shift+K', true],
    ['CommandOrControl+', true],
    ['Alt+F12', true],
    ['Alt + ', true],
    ['Shift+Space', true],
    ['', false],
    [null, false],
    [undefined, false],
    ['T', false],
    ['CommandOrControl', false],
    ['CommandOrControl+Alt', false],
    ['Alt+Shift', false],
    ['Alt+ ctrl ', false],
    ['Alt+META', false],
    ['Alt+Command', false],
    ['Alt+Super', false],
    ['Alt+Control', false],
  ])('%j → %s', (shortcut, valid) => {
    // The pure function needs no page; import it once from the module under test.
    return import('./settings').then((m) => expect(m.isValidShortcut(shortcut)).toBe(valid));
  });
});
