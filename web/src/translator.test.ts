import { renderHook } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { enhanceText, translateText } from './providers';
import { useAppStore } from './store';
import { FakeShell, type Args } from './testing/fake-shell';
import type { TranslationRequest, TranslationResult } from './translation-types';
import { useTranslator, type Translator } from './translator';

vi.mock('./providers', () => ({ translateText: vi.fn(), enhanceText: vi.fn() }));

const translateMock = vi.mocked(translateText);
const enhanceMock = vi.mocked(enhanceText);

const KEY = 'sk-test-0123456789-SECRET';
const MESSAGING_REASON =
  'Messaging app - selection lost after copy. Use Popup mode (Ctrl+Alt+P) to copy translation manually.';

interface Line {
  level: 'log' | 'warn' | 'error';
  text: string;
}

let shell: FakeShell;
let t0: number;
/** Every shell call with the fake time (ms since the test began) it arrived at. */
let timeline: { t: number; cmd: string; args: Args }[];
let lines: Line[];
/** What each paste (or terminal replace) put into the target. */
let pasted: string[];
/** What a copy in the target yields; a paste that takes effect changes it. */
let selection: string;
let afterPaste: string | undefined;

function target(app: string | null, text: string, textAfterPaste?: string): void {
  if (app === null) shell.fail('capture_foreground_hwnd', 'No app tracked');
  else shell.reply('capture_foreground_hwnd', app);
  selection = text;
  afterPaste = textAfterPaste;
}

function answerWith(fn: (req: TranslationRequest) => TranslationResult | Promise<TranslationResult>): void {
  const wrapped = async (req: TranslationRequest) => {
    // As the real request does: an aborted handle is refused at once.
    if (req.signal?.aborted) throw new Error('Translation cancelled');
    return fn(req);
  };
  translateMock.mockImplementation(wrapped);
  enhanceMock.mockImplementation(wrapped);
}

function settings(values: Partial<ReturnType<typeof useAppStore.getState>>): void {
  useAppStore.setState(values);
}

function job(): Translator {
  return renderHook(() => useTranslator()).result.current;
}

const flush = () => new Promise<void>((resolve) => setImmediate(resolve));

/** Lets fake time pass a millisecond at a time, so chained delays run as they would. */
async function advance(ms: number): Promise<void> {
  for (let i = 0; i < ms; i++) {
    vi.advanceTimersByTime(1);
    await flush();
  }
}

/** Runs fake time until the job has ended; time stands at the moment it ended. */
async function finish(p: Promise<void>): Promise<void> {
  let done = false;
  void p.then(() => {
    done = true;
  });
  await flush();
  for (let i = 0; !done && i < 20_000; i++) {
    vi.advanceTimersByTime(1);
    await flush();
  }
  expect(done).toBe(true);
  await p;
}

async function until(condition: () => boolean): Promise<void> {
  for (let i = 0; !condition() && i < 20_000; i++) await advance(1);
  expect(condition()).toBe(true);
}

const now = () => Date.now() - t0;

/** The calls the job made, compactly: "t name", with the sound type or written text. */
function trace(): string[] {
  return timeline
    .filter((c) => !c.cmd.startsWith('shell.notification.') && c.cmd !== 'shell.clipboard.change_count')
    .map((c) => {
      const detail =
        c.cmd === 'play_sound'
          ? `play_sound:${String(c.args.soundType)}`
          : c.cmd === 'shell.clipboard.read_text'
            ? 'read'
            : c.cmd === 'shell.clipboard.write_text'
              ? `write:${String(c.args.text)}`
              : c.cmd === 'shell.event.emit'
                ? `emit:${String(c.args.event)}`
                : c.cmd;
      return `${c.t} ${detail}`;
    });
}

const names = () => timeline.map((c) => c.cmd);
const sounds = () => shell.callsOf('play_sound').map((a) => a.soundType);
const logged = (level?: Line['level']) => lines.filter((l) => !level || l.level === level).map((l) => l.text);
const flag = () => useAppStore.getState().isTranslating;

beforeEach(() => {
  vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout', 'Date'] });
  useAppStore.setState(useAppStore.getInitialState(), true);
  shell = new FakeShell();
  shell.install();
  t0 = Date.now();
  timeline = [];
  lines = [];
  pasted = [];

  const dispatch = shell.dispatch.bind(shell);
  shell.dispatch = (w, cmd, args) => {
    timeline.push({ t: now(), cmd, args: JSON.parse(JSON.stringify(args ?? {})) as Args });
    return dispatch(w, cmd, args);
  };
  for (const level of ['log', 'warn', 'error'] as const) {
    vi.spyOn(console, level).mockImplementation((...args: unknown[]) => {
      lines.push({ level, text: args.map((a) => (typeof a === 'string' ? a : String(a))).join(' ') });
    });
  }

  // A copy of nothing (no selection, or an application that ignores the
  // keys) leaves the clipboard as it was.
  shell.on('simulate_copy', () => {
    if (selection !== '') shell.copyIn(selection);
  });
  const paste = () => {
    pasted.push(shell.clipboardText ?? '');
    if (afterPaste !== undefined) selection = afterPaste;
  };
  shell.on('simulate_paste', paste);
  shell.on('simulate_terminal_replace', paste);
  shell.reply('debug_terminal_info', 'App: Terminal\nTTY: /dev/ttys001');

  target('TextEdit', 'Hello world');
  answerWith(({ sourceLang }) =>
    sourceLang && sourceLang !== 'auto' ? { translatedText: 'Hallo Welt', detectedLang: sourceLang } : { translatedText: 'Hallo Welt' },
  );
});

