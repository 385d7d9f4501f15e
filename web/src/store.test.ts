import { beforeEach, describe, expect, it } from 'vitest';
import { useAppStore, type AppState } from './store';

const initial = useAppStore.getInitialState();
const state = (): AppState => useAppStore.getState();

beforeEach(() => {
  useAppStore.setState(initial, true);
});

describe('useAppStore', () => {
  it('starts with the default settings and an idle job', () => {
    expect(state()).toMatchObject({
      appEnabled: true,
      uiLanguage: 'en',
      provider: 'builtin',
      model: 'llama-3.3-70b-versatile',
      shortcut: 'CommandOrControl+Alt+T',
      popupShortcut: 'CommandOrControl+Alt+P',
      terminalShortcut: 'CommandOrControl+Alt+Shift+T',
      sourceLang: 'auto',
      targetLang: 'en',
      autoStart: false,
      enhanceEnabled: false,
      enhanceShortcut: 'CommandOrControl+Alt+E',
      soundEnabled: true,
      loadingEnabled: true,
      isTranslating: false,
      abortController: null,
    });
    expect(Object.entries(state().apiKeys)).toEqual([
      ['builtin', null],
      ['openai', null],
      ['openrouter', null],
      ['groq', null],
      ['gemini', null],
    ]);
  });

  it('each plain setter sets its own field and nothing else', () => {
    const cases: [keyof AppState, keyof AppState, unknown][] = [
      ['setAppEnabled', 'appEnabled', false],
      ['setUiLanguage', 'uiLanguage', 'id'],
      ['setModel', 'model', 'gpt-4'],
      ['setShortcut', 'shortcut', 'Alt+1'],
      ['setPopupShortcut', 'popupShortcut', 'Alt+2'],
      ['setTerminalShortcut', 'terminalShortcut', 'Alt+3'],
      ['setSourceLang', 'sourceLang', 'de'],
      ['setTargetLang', 'targetLang', 'fr'],
      ['setAutoStart', 'autoStart', true],
      ['setEnhanceEnabled', 'enhanceEnabled', true],
      ['setEnhanceShortcut', 'enhanceShortcut', 'Alt'],
      ['setSoundEnabled', 'soundEnabled', false],
      ['setLoadingEnabled', 'loadingEnabled', false],
      ['setTranslating', 'isTranslating', true],
    ];
    for (const [action, field, value] of cases) {
      useAppStore.setState(initial, true);
      (state()[action] as (v: unknown) => void)(value);
      expect({ ...state() }, action).toEqual({ ...initial, [field]: value });
    }
  });

  it('setApiKey fills only the chosen provider and gives a new apiKeys object', () => {
    state().setProvider('groq');
    const before = state().apiKeys;
    state().setApiKey('gsk_abc');
    expect(state().apiKeys).not.toBe(before);
    expect(state().apiKeys).toEqual({ builtin: null, openai: null, openrouter: null, groq: 'gsk_abc', gemini: null });
    state().setProvider('openai');
    state().setApiKey('');
    expect(state().apiKeys).toMatchObject({ openai: '', groq: 'gsk_abc' });
  });

  it('setProvider puts in the default model, also for the provider already chosen', () => {
    state().setModel('llama-3.1-8b-instant');
    state().setProvider('openai');
    expect([state().provider, state().model]).toEqual(['openai', 'gpt-4o-mini']);
    state().setModel('gpt-4o');
    state().setProvider('openai');
    expect(state().model).toBe('gpt-4o-mini');
    state().setProvider('openrouter');
    expect(state().model).toBe('meta-llama/llama-3.3-70b-instruct:free');
  });

  it('setProvider refuses a key outside the table and changes nothing', () => {
    state().setProvider('gemini');
    state().setModel('gemini-2.5-pro');
    let notified = 0;
    const unsubscribe = useAppStore.subscribe(() => notified++);
    for (const bad of ['mistral', '', 'toString', '__proto__']) {
      expect(() => state().setProvider(bad as never), bad).toThrow();
    }
    unsubscribe();
    expect(notified).toBe(0);
    expect([state().provider, state().model]).toEqual(['gemini', 'gemini-2.5-pro']);
  });

  it('swapLanguages swaps unless the source is automatic', () => {
    state().swapLanguages();
    expect([state().sourceLang, state().targetLang]).toEqual(['auto', 'en']);
    state().setSourceLang('de');
    state().swapLanguages();
    expect([state().sourceLang, state().targetLang]).toEqual(['en', 'de']);
  });

  describe('job state', () => {
    it('cancelTranslation aborts the held handle and returns to idle in one update', () => {
      const controller = new AbortController();
      state().setAbortController(controller);
      state().setTranslating(true);
      const seen: [boolean, AbortController | null][] = [];
      const unsubscribe = useAppStore.subscribe((s) => seen.push([s.isTranslating, s.abortController]));
      state().cancelTranslation();
      unsubscribe();
      expect(controller.signal.aborted).toBe(true);
      expect(seen).toEqual([[false, null]]);
    });

    it('cancelTranslation without a handle keeps the job flag (closing pause)', () => {
      state().setTranslating(true);
      state().cancelTranslation();
      expect(state().isTranslating).toBe(true);
    });

    it('reset clears the flag and leaves the handle in place', () => {
      const controller = new AbortController();
      state().setAbortController(controller);
      state().setTranslating(true);
      state().reset();
      expect(state().isTranslating).toBe(false);
      expect(state().abortController).toBe(controller);
      expect(controller.signal.aborted).toBe(false);
    });

    it('reset after cancelTranslation changes nothing further', () => {
      state().setAbortController(new AbortController());
      state().setTranslating(true);
      state().cancelTranslation();
      const after = state();
      state().reset();
      expect(state()).toEqual(after);
    });
  });
});
