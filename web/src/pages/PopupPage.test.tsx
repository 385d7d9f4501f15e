import { StrictMode } from 'react';
import { fireEvent, render, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi, type MockInstance } from 'vitest';
import { FakeShell } from '../testing/fake-shell';
import { advanceIn, settleIn } from '../testing/act';
import type { TranslationPayload } from '../translator';
import { PopupPage } from './PopupPage';

const EVENT = 'translation-result';

const PAYLOAD: TranslationPayload = {
  original: 'Selamat pagi',
  translated: 'Good morning',
  sourceLang: 'id',
  targetLang: 'en',
};

let shell: FakeShell;
let logSpy: MockInstance<typeof console.log>;
let errorSpy: MockInstance<typeof console.error>;

beforeEach(() => {
  vi.useFakeTimers();
  shell = new FakeShell();
  shell.install('popup');
  logSpy = vi.spyOn(console, 'log').mockImplementation(() => undefined);
  errorSpy = vi.spyOn(console, 'error').mockImplementation(() => undefined);
});

afterEach(() => {
  shell.uninstall();
  vi.useRealTimers();
  vi.restoreAllMocks();
});

const flush = () => settleIn(shell);
const advance = (ms: number) => advanceIn(shell, ms);

async function mount(strict = false) {
  const view = render(strict ? <StrictMode><PopupPage /></StrictMode> : <PopupPage />);
  await flush();
  return view;
}

async function send(payload: TranslationPayload): Promise<void> {
  shell.emit(EVENT, payload);
  await flush();
}

const header = () => screen.getByText(/→/).textContent;
const copyButton = () => screen.getByRole('button', { name: /Copy Result|Copied!/ }) as HTMLButtonElement;

describe('before a payload arrives', () => {
  it('waits up to 3 s, then says it has no data; the header and copy button stay at rest', async () => {
    await mount();
    expect(header()).toBe('Auto → English');
    expect(screen.getByText('Loading...')).toBeTruthy();
    expect(copyButton().disabled).toBe(true);

    await advance(2999);
    expect(screen.getByText('Loading...')).toBeTruthy();

    await advance(1);
    expect(screen.queryByText('Loading...')).toBeNull();
    expect(screen.getByText('No translation data')).toBeTruthy();
    expect(header()).toBe('Auto → English');
    expect(copyButton().disabled).toBe(true);

    fireEvent.click(copyButton());
    await flush();
    expect(shell.callsOf('shell.clipboard.write_text')).toEqual([]);
  });
});

describe('showing a payload', () => {
  it.each([
    { sourceLang: 'id', targetLang: 'en', expected: 'Indonesian → English' },
    { sourceLang: 'auto', targetLang: 'ja', expected: 'Auto-detect → Japanese' },
    { sourceLang: 'xx-YY', targetLang: 'tlh', expected: 'xx-YY → tlh' },
    // A code that happens to be an object property is still just a code.
    { sourceLang: 'constructor', targetLang: 'pt', expected: 'constructor → Portuguese' },
  ])('names $sourceLang → $targetLang as "$expected"', async ({ sourceLang, targetLang, expected }) => {
    await mount();
    await send({ ...PAYLOAD, sourceLang, targetLang });
    expect(header()).toBe(expected);
  });

  it('ends the waiting at once with both texts, logs each event, and enables copying', async () => {
    await mount();
    await send(PAYLOAD);

    expect(screen.queryByText('Loading...')).toBeNull();
    expect(screen.getByText('Original')).toBeTruthy();
    expect(screen.getByText('Translated')).toBeTruthy();
    expect(screen.getByTestId('popup-original').textContent).toBe('Selamat pagi');
    expect(screen.getByTestId('popup-translated').textContent).toBe('Good morning');
    expect(copyButton().disabled).toBe(false);
    expect(logSpy).toHaveBeenCalledWith('[Popup] Received translation:', PAYLOAD);

    // The job sends the same payload twice: logged again, nothing else changes.
    await send(PAYLOAD);
    expect(logSpy.mock.calls.filter((c) => c[0] === '[Popup] Received translation:')).toHaveLength(2);
    expect(screen.getByTestId('popup-translated').textContent).toBe('Good morning');

    // The waiting timer does not take the payload away.
    await advance(5000);
    expect(screen.getByTestId('popup-translated').textContent).toBe('Good morning');
  });

  it('replaces "No translation data" when a late payload arrives, and a newer payload replaces an older one', async () => {
    await mount();
    await advance(3000);
    expect(screen.getByText('No translation data')).toBeTruthy();

    await send(PAYLOAD);
    expect(screen.queryByText('No translation data')).toBeNull();
    expect(screen.getByTestId('popup-translated').textContent).toBe('Good morning');

    await send({ original: 'Hola', translated: 'Hello', sourceLang: 'es', targetLang: 'en' });
    expect(header()).toBe('Spanish → English');
    expect(screen.getByTestId('popup-original').textContent).toBe('Hola');
    expect(screen.getByTestId('popup-translated').textContent).toBe('Hello');
  });

  it('misses an event sent before it listened and shows the next one', async () => {
    shell.emit(EVENT, { ...PAYLOAD, translated: 'too early' });
    await mount();
    expect(screen.getByText('Loading...')).toBeTruthy();

    await send(PAYLOAD);
    expect(screen.getByTestId('popup-translated').textContent).toBe('Good morning');
  });

  it('listens once under development double effects and stops listening when unmounted', async () => {
    const view = await mount(true);
    expect(shell.listenerCount(EVENT, 'popup')).toBe(1);

    await send(PAYLOAD);
    expect(logSpy.mock.calls.filter((c) => c[0] === '[Popup] Received translation:')).toHaveLength(1);

    view.unmount();
    await flush();
    expect(shell.listenerCount(EVENT)).toBe(0);
  });

  it('does not keep a listener when unmounted before its subscription was answered', async () => {
    const view = render(<PopupPage />);
    view.unmount();
    await flush();
    expect(shell.listenerCount(EVENT)).toBe(0);
  });
});