afterEach(() => {
  shell.uninstall();
  vi.restoreAllMocks();
  translateMock.mockReset();
  enhanceMock.mockReset();
  vi.useRealTimers();
});

describe('replace mode', () => {
  it('copies, translates and pastes in order, with every log line and no key in any of them', async () => {
    settings({ provider: 'openai', model: 'gpt-4o', apiKeys: { ...useAppStore.getState().apiKeys, openai: KEY } });
    shell.clipboardText = 'x'.repeat(60);

    await finish(job().translate());

    expect(trace()).toEqual([
      '0 play_sound:start',
      '0 read',
      '0 capture_foreground_hwnd',
      '0 simulate_copy',
      '300 read',
      '300 show_loading',
      '300 write:Hallo Welt',
      '450 simulate_paste',
      '450 play_sound:success',
      '450 hide_loading',
    ]);
    expect(shell.callsOf('show_loading')).toEqual([{ x: null, y: null }]);
    expect(translateMock).toHaveBeenCalledTimes(1);
    const request = translateMock.mock.calls[0][0];
    expect(request).toMatchObject({
      text: 'Hello world',
      sourceLang: 'auto',
      targetLang: 'en',
      apiKey: KEY,
      provider: 'openai',
      model: 'gpt-4o',
    });
    expect(request.signal).toBeInstanceOf(AbortSignal);
    expect(pasted).toEqual(['Hallo Welt']);
    expect(shell.notifications).toEqual([]);
    expect(lines).toEqual(
      [
        '🚀 [Translate] ====== START ======',
        '[Translate] Platform: macOS | Mode: replace',
        '[Translate] Provider: openai | ServerOnly: undefined',
        `▶️ [Translate] Clipboard BEFORE: "${'x'.repeat(50)}"`,
        '▶️ [Translate] Step 0: Capture foreground HWND...',
        '✅ [Translate] Captured foreground: "TextEdit"',
        '▶️ [Translate] Step 1: Simulate copy (Ctrl+C)...',
        '✅ [Translate] Copy command sent OK',
        '[Translate] Waiting 300ms for clipboard...',
        '▶️ [Translate] Step 2: Read clipboard...',
        '[Translate] Clipboard AFTER: "Hello world"',
        '[Translate] Text length: 11 chars',
        '▶️ [Translate] Step 3: API call...',
        '✅ [Translate] API Result: "Hallo Welt"',
        '▶️ [Translate] Step 4: Write translated text to clipboard...',
        '✅ [Translate] Clipboard updated with translation',
        '▶️ [Translate] Step 5: Simulate paste (Ctrl+V)...',
        '✅ [Translate] Paste OK',
        '✅ [Translate] ====== REPLACE SUCCESS ======',
      ].map((text) => ({ level: 'log', text })),
    );
    expect(lines.some((l) => l.text.includes(KEY))).toBe(false);
    expect(useAppStore.getState().abortController).toBeNull();
  });

  it('holds the job flag for 2,000 ms after a success and refuses presses until then', async () => {
    const translator = job();
    await finish(translator.translate());
    expect(now()).toBe(450);
    expect(flag()).toBe(true);

    await advance(1999);
    await translator.translate();
    expect(logged('warn')).toEqual(['[Translate] Already translating, skipping...']);
    expect(translateMock).toHaveBeenCalledTimes(1);

    await advance(1);
    expect(flag()).toBe(false);
    await finish(translator.translate());
    expect(translateMock).toHaveBeenCalledTimes(2);
  });

  it.each([
    ['translate', 'Already translating, skipping...'],
    ['enhance', 'Already processing, skipping...'],
  ] as const)('a %s press while a job runs only logs a warning', async (kind, warning) => {
    const translator = job();
    const first = translator[kind]();
    await advance(100);
    const before = timeline.length;
    await translator[kind]();
    expect(timeline.length).toBe(before);
    expect(logged('warn')).toEqual([`[${kind === 'translate' ? 'Translate' : 'Enhance'}] ${warning}`]);
    await finish(first);
    expect(translateMock.mock.calls.length + enhanceMock.mock.calls.length).toBe(1);
  });

  it('a provider without a key only logs an error; the built-in provider needs none', async () => {
    settings({ provider: 'openai' });
    await job().translate();
    expect(timeline).toEqual([]);
    expect(logged('error')).toEqual(['❌ [Translate] ERROR: No API key!']);
    expect(logged('warn')).toEqual([]);
    expect(flag()).toBe(false);
    expect(useAppStore.getState().abortController).toBeNull();

    lines = [];
    settings({ provider: 'builtin' });
    await finish(job().enhance());
    expect(logged()).toContain('[Enhance] Provider: builtin | ServerOnly: true');
    expect(enhanceMock).toHaveBeenCalledTimes(1);
  });

  it('a failed clipboard write is only logged; the paste puts in what the clipboard holds', async () => {
    shell.fail('shell.clipboard.write_text', 'clipboard busy');
    await finish(job().translate());
    expect(logged('error')).toEqual(['Failed to write clipboard: clipboard busy']);
    expect(pasted).toEqual(['Hello world']);
    expect(sounds()).toEqual(['start', 'success']);
  });
});

