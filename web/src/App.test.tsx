import { act, render, screen, waitFor } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { FakeShell } from './testing/fake-shell';

// The job and the pages have their own tests; here they only show which one
// the root picked and which entry point a press reached.
const job = vi.hoisted(() => ({
  translate: vi.fn(async () => undefined),
  translatePopup: vi.fn(async () => undefined),
  translateTerminal: vi.fn(async () => undefined),
  enhance: vi.fn(async () => undefined),
  enhancePopup: vi.fn(async () => undefined),
  enhanceTerminal: vi.fn(async () => undefined),
}));

vi.mock('./translator', () => ({ useTranslator: () => job }));
vi.mock('./pages/PopupPage', () => ({ PopupPage: () => <main>popup page</main> }));
vi.mock('./pages/LoadingPage', () => ({ LoadingPage: () => <main>loading page</main> }));
vi.mock('./pages/settings/SettingsPage', () => ({ SettingsPage: () => <main>settings page</main> }));

type AppModule = typeof import('./App');
type StoreModule = typeof import('./store');
type ShortcutsModule = typeof import('./shortcuts');

const T = 'CommandOrControl+Alt+T';
const P = 'CommandOrControl+Alt+P';
const SHIFT_T = 'CommandOrControl+Alt+Shift+T';
const DEFAULTS = [T, P, SHIFT_T];

let shell: FakeShell;
let app: AppModule;
let store: StoreModule;
let shortcuts: ShortcutsModule;
let lines: string[];

// A window's page: its URL, its own store, marks and settings handle.
async function openPage(url: string, label = 'settings', stored?: Record<string, unknown>): Promise<void> {
  window.history.replaceState(null, '', url);
  vi.resetModules();
  shell = new FakeShell();
  shell.install(label);
  if (stored) shell.seedFile('settings.json', { settings: stored });
  app = await import('./App');
  store = await import('./store');
  shortcuts = await import('./shortcuts');
}

async function settle(): Promise<void> {
  await act(async () => {
    await shell.settle();
    await shortcuts.shortcutWorkDone();
    await shell.settle();
  });
}

// Renders the root and waits until the settings file has been read and the
// registration work that followed has run.
async function start() {
  const view = render(<app.AppRoot />);
  await waitFor(() => expect(lines).toContainEqual(expect.stringMatching(/^log: \[Settings\] (Loaded|No saved)/)));
  await settle();
  return view;
}

function registerCalls(): string[] {
  return shell.callsOf('shell.shortcut.register').map((a) => (a.shortcuts as string[]).join(','));
}

function shortcutLines(): string[] {
  return lines.filter((l) => l.includes('[Shortcut]'));
}

beforeEach(() => {
  lines = [];
  for (const level of ['log', 'warn', 'error'] as const) {
    vi.spyOn(console, level).mockImplementation((...args: unknown[]) => {
      lines.push(`${level}: ${args.map((a) => (typeof a === 'string' ? a : JSON.stringify(a))).join(' ')}`);
    });
  }
  for (const fn of Object.values(job)) fn.mockClear();
});

afterEach(() => {
  shell.uninstall();
  vi.restoreAllMocks();
  window.history.replaceState(null, '', '/');
});

describe('routing', () => {
  it.each([
    ['/index.html', 'settings page', true],
    ['/index.html#/', 'settings page', true],
    ['/index.html#/settings', 'settings page', true],
    ['/index.html#/popup', 'popup page', false],
    ['/index.html#/loading', 'loading page', false],
    ['/index.html#/popup/', 'settings page', true],
  ])('%s shows the %s', async (url, page, registers) => {
    await openPage(url);
    await start();

    expect(screen.getByRole('main').textContent).toBe(page);
    // Every window reads the settings file for its own store.
    expect(shell.callsOf('shell.store.get')).toEqual([{ rid: expect.any(Number), key: 'settings' }]);
    expect(shell.registeredShortcuts().sort()).toEqual(registers ? [...DEFAULTS].sort() : []);
    if (!registers) expect(shell.calls.filter((c) => c.cmd.startsWith('shell.shortcut.'))).toEqual([]);
  });
});

