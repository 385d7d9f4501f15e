import { readFileSync } from 'node:fs';
import { dirname, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { StrictMode } from 'react';
import { fireEvent, render, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { FakeShell, FOCUS_EVENT } from '../testing/fake-shell';
import { advanceIn, settleIn } from '../testing/act';
import { LoadingPage } from './LoadingPage';
import { ICON_DATA_URL } from './loading/icon';

const CANCEL = 'translation-cancel';

let shell: FakeShell;

beforeEach(() => {
  vi.useFakeTimers();
  shell = new FakeShell();
  shell.install('loading');
});

afterEach(() => {
  shell.uninstall();
  vi.useRealTimers();
  vi.restoreAllMocks();
});

const flush = () => settleIn(shell);
const advance = (ms: number) => advanceIn(shell, ms);

async function mount(strict = false) {
  const view = render(strict ? <StrictMode><LoadingPage /></StrictMode> : <LoadingPage />);
  await flush();
  return view;
}

async function focus(focused: boolean): Promise<void> {
  shell.focus('loading', focused);
  await flush();
}

const seconds = () => screen.queryByText(/^\d+s$/)?.textContent ?? null;
const cancelButton = () => screen.queryByRole('button', { name: 'Cancel' });
const label = () => screen.getByText(/^Translating/).textContent;
const cancels = () => shell.callsOf('shell.event.emit').filter((a) => a.event === CANCEL);

describe('the count', () => {
  it('shows no seconds in the first second, then the seconds, and Cancel from 2 s on', async () => {
    await mount();
    const timeline: [number, string | null, boolean][] = [
      [0, null, false],
      [900, null, false],
      [1000, '1s', false],
      [1900, '1s', false],
      [2000, '2s', true],
      [5000, '5s', true],
    ];
    let at = 0;
    for (const [ms, shown, canCancel] of timeline) {
      await advance(ms - at);
      at = ms;
      expect([ms, seconds(), cancelButton() !== null]).toEqual([ms, shown, canCancel]);
    }
  });

  it('cycles the dots a full round a second and never resets them', async () => {
    await mount();
    const seen = [label()];
    for (let i = 0; i < 5; i++) {
      await advance(250);
      seen.push(label());
    }
    expect(seen).toEqual([
      'Translating',
      'Translating.',
      'Translating..',
      'Translating...',
      'Translating',
      'Translating.',
    ]);

    await focus(true);
    expect(label()).toBe('Translating.');
  });

  it('starts again at 0 when the window gains focus, and not when it loses it', async () => {
    await mount();
    await advance(2500);
    expect(cancelButton()).not.toBeNull();

    await focus(true);
    await advance(100);
    expect(seconds()).toBeNull();
    expect(cancelButton()).toBeNull();

    await advance(1000);
    expect(seconds()).toBe('1s');
    await focus(false);
    await advance(900);
    expect(seconds()).toBe('2s');
    expect(cancelButton()).not.toBeNull();
  });

  it('goes on counting from before when shown again without focus', async () => {
    await mount();
    await focus(true);
    await advance(500);
    expect(seconds()).toBeNull();
    // Hidden between jobs; the next job shows it without giving it focus.
    await advance(4000);
    expect(seconds()).toBe('4s');
    expect(cancelButton()).not.toBeNull();
  });
});

describe('cancelling', () => {
  it('emits "translation-cancel" on Escape at any time and on each Cancel press, and stays shown', async () => {
    const settings = shell.window('settings');
    const received: unknown[] = [];
    settings.invoke('shell.event.listen', {
      event: CANCEL,
      handler: settings.transformCallback((e) => received.push(e)),
    });
    await mount();

    fireEvent.keyDown(window, { key: 'Escape' });
    fireEvent.keyDown(document.body, { key: 'Enter' });
    fireEvent.keyDown(document.body, { key: 'Escape' });
    await flush();
    expect(cancels()).toEqual([
      { event: CANCEL, payload: null },
      { event: CANCEL, payload: null },
    ]);

    await advance(2000);
    fireEvent.click(cancelButton()!);
    fireEvent.click(cancelButton()!);
    await flush();
    expect(cancels()).toHaveLength(4);
    expect(received).toHaveLength(4);

    // The job hides the window, not the page; the count goes on.
    expect(shell.commandNames((c) => !c.startsWith('shell.'))).toEqual([]);
    await advance(1000);
    expect(seconds()).toBe('3s');
  });

  it('logs a failed emit and keeps working', async () => {
    const errorSpy = vi.spyOn(console, 'error').mockImplementation(() => undefined);
    shell.failOnce('shell.event.emit', 'channel closed');
    await mount();

    fireEvent.keyDown(window, { key: 'Escape' });
    await flush();
    expect(errorSpy).toHaveBeenCalled();

    fireEvent.keyDown(window, { key: 'Escape' });
    await flush();
    expect(cancels()).toHaveLength(2);
  });
});

describe('mounting', () => {
  it('subscribes once under development double effects and lets go of everything when unmounted', async () => {
    const view = await mount(true);
    expect(shell.listenerCount(FOCUS_EVENT, 'loading')).toBe(1);

    fireEvent.keyDown(window, { key: 'Escape' });
    await flush();
    expect(cancels()).toHaveLength(1);

    view.unmount();
    await flush();
    expect(shell.listenerCount(FOCUS_EVENT)).toBe(0);
    fireEvent.keyDown(window, { key: 'Escape' });
    await flush();
    expect(cancels()).toHaveLength(1);
    expect(vi.getTimerCount()).toBe(0);
  });

  it('shows the application icon, named after the product', async () => {
    await mount();
    const img = screen.getByAltText('Tolkiva') as HTMLImageElement;
    expect(img.getAttribute('src')).toBe(ICON_DATA_URL);

    const png = readFileSync(resolve(dirname(fileURLToPath(import.meta.url)), '../../../icons/32x32.png'));
    expect(ICON_DATA_URL).toBe(`data:image/png;base64,${png.toString('base64')}`);
  });
});