describe('popup and terminal modes', () => {
  it('popup mode shows the popup, sends the result twice and clears the flag at once', async () => {
    // A PDF reader in front does not matter in popup mode.
    target('Adobe Acrobat Reader', 'Guten Morgen');
    settings({ sourceLang: 'de', targetLang: 'en' });

    await finish(job().translatePopup());

    expect(trace()).toEqual([
      '0 play_sound:start',
      '0 read',
      '0 capture_foreground_hwnd',
      '0 simulate_copy',
      '300 read',
      '300 show_loading',
      '300 write:Hallo Welt',
      '300 show_popup',
      '600 emit:translation-result',
      '800 emit:translation-result',
      '800 play_sound:success',
      '800 hide_loading',
    ]);
    const payload = { original: 'Guten Morgen', translated: 'Hallo Welt', sourceLang: 'de', targetLang: 'en' };
    expect(shell.callsOf('shell.event.emit')).toEqual([
      { event: 'translation-result', payload },
      { event: 'translation-result', payload },
    ]);
    expect(flag()).toBe(false);
    expect(logged()).toContain('[Translate] Platform: macOS | Mode: popup');
    expect(logged()).toContain('✅ [Translate] ====== POPUP SUCCESS ======');
    expect(shell.notifications).toEqual([]);
    expect(shell.clipboardText).toBe('Hallo Welt');
  });

  it('enhance in popup mode holds the flag for 2,000 ms and sends "auto" as the source', async () => {
    settings({ sourceLang: 'de' });
    enhanceMock.mockResolvedValue({ translatedText: 'Hello, world.' });
    await finish(job().enhancePopup());
    expect(shell.callsOf('shell.event.emit')[0]).toEqual({
      event: 'translation-result',
      payload: { original: 'Hello world', translated: 'Hello, world.', sourceLang: 'auto', targetLang: 'en' },
    });
    expect(enhanceMock.mock.calls[0][0]).not.toHaveProperty('sourceLang');
    expect(logged()).toContain('[Enhance] Target language: en');
    expect(logged()).not.toContain('▶️ [Enhance] Step 5: Showing popup window...');
    expect(logged()).toContain('✅ [Enhance] Popup shown');
    expect(flag()).toBe(true);
    await advance(2000);
    expect(flag()).toBe(false);
  });

  it('enhance in popup mode goes on when the popup cannot be shown', async () => {
    shell.fail('show_popup', 'window gone');
    await finish(job().enhancePopup());
    expect(logged('error')).toEqual(['❌ [Enhance] Could not show popup: window gone']);
    expect(logged()).toContain('✅ [Enhance] Popup shown');
    expect(shell.callsOf('shell.event.emit')).toEqual([]);
    expect(sounds()).toEqual(['start', 'success']);
    expect(shell.notifications).toEqual([]);
    expect(flag()).toBe(true);
    await advance(2000);
    expect(flag()).toBe(false);
  });

  it.each([
    {
      kind: 'translate' as const,
      trace: [
        '0 play_sound:start',
        '0 read',
        '0 capture_foreground_hwnd',
        '0 debug_terminal_info',
        '0 simulate_copy',
        '300 read',
        '300 show_loading',
        '300 write:Hallo Welt',
        '300 hide_loading',
        '450 simulate_terminal_replace',
        '450 play_sound:success',
        '450 hide_loading',
      ],
      present: [
        '[Translate] Terminal mode ENABLED (forced: true, detected: false)',
        '[Translate] DEBUG TERMINAL:\nApp: Terminal\nTTY: /dev/ttys001',
        '▶️ [Translate] Step 5: Terminal mode - Escape + Ctrl+V...',
        '[Translate] Hiding loading before terminal replace...',
        '✅ [Translate] Terminal replace OK',
        '✅ [Translate] ====== REPLACE SUCCESS ======',
      ],
      absent: [],
    },
    {
      kind: 'enhance' as const,
      trace: [
        '0 play_sound:start',
        '0 read',
        '0 capture_foreground_hwnd',
        '0 simulate_copy',
        '300 read',
        '300 show_loading',
        '300 write:Hallo Welt',
        '300 hide_loading',
        '450 simulate_terminal_replace',
        '450 play_sound:success',
        '450 hide_loading',
      ],
      present: [
        '[Enhance] Terminal mode ENABLED (forced: true, detected: false)',
        '▶️ [Enhance] Step 5: Terminal mode - Ctrl+A then paste...',
        '✅ [Enhance] Terminal replace OK',
        '✅ [Enhance] ====== REPLACE SUCCESS ======',
      ],
      absent: ['[Enhance] Hiding loading before terminal replace...'],
    },
  ])('$kind in terminal mode hides the loading window, then replaces 150 ms later', async (c) => {
    target('Terminal', 'ls -la');
    await finish(c.kind === 'translate' ? job().translateTerminal() : job().enhanceTerminal());
    expect(trace()).toEqual(c.trace);
    expect(pasted).toEqual(['Hallo Welt']);
    for (const line of c.present) expect(logged()).toContain(line);
    for (const line of c.absent) expect(logged()).not.toContain(line);
    expect(logged()).toContain(`[${c.kind === 'translate' ? 'Translate' : 'Enhance'}] Platform: macOS | Mode: replace`);
    expect(flag()).toBe(true);
    await advance(2000);
    expect(flag()).toBe(false);
  });

  it('a failed terminal debug query is only a warning', async () => {
    shell.fail('debug_terminal_info', 'osascript failed');
    await finish(job().translateTerminal());
    expect(logged('warn')).toEqual(['[Translate] Debug info failed: osascript failed']);
    expect(pasted).toEqual(['Hallo Welt']);
  });
});