describe('accelerators of the settings window', () => {
  it('registers the three defaults at once, in order, before the settings file answers', async () => {
    await openPage('/index.html');
    let answer!: (value: unknown) => void;
    shell.once('shell.store.get', () => new Promise((resolve) => (answer = resolve)));
    render(<app.AppRoot />);
    await settle();

    expect(registerCalls()).toEqual(DEFAULTS);
    answer([null, false]);
    await waitFor(() => expect(lines).toContain('log: [Settings] No saved settings found'));
  });

  it('follows the stored accelerators: an unchanged one stays, a different one replaces the default', async () => {
    const Y = 'CommandOrControl+Alt+Y';
    await openPage('/index.html', 'settings', { shortcut: Y, popupShortcut: P, terminalShortcut: SHIFT_T });
    await start();

    expect(shell.registeredShortcuts().sort()).toEqual([P, SHIFT_T, Y].sort());
    expect(registerCalls()).toEqual([...DEFAULTS, Y]);
    expect(shell.callsOf('shell.shortcut.unregister')).toEqual([{ shortcuts: [T] }]);
  });

  it('a stored appEnabled of false unregisters the defaults once the settings are applied', async () => {
    await openPage('/index.html', 'settings', { appEnabled: false });
    await start();

    expect(registerCalls()).toEqual(DEFAULTS);
    expect(shell.registeredShortcuts()).toEqual([]);
    expect(shortcutLines().filter((l) => l.includes('Disabled OK'))).toEqual(
      DEFAULTS.map((s) => `log: ✅ [Shortcut] Disabled OK: ${s}`),
    );
    for (const s of DEFAULTS) expect(shell.press(s)).toBe(false);
  });

  it('turning appEnabled off and on again unregisters and registers all three', async () => {
    await openPage('/index.html');
    await start();

    act(() => store.useAppStore.getState().setAppEnabled(false));
    await settle();
    expect(shell.registeredShortcuts()).toEqual([]);

    shell.calls.length = 0;
    act(() => store.useAppStore.getState().setAppEnabled(true));
    await settle();
    expect(registerCalls()).toEqual(DEFAULTS);
    shell.press(P);
    await settle();
    expect(job.translatePopup).toHaveBeenCalledTimes(1);
  });

  it('switching enhanceEnabled changes what a press starts, without registering again', async () => {
    await openPage('/index.html');
    await start();

    const pressAll = async () => {
      for (const s of DEFAULTS) shell.press(s);
      await settle();
    };
    await pressAll();
    expect(job.translate).toHaveBeenCalledTimes(1);
    expect(job.translatePopup).toHaveBeenCalledTimes(1);
    expect(job.translateTerminal).toHaveBeenCalledTimes(1);

    lines.length = 0;
    shell.calls.length = 0;
    act(() => store.useAppStore.getState().setEnhanceEnabled(true));
    await settle();
    expect(shell.calls.filter((c) => c.cmd.startsWith('shell.shortcut.'))).toEqual([]);
    expect(shortcutLines()).toEqual([]);

    await pressAll();
    expect(job.enhance).toHaveBeenCalledTimes(1);
    expect(job.enhancePopup).toHaveBeenCalledTimes(1);
    expect(job.enhanceTerminal).toHaveBeenCalledTimes(1);
    expect(job.translate).toHaveBeenCalledTimes(1);
    // The root calls the entry points without arguments; the modes are in their names.
    for (const fn of Object.values(job)) for (const call of fn.mock.calls) expect(call).toEqual([]);
  });
});

describe('the cancel event', () => {
  it('aborts the running job in the settings window', async () => {
    await openPage('/index.html');
    await start();
    const controller = new AbortController();
    act(() => store.useAppStore.setState({ isTranslating: true, abortController: controller }));

    shell.emit('translation-cancel');
    await waitFor(() => expect(lines).toContain('log: [App] Cancel event received'));
    expect(controller.signal.aborted).toBe(true);
    expect(store.useAppStore.getState()).toMatchObject({ isTranslating: false, abortController: null });
  });

  it.each([
    ['/index.html', 'settings'],
    ['/index.html#/popup', 'popup'],
    ['/index.html#/loading', 'loading'],
  ])('with no job running only logs (%s)', async (url, label) => {
    await openPage(url, label);
    await start();
    lines.length = 0;

    shell.emit('translation-cancel');
    await waitFor(() => expect(lines).toEqual(['log: [App] Cancel event received']));
    expect(store.useAppStore.getState().isTranslating).toBe(false);
  });

  it('stops listening when the root goes away', async () => {
    await openPage('/index.html');
    const view = await start();
    expect(shell.listenerCount('translation-cancel')).toBe(1);
    view.unmount();
    await settle();
    expect(shell.listenerCount('translation-cancel')).toBe(0);
  });
});

describe('start of the page', () => {
  it('renders the root into the "root" element once, with the development double run changing nothing', async () => {
    await openPage('/index.html');
    const container = document.createElement('div');
    container.id = 'root';
    document.body.appendChild(container);
    try {
      await act(async () => {
        await import('./main');
      });
      await waitFor(() => expect(container.textContent).toBe('settings page'));
      await waitFor(() => expect(lines).toContain('log: [Settings] No saved settings found'));
      await settle();

      expect(registerCalls()).toEqual(DEFAULTS);
      expect(shell.callsOf('shell.store.get')).toHaveLength(1);
      expect(shell.listenerCount('translation-cancel')).toBe(1);
    } finally {
      container.remove();
    }
  });
});
