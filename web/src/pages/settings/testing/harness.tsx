// Mounts a fresh settings page on a fake shell for the page's tests: a new
// store, a new settings-file handle and no toasts left from an earlier test.

import { act, cleanup, render, waitFor, type RenderResult } from '@testing-library/react';
import { StrictMode } from 'react';
import toast from 'react-hot-toast';
import { expect, vi } from 'vitest';
import type { FakeShell } from '../../../testing/fake-shell';
import type { Settings } from '../../../store';

export type StoreModule = typeof import('../../../store');

export interface MountedPage {
  shell: FakeShell;
  store: StoreModule['useAppStore'];
  view: RenderResult;
  /** Every line written to the console, as the calls' values. */
  logged: { level: 'log' | 'warn' | 'error'; values: unknown[] }[];
}

export interface MountOptions {
  /** A stored settings record (keys in plain text; they are sealed as the page would). */
  stored?: Partial<Settings> & Record<string, unknown>;
  /** Runs before the page mounts, to script the shell. */
  prepare?: (shell: FakeShell) => void;
  /** Runs right after the module registry was reset, before the page's modules load. */
  afterReset?: () => Promise<void>;
  /** Mount inside StrictMode, as a development build does. */
  strict?: boolean;
  /** Mount under fake timers (timeouts and the clock; promises and microtasks stay real). */
  fakeTimers?: boolean;
}

// jsdom has no media queries; the toast component asks one.
function stubMatchMedia(): void {
  if (typeof window.matchMedia === 'function') return;
  window.matchMedia = ((query: string) => ({
    matches: false,
    media: query,
    onchange: null,
    addEventListener: () => undefined,
    removeEventListener: () => undefined,
    addListener: () => undefined,
    removeListener: () => undefined,
    dispatchEvent: () => false,
  })) as typeof window.matchMedia;
}

export async function mountSettingsPage(options: MountOptions = {}): Promise<MountedPage> {
  stubMatchMedia();
  vi.resetModules();
  await options.afterReset?.();
  const logged: MountedPage['logged'] = [];
  for (const level of ['log', 'warn', 'error'] as const) {
    vi.spyOn(console, level).mockImplementation((...values: unknown[]) => {
      logged.push({ level, values });
    });
  }
  const { FakeShell } = await import('../../../testing/fake-shell');
  const shell = new FakeShell();
  shell.install();
  if (options.stored) {
    const { encryptSettingsKeys } = await import('../../../settings');
    shell.seedFile('settings.json', { settings: await encryptSettingsKeys(options.stored) });
  }
  options.prepare?.(shell);
  const { SettingsPage } = await import('../SettingsPage');
  const { useAppStore } = await import('../../../store');
  if (options.fakeTimers) {
    vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout', 'setInterval', 'clearInterval', 'Date'] });
  }
  const view = render(options.strict ? <StrictMode><SettingsPage /></StrictMode> : <SettingsPage />);
  return { shell, store: useAppStore, view, logged };
}

/** Unmounts the page before the console spies go, so the page puts back what it wrapped. */
export function unmountSettingsPage(): void {
  cleanup();
  toast.remove();
  vi.restoreAllMocks();
  vi.useRealTimers();
}

/** The text of every logged line, values joined by blanks. */
export function loggedTexts(page: MountedPage): string[] {
  return page.logged.map((l) => l.values.map((v) => (typeof v === 'string' ? v : JSON.stringify(v))).join(' '));
}

/** Lets every reply and callback queued so far arrive (no timer moves). */
export async function settle(rounds = 50): Promise<void> {
  await act(async () => {
    for (let i = 0; i < rounds; i++) await Promise.resolve();
  });
}

/** Moves the fake clock, letting replies arrive between timers. */
export async function advance(ms: number): Promise<void> {
  await act(() => vi.advanceTimersByTimeAsync(ms));
  await settle();
}

/** A stand-in for the web view's clipboard writer; gives what it was asked to write. */
export function stubClipboardWriter(): string[] {
  const written: string[] = [];
  Object.defineProperty(navigator, 'clipboard', {
    configurable: true,
    value: { writeText: (text: string) => (written.push(text), Promise.resolve()) },
  });
  return written;
}

/** Waits (real timers) until the page's start-up has logged its last line: the first save and the model query. */
export async function waitForStartUp(page: MountedPage): Promise<void> {
  await waitFor(
    () => {
      const lines = loggedTexts(page);
      expect(lines).toContain('[AutoSave] Settings saved');
      expect(lines.some((l) => l.startsWith('[ServerModels]'))).toBe(true);
    },
    { timeout: 10_000 },
  );
  await settle();
}