describe('targets that cannot take a paste', () => {
  it.each([
    {
      kind: 'translate' as const,
      warnings: [
        '⚠️ [Translate] Non-replaceable app detected: Slack',
        `⚠️ [Translate] Reason: ${MESSAGING_REASON}`,
      ],
      switching: ['[Translate] Switching to Popup mode...'],
    },
    {
      kind: 'enhance' as const,
      warnings: ['⚠️ [Enhance] Non-replaceable app detected: Slack'],
      switching: [],
    },
  ])('$kind in terminal mode restarts in popup mode for a messaging app', async (c) => {
    target('Slack', 'Hello world');
    const tag = c.kind === 'translate' ? '[Translate]' : '[Enhance]';
    const translator = job();
    const done = c.kind === 'translate' ? translator.translateTerminal() : translator.enhanceTerminal();
    // The new run keeps the settings the first run took.
    settings({ targetLang: 'fr' });
    await finish(done);

    expect(shell.notifications[0]).toEqual({ title: 'Tolkiva: Replace Mode Not Supported', body: MESSAGING_REASON });
    expect(shell.notifications).toHaveLength(1);
    expect(logged('warn')).toEqual(c.warnings);
    expect(logged().filter((l) => l.includes('Switching'))).toEqual(c.switching);
    expect(logged().filter((l) => l.includes('Platform'))).toEqual([
      `${tag} Platform: macOS | Mode: replace`,
      `${tag} Platform: macOS | Mode: popup`,
    ]);
    expect(names()).not.toContain('simulate_terminal_replace');
    expect(names()).not.toContain('simulate_paste');
    expect(names()).not.toContain('debug_terminal_info');
    expect(names().filter((n) => n === 'capture_foreground_hwnd')).toHaveLength(2);
    expect(sounds()).toEqual(['start', 'start', 'success']);
    // The first run ended before the new one copied anything.
    expect(names().indexOf('hide_loading')).toBeLessThan(names().indexOf('simulate_copy'));
    expect(shell.callsOf('shell.event.emit')).toHaveLength(2);
    const mock = c.kind === 'translate' ? translateMock : enhanceMock;
    expect(mock.mock.calls.map((call) => call[0].targetLang)).toEqual(['en']);
    expect(useAppStore.getState().abortController).toBeNull();
    if (c.kind === 'translate') {
      expect(flag()).toBe(false);
    } else {
      expect(flag()).toBe(true);
      await advance(2000);
      expect(flag()).toBe(false);
    }
  });

  it('a browser showing an article restarts replace mode in popup mode', async () => {
    target('Google Chrome', 'Hello world');
    await finish(job().translate());
    expect(shell.notifications).toEqual([
      {
        title: 'Tolkiva: Replace Mode Not Supported',
        body: 'Browser viewing article - text cannot be replaced. Use Popup mode (Ctrl+Alt+P) instead.',
      },
    ]);
    expect(names()).toContain('show_popup');
    expect(pasted).toEqual([]);
  });

  it.each([
    ['the result', 'Hallo Welt'],
    ['nothing', ''],
  ])('a browser editor whose second copy yields %s ends as a normal paste', async (_, second) => {
    target('Google Chrome - Gmail', 'Hello world', second);
    await finish(job().translate());
    expect(trace().slice(-5)).toEqual([
      '450 simulate_paste',
      '850 simulate_copy',
      '1150 read',
      '1150 play_sound:success',
      '1150 hide_loading',
    ]);
    expect(logged()).toContain(
      '[Translate] Browser editable detected: Google Chrome - Gmail - will try replace with fallback',
    );
    expect(logged()).toContain('✅ [Translate] ====== REPLACE SUCCESS ======');
    expect(names()).not.toContain('show_popup');
    expect(flag()).toBe(true);
  });

  it('a browser editor that ignored the paste gets the result in the popup', async () => {
    target('Google Chrome - Gmail', 'Hello world', 'Hello world');
    await finish(job().translate());
    expect(trace()).toEqual([
      '0 play_sound:start',
      '0 read',
      '0 capture_foreground_hwnd',
      '0 simulate_copy',
      '300 read',
      '300 show_loading',
      '300 write:Hallo Welt',
      '450 simulate_paste',
      '850 simulate_copy',
      '1150 read',
      '1150 write:Hallo Welt',
      '1150 show_popup',
      '1450 emit:translation-result',
      '1650 emit:translation-result',
      '1650 hide_loading',
    ]);
    expect(shell.callsOf('shell.event.emit')[1]).toEqual({
      event: 'translation-result',
      payload: { original: 'Hello world', translated: 'Hallo Welt', sourceLang: 'auto', targetLang: 'en' },
    });
    expect(logged()).toContain('✅ [Translate] Fallback to popup');
    expect(logged()).not.toContain('✅ [Translate] ====== REPLACE SUCCESS ======');
    expect(sounds()).toEqual(['start']);
    expect(flag()).toBe(false);
    expect(shell.clipboardText).toBe('Hallo Welt');
  });
});