describe('Copy Result', () => {
  it('copies the translation unchanged, line breaks included, and says "Copied!" for 1.5 s', async () => {
    const translated = 'First line\nsecond   line\n\nthird';
    await mount();
    await send({ ...PAYLOAD, translated });

    fireEvent.click(copyButton());
    await flush();
    expect(shell.clipboardText).toBe(translated);
    expect(copyButton().textContent).toBe('Copied!');

    await advance(1499);
    expect(copyButton().textContent).toBe('Copied!');
    await advance(1);
    expect(copyButton().textContent).toBe('Copy Result');
  });

  it('returns to "Copy Result" 1.5 s after the first of two quick copies', async () => {
    await mount();
    await send(PAYLOAD);

    fireEvent.click(copyButton());
    await flush();
    await advance(1000);
    fireEvent.click(copyButton());
    await flush();
    expect(shell.callsOf('shell.clipboard.write_text')).toHaveLength(2);

    await advance(500);
    expect(copyButton().textContent).toBe('Copy Result');
  });

  it('does nothing for an empty translation, though the button is enabled', async () => {
    await mount();
    await send({ ...PAYLOAD, translated: '' });
    expect(copyButton().disabled).toBe(false);

    fireEvent.click(copyButton());
    await flush();
    expect(shell.callsOf('shell.clipboard.write_text')).toEqual([]);
    expect(copyButton().textContent).toBe('Copy Result');
  });

  it('shows nothing when the write fails', async () => {
    shell.fail('shell.clipboard.write_text', 'clipboard unavailable');
    await mount();
    await send(PAYLOAD);

    fireEvent.click(copyButton());
    await flush();
    expect(shell.callsOf('shell.clipboard.write_text')).toEqual([{ text: 'Good morning' }]);
    expect(copyButton().textContent).toBe('Copy Result');
    expect(screen.getByTestId('popup-translated').textContent).toBe('Good morning');
    expect(errorSpy).toHaveBeenCalled();
  });
});

describe('Close', () => {
  it('only hides the window; the page carries on where it was', async () => {
    await mount();
    fireEvent.click(screen.getByRole('button', { name: 'Close' }));
    await flush();
    expect(shell.callsOf('hide_popup')).toEqual([{}]);
    expect(screen.getByText('Loading...')).toBeTruthy();

    // Shown again later: the waiting ran its course, and a payload still lands.
    await advance(3000);
    expect(screen.getByText('No translation data')).toBeTruthy();
    await send(PAYLOAD);
    expect(screen.getByTestId('popup-translated').textContent).toBe('Good morning');
  });

  it('shows nothing when hiding fails, and Escape does not close', async () => {
    shell.fail('hide_popup', 'window not found');
    await mount();
    await send(PAYLOAD);

    fireEvent.click(screen.getByRole('button', { name: 'Close' }));
    fireEvent.keyDown(window, { key: 'Escape' });
    await flush();
    expect(shell.callsOf('hide_popup')).toHaveLength(1);
    expect(screen.getByTestId('popup-translated').textContent).toBe('Good morning');
  });
});