describe('text checks and unchanged results', () => {
  const PLAIN = 'Please select some text before pressing the shortcut.';
  const hint = (keys: string) =>
    `Text selection not detected. This app may not support copy. Try using Popup mode (${keys}).`;
  const long = '😀'.repeat(2500) + 'a';

  it.each([
    { name: 'white space only', kind: 'translate', popup: false, app: 'TextEdit', text: ' \n\t ', notice: ['No Text Detected', PLAIN], message: 'No text selected' },
    { name: 'no target name', kind: 'translate', popup: false, app: null, text: '', notice: ['No Text Detected', PLAIN], message: 'No text selected' },
    { name: 'a PDF reader in popup mode', kind: 'translate', popup: true, app: 'Adobe Acrobat', text: '', notice: ['No Text Detected', hint('Ctrl+Alt+P')], message: 'No text selected' },
    { name: 'enhance, a PDF reader in popup mode', kind: 'enhance', popup: true, app: 'Adobe Acrobat', text: '', notice: ['No Text Detected', hint('Ctrl+Alt+Shift+E')], message: 'No text selected' },
    { name: '5,001 UTF-16 units', kind: 'translate', popup: false, app: 'TextEdit', text: long, notice: ['Text Too Long', 'Maximum 5000 characters. Your text has 5001 characters.'], message: 'Text too long (5001/5000 chars)' },
  ] as const)('$name: refused before the request', async (c) => {
    target(c.app, c.text);
    await finish(job()[c.kind](c.popup));
    const failed = c.kind === 'translate' ? 'Translation Failed' : 'Enhance Failed';
    expect(shell.notifications).toEqual([
      { title: `Tolkiva: ${c.notice[0]}`, body: c.notice[1] },
      { title: `Tolkiva: ${failed}`, body: c.message },
    ]);
    expect(translateMock).not.toHaveBeenCalled();
    expect(enhanceMock).not.toHaveBeenCalled();
    expect(names()).toContain('show_loading');
    expect(names().at(-1)).toBe('hide_loading');
    expect(sounds()).toEqual(['start', 'error']);
    expect(flag()).toBe(false);
  });

  it('logs why a text was refused', async () => {
    target('TextEdit', long);
    await finish(job().translate());
    expect(logged('error')).toEqual([
      '❌ [Translate] ERROR: Text too long! 5001 > 5000',
      '❌ [Translate] ====== FAILED ======',
      '❌ [Translate] Error: Text too long (5001/5000 chars)',
    ]);
    lines = [];
    shell.clipboardText = null;
    target(null, '');
    await finish(job().translatePopup());
    expect(logged('warn')).toEqual(['[Translate] Could not capture foreground: No app tracked']);
    expect(logged('error')[0]).toBe('❌ [Translate] ERROR: Clipboard is empty! Nothing was copied.');
    expect(logged()).toContain('[Translate] Clipboard AFTER: "(empty)"');
  });

  it('a text of exactly 5,000 UTF-16 units is sent untrimmed', async () => {
    const text = '😀'.repeat(2499) + ' \n';
    target('TextEdit', text);
    await finish(job().translate());
    expect(logged()).toContain('[Translate] Text length: 5000 chars');
    expect(translateMock.mock.calls[0][0].text).toBe(text);
    expect(pasted).toEqual(['Hallo Welt']);
  });

  it.each([
    {
      name: 'source and target both "en"',
      kind: 'translate',
      sourceLang: 'en',
      result: 'Hello world!',
      warning: '⚠️ [Translate] Same language detected: en → en',
      notice: { title: 'Tolkiva: Already in Target Language', body: 'Text is already in EN. No translation needed, or change target language in Settings.' },
    },
    {
      name: 'automatic source and the text given back unchanged',
      kind: 'translate',
      sourceLang: 'auto',
      result: 'Hello world',
      warning: '⚠️ [Translate] Same language detected: auto → en',
      notice: { title: 'Tolkiva: Already in Target Language', body: 'Text is already in EN. No translation needed, or change target language in Settings.' },
    },
    {
      name: 'automatic source and a different result',
      kind: 'translate',
      sourceLang: 'auto',
      result: 'Hello world.',
      warning: undefined,
      notice: undefined,
    },
    {
      name: 'enhance giving back the text with other outer white space',
      kind: 'enhance',
      sourceLang: 'auto',
      result: '  Hello world\n',
      warning: '⚠️ [Enhance] Text unchanged after enhancement',
      notice: { title: 'Tolkiva: No Changes', body: 'Text is already well-written. No enhancement needed.' },
    },
    {
      name: 'enhance with a real change',
      kind: 'enhance',
      sourceLang: 'auto',
      result: 'Hello, world.',
      warning: undefined,
      notice: undefined,
    },
  ] as const)('$name: the result is still pasted', async (c) => {
    settings({ sourceLang: c.sourceLang });
    answerWith(() => ({ translatedText: c.result }));
    await finish(job()[c.kind]());
    expect(logged('warn')).toEqual(c.warning ? [c.warning] : []);
    expect(shell.notifications).toEqual(c.notice ? [c.notice] : []);
    expect(pasted).toEqual([c.result]);
    expect(sounds()).toEqual(['start', 'success']);
  });

  // A detected language stands in for the chosen "auto", for the check and
  // for the popup alike.
  it.each([
    {
      name: 'a detected language equal to the target is reported',
      detectedLang: 'en',
      result: 'Hello there',
      warning: '⚠️ [Translate] Same language detected: en → en',
      notices: [
        {
          title: 'Tolkiva: Already in Target Language',
          body: 'Text is already in EN. No translation needed, or change target language in Settings.',
        },
      ],
    },
    {
      name: 'an unchanged text in another detected language is not',
      detectedLang: 'de',
      result: 'Hello world',
      warning: undefined,
      notices: [],
    },
  ])('automatic source: $name, and the popup names the detected language', async (c) => {
    settings({ sourceLang: 'auto', targetLang: 'en' });
    answerWith(() => ({ translatedText: c.result, detectedLang: c.detectedLang }));
    await finish(job().translatePopup());
    expect(logged('warn')).toEqual(c.warning ? [c.warning] : []);
    expect(shell.notifications).toEqual(c.notices);
    expect(shell.callsOf('shell.event.emit').map((e) => e.payload)).toEqual(
      Array(2).fill({ original: 'Hello world', translated: c.result, sourceLang: c.detectedLang, targetLang: 'en' }),
    );
  });
});

describe('a copy that brings nothing', () => {
  const PLAIN = 'Please select some text before pressing the shortcut.';
  const hint = (keys: string) =>
    `Text selection not detected. This app may not support copy. Try using Popup mode (${keys}).`;
  const OLDER = 'Alter Text';

  it.each([
    { kind: 'translate', mode: 'replace', app: 'TextEdit', body: PLAIN },
    { kind: 'translate', mode: 'terminal', app: 'Terminal', body: PLAIN },
    { kind: 'translate', mode: 'popup', app: 'TextEdit', body: PLAIN },
    { kind: 'translate', mode: 'popup', app: 'Adobe Acrobat', body: hint('Ctrl+Alt+P') },
    { kind: 'enhance', mode: 'replace', app: 'TextEdit', body: PLAIN },
    { kind: 'enhance', mode: 'terminal', app: 'Terminal', body: PLAIN },
    { kind: 'enhance', mode: 'popup', app: 'TextEdit', body: PLAIN },
    { kind: 'enhance', mode: 'popup', app: 'Adobe Acrobat', body: hint('Ctrl+Alt+Shift+E') },
  ] as const)('$kind in $mode mode ($app) with an older text on the clipboard: refused, and the text stays', async (c) => {
    // Copied earlier, in some other application.
    shell.copyIn(OLDER);
    target(c.app, '');
    const before = timeline.length;

    await finish(job()[c.kind](c.mode === 'popup', c.mode === 'terminal'));

    const failed = c.kind === 'translate' ? 'Translation Failed' : 'Enhance Failed';
    expect(shell.notifications).toEqual([
      { title: 'Tolkiva: No Text Detected', body: c.body },
      { title: `Tolkiva: ${failed}`, body: 'No text selected' },
    ]);
    expect(translateMock).not.toHaveBeenCalled();
    expect(enhanceMock).not.toHaveBeenCalled();
    const called = timeline.slice(before).map((call) => call.cmd);
    for (const never of ['simulate_paste', 'simulate_terminal_replace', 'show_popup', 'shell.clipboard.write_text', 'shell.event.emit']) {
      expect(called).not.toContain(never);
    }
    expect(shell.clipboardText).toBe(OLDER);
    const tag = c.kind === 'translate' ? '[Translate]' : '[Enhance]';
    expect(logged('log')).toContain(`${tag} Clipboard AFTER: "${OLDER}"`);
    expect(logged('warn')).toContain(`⚠️ ${tag} Copy brought nothing new: the clipboard still holds what it held before`);
    expect(logged('error')).toContain(`❌ ${tag} ERROR: Clipboard is empty! Nothing was copied.`);
    expect(sounds()).toEqual(['start', 'error']);
    expect(flag()).toBe(false);
  });

  it.each(['translate', 'enhance'] as const)('%s: the very text already on the clipboard, copied again, is still used', async (kind) => {
    shell.copyIn('Hello world');
    target('TextEdit', 'Hello world');
    await finish(job()[kind]());
    expect(kind === 'translate' ? translateMock : enhanceMock).toHaveBeenCalledTimes(1);
    expect(pasted).toEqual(['Hallo Welt']);
    expect(shell.notifications).toEqual([]);
  });

  it('a shell that cannot count the changes leaves the clipboard text as the copied text', async () => {
    shell.fail('shell.clipboard.change_count', 'the connection to the X display was lost');
    shell.copyIn('Hello world');
    target('TextEdit', '');
    await finish(job().translate());
    expect(translateMock.mock.calls.map(([request]) => request.text)).toEqual(['Hello world']);
    expect(logged('warn')).toEqual([
      'Could not read the clipboard change count: the connection to the X display was lost',
      'Could not read the clipboard change count: the connection to the X display was lost',
    ]);
  });
});

describe('failures', () => {
  const LONG = 'Rate limit reached for gpt-4o in organization org-abc on tokens per min (TPM): Limit 30000, Used 29876, Requested 512.';

  it.each([
    {
      name: 'copy refused',
      set: () => shell.fail('simulate_copy', 'Accessibility permission required'),
      line: '❌ [Translate] Copy FAILED: Accessibility permission required',
      message: 'Copy failed: Accessibility permission required',
    },
    {
      name: 'copy failing with its own prefix',
      set: () => shell.fail('simulate_copy', 'Copy failed: osascript exited with 1'),
      line: '❌ [Translate] Copy FAILED: Copy failed: osascript exited with 1',
      message: 'Copy failed: Copy failed: osascript exited with 1',
    },
    {
      name: 'paste refused',
      set: () => shell.fail('simulate_paste', 'Paste failed: no target'),
      line: '❌ [Translate] Paste FAILED: Paste failed: no target',
      message: 'Paste failed: Paste failed: no target',
    },
    {
      name: 'second copy of the browser check refused',
      set: () => {
        target('Safari - Compose', 'Hello world');
        shell.once('simulate_copy', () => {
          shell.copyIn('Hello world');
        });
        shell.once('simulate_copy', () => {
          throw 'Copy failed: window closed';
        });
      },
      line: '❌ [Translate] Paste FAILED: Copy failed: window closed',
      message: 'Paste failed: Copy failed: window closed',
    },
    {
      name: 'terminal replace refused',
      terminal: true,
      set: () => shell.fail('simulate_terminal_replace', 'Terminal replace failed: System Events refused'),
      line: '❌ [Translate] Terminal replace FAILED: Terminal replace failed: System Events refused',
      message: 'Terminal replace failed: Terminal replace failed: System Events refused',
    },
    {
      name: 'request failing with a long message',
      set: () => translateMock.mockRejectedValue(new Error(LONG)),
      line: undefined,
      message: LONG,
    },
    {
      name: 'popup refused in popup mode',
      popup: true,
      set: () => shell.fail('show_popup', 'Failed to create popup window'),
      line: undefined,
      message: 'Failed to create popup window',
    },
    {
      name: 'result event refused in popup mode',
      popup: true,
      set: () => shell.fail('shell.event.emit', 'event channel closed'),
      line: undefined,
      message: 'event channel closed',
    },
  ])('$name fails the run with a notification and the error sound', async (c) => {
    c.set();
    const translator = job();
    await finish(translator.translate(c.popup ?? false, c.terminal ?? false));
    expect(logged('error')).toEqual([
      ...(c.line ? [c.line] : []),
      '❌ [Translate] ====== FAILED ======',
      `❌ [Translate] Error: ${c.message}`,
    ]);
    expect(shell.notifications).toEqual([{ title: 'Tolkiva: Translation Failed', body: c.message.slice(0, 100) }]);
    expect(sounds()).toEqual(['start', 'error']);
    expect(names().at(-1)).toBe('hide_loading');
    expect(flag()).toBe(false);
    expect(useAppStore.getState().abortController).toBeNull();
  });

  it('an enhance failure is "Enhance Failed", a result without text is a failure', async () => {
    enhanceMock.mockResolvedValue({} as TranslationResult);
    await finish(job().enhance());
    expect(shell.notifications).toEqual([{ title: 'Tolkiva: Enhance Failed', body: 'No enhanced text received' }]);
    expect(logged('error')).toContain('❌ [Enhance] ====== FAILED ======');
    expect(pasted).toEqual([]);
    expect(shell.clipboardText).toBe('Hello world');
  });

  it('failing sounds and loading window are only warnings', async () => {
    shell.fail('play_sound', 'afplay missing').fail('show_loading', 'no screen').fail('hide_loading', 'gone');
    await finish(job().translate());
    expect(logged('warn')).toEqual([
      '[Translate] Could not play sound: afplay missing',
      '[Translate] Could not show loading: no screen',
      '[Translate] Could not play sound: afplay missing',
      '[Translate] Could not hide loading: gone',
    ]);
    expect(pasted).toEqual(['Hallo Welt']);
    expect(shell.notifications).toEqual([]);
  });

  it.each([
    { name: 'a replace', run: (j: Translator) => j.translate(), last: '✅ [Translate] ====== REPLACE SUCCESS ======' },
    { name: 'a terminal', run: (j: Translator) => j.translateTerminal(), last: '✅ [Translate] ====== REPLACE SUCCESS ======' },
    { name: 'a popup', run: (j: Translator) => j.translatePopup(), last: '✅ [Translate] ====== POPUP SUCCESS ======' },
    { name: 'an enhance popup', run: (j: Translator) => j.enhancePopup(), last: '✅ [Enhance] Popup shown' },
    {
      name: 'a failing',
      run: (j: Translator) => {
        translateMock.mockRejectedValue(new Error('quota exceeded'));
        return j.translate();
      },
      last: '❌ [Translate] Error: quota exceeded',
    },
  ])('with sounds and the loading window off, $name run calls none of their commands', async (c) => {
    settings({ soundEnabled: false, loadingEnabled: false });
    await finish(c.run(job()));
    // The run went past the points where the loading window and the sounds would come in.
    expect(logged(c.last.startsWith('❌') ? 'error' : 'log')).toContain(c.last);
    expect(names().filter((n) => ['play_sound', 'show_loading', 'hide_loading'].includes(n))).toEqual([]);
    expect(logged()).not.toContain('[Translate] Hiding loading before terminal replace...');
  });
});

describe('cancellation', () => {
  function hangUntilAborted(rejection: () => Error): void {
    answerWith(
      ({ signal }) =>
        new Promise<TranslationResult>((_, reject) => {
          signal?.addEventListener('abort', () => reject(rejection()));
        }),
    );
  }

  it.each([
    ['the request reports the cancel', () => new Error('Translation cancelled')],
    ['the request fails otherwise after the abort', () => new Error('Request was aborted.')],
  ])('while the request runs (%s): nothing shown, nothing pasted', async (_, rejection) => {
    hangUntilAborted(rejection);
    const done = job().translate();
    await until(() => translateMock.mock.calls.length === 1);
    useAppStore.getState().cancelTranslation();
    expect(flag()).toBe(false);
    await finish(done);

    expect(logged()).toContain('⚠️ [Translate] ====== CANCELLED BY USER ======');
    expect(logged('error')).toEqual([]);
    expect(shell.notifications).toEqual([]);
    expect(sounds()).toEqual(['start']);
    expect(names().at(-1)).toBe('hide_loading');
    expect(pasted).toEqual([]);
    expect(shell.clipboardText).toBe('Hello world');
    expect(flag()).toBe(false);
  });

  it('before the request: its checks still notify, then it ends as cancelled', async () => {
    target('TextEdit', '😀'.repeat(2500) + 'a');
    const done = job().enhance();
    await advance(100);
    useAppStore.getState().cancelTranslation();
    await finish(done);
    expect(shell.notifications).toEqual([
      { title: 'Tolkiva: Text Too Long', body: 'Maximum 5000 characters. Your text has 5001 characters.' },
    ]);
    expect(logged()).toContain('⚠️ [Enhance] ====== CANCELLED BY USER ======');
    expect(sounds()).toEqual(['start']);
  });

  it('after the request: the paste and the success sound still happen', async () => {
    const done = job().translate();
    await until(() => names().includes('shell.clipboard.write_text'));
    useAppStore.getState().cancelTranslation();
    await finish(done);
    expect(pasted).toEqual(['Hallo Welt']);
    expect(sounds()).toEqual(['start', 'success']);
    expect(logged()).not.toContain('⚠️ [Translate] ====== CANCELLED BY USER ======');
  });

  it('a cancelled run finishing late does not release the flag of a job started after the cancel', async () => {
    const translator = job();
    const first = translator.translate();
    await advance(100);
    useAppStore.getState().cancelTranslation();
    hangUntilAborted(() => new Error('Translation cancelled'));
    const second = translator.translate();
    expect(flag()).toBe(true);

    // The first run reaches its request at 300 ms and ends as cancelled.
    await finish(first);
    expect(logged().filter((l) => l.includes('CANCELLED'))).toHaveLength(1);
    expect(flag()).toBe(true);
    expect(useAppStore.getState().abortController).not.toBeNull();

    useAppStore.getState().cancelTranslation();
    await finish(second);
    expect(flag()).toBe(false);
  });
});
