// The settings page's frame: tabs, menus, console panel, status bar,
// version and the automatic saving.

import { act, fireEvent, screen, waitFor, within } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import {
  advance,
  loggedTexts,
  mountSettingsPage,
  settle,
  stubClipboardWriter,
  unmountSettingsPage,
  waitForStartUp,
  type MountedPage,
} from './testing/harness';

// Shared machines are slow; the page's start-up does real key derivations.
vi.setConfig({ testTimeout: 30_000 });

afterEach(unmountSettingsPage);

const FILE = 'settings.json';

function saves(page: MountedPage): number {
  return page.shell.callsOf('shell.store.save').length;
}

function storedRecord(page: MountedPage): Record<string, unknown> | undefined {
  return page.shell.savedFile(FILE)?.settings as Record<string, unknown> | undefined;
}

function consoleBody(): HTMLElement {
  return screen.getByTestId('console-body');
}

function consoleTexts(): string[] {
  return Array.from(consoleBody().querySelectorAll('[data-console-line]'), (c) => c.textContent ?? '');
}

function openMenu(title: string): void {
  fireEvent.click(screen.getByRole('button', { name: title }));
}

describe('tabs', () => {
  it('labels the tabs in the interface language and shows the pressed one', async () => {
    const page = await mountSettingsPage();
    const labels = () => screen.getAllByRole('tab').map((t) => t.textContent);
    expect(labels()).toEqual(['General', 'Shortcuts', 'Feedback', 'Tutorial']);
    expect(screen.getByRole('tabpanel').dataset.tab).toBe('general');

    act(() => page.store.getState().setUiLanguage('id'));
    expect(labels()).toEqual(['Umum', 'Pintasan', 'Umpan Balik', 'Tutorial']);
    act(() => page.store.getState().setUiLanguage('en'));
    expect(labels()).toEqual(['General', 'Shortcuts', 'Feedback', 'Tutorial']);

    fireEvent.click(screen.getByRole('tab', { name: 'Feedback' }));
    expect(screen.getByRole('tab', { name: 'Feedback' }).getAttribute('aria-selected')).toBe('true');
    expect(screen.getByRole('tabpanel').dataset.tab).toBe('feedback');
    expect(screen.getByText('Sound Feedback')).toBeTruthy();
  });

  it('marks the top bar as the drag region', async () => {
    await mountSettingsPage();
    expect(screen.getByRole('banner').hasAttribute('data-shell-drag-region')).toBe(true);
  });
});

describe('version and About', () => {
  it('shows the shell version in the status bar and the About toast', async () => {
    await mountSettingsPage();
    await screen.findByText('v1.0.12');
    openMenu('Help');
    fireEvent.click(screen.getByRole('menuitem', { name: 'About Tolkiva' }));
    const toastText = await screen.findByText(/Tolkiva v1\.0\.12/);
    expect(toastText.textContent).toBe('Tolkiva v1.0.12\nParlune with AI');
    expect(toastText.parentElement?.textContent).toContain('✨');
  });

  it('keeps "1.0.0" when the version query fails, and logs nothing about it', async () => {
    const page = await mountSettingsPage({ prepare: (shell) => shell.fail('shell.app.version', 'no version') });
    await waitFor(() => expect(page.shell.callsOf('shell.app.version')).toHaveLength(1));
    await settle();
    expect(screen.getByText('v1.0.0')).toBeTruthy();
    expect(loggedTexts(page).some((l) => l.includes('no version'))).toBe(false);
  });
});

describe('menu bar', () => {
  it('opens a menu by its title, switches with another title and closes on any other click', async () => {
    await mountSettingsPage();
    openMenu('File');
    const file = screen.getByRole('menu', { name: 'File' });
    expect(within(file).getAllByRole('menuitem').map((e) => e.textContent)).toEqual([
      'Hide WindowCmd+H',
      'QuitCmd+Q',
    ]);
    expect(within(file).getAllByRole('separator')).toHaveLength(1);

    openMenu('Edit');
    expect(screen.queryByRole('menu', { name: 'File' })).toBeNull();
    expect(screen.getByRole('menu', { name: 'Edit' })).toBeTruthy();

    openMenu('Edit');
    expect(screen.queryByRole('menu')).toBeNull();

    openMenu('View');
    fireEvent.click(screen.getByRole('menu', { name: 'View' }));
    expect(screen.queryByRole('menu')).toBeNull();

    openMenu('Help');
    fireEvent.click(screen.getByRole('tab', { name: 'General' }));
    expect(screen.queryByRole('menu')).toBeNull();
  });

  it.each(['Hide Window', 'Quit'])('"%s" only hides the window', async (entry) => {
    const page = await mountSettingsPage();
    openMenu('File');
    fireEvent.click(screen.getByRole('menuitem', { name: new RegExp(`^${entry}`) }));
    expect(screen.queryByRole('menu')).toBeNull();
    await waitFor(() => expect(page.shell.callsOf('hide_settings_window')).toEqual([{}]));
    expect(page.shell.commandNames().filter((c) => c.includes('unregister'))).toEqual([]);
  });

  it('toggles the console panel, collecting lines while it is hidden', async () => {
    await mountSettingsPage();
    openMenu('View');
    expect(screen.getByRole('menuitem').textContent).toBe('✓ Console');
    fireEvent.click(screen.getByRole('menuitem'));
    expect(screen.queryByRole('complementary', { name: 'Console' })).toBeNull();
    expect(screen.getByRole('tabpanel').className).toContain('w-full');

    console.log('[Test] while hidden');
    openMenu('View');
    expect(screen.getByRole('menuitem').textContent).toBe('  Console');
    fireEvent.click(screen.getByRole('menuitem'));
    expect(screen.getByRole('tabpanel').className).toContain('w-1/2');
    await waitFor(() => expect(consoleTexts().some((l) => l.endsWith('[LOG] [Test] while hidden'))).toBe(true));
  });

  it('copies the logs, also when there are none, and clears them', async () => {
    const written = stubClipboardWriter();
    const page = await mountSettingsPage();
    await waitForStartUp(page);
    fireEvent.click(screen.getByRole('button', { name: 'Clear' }));
    expect(consoleBody().textContent).toBe('Waiting for events...');
    openMenu('Edit');
    fireEvent.click(screen.getByRole('menuitem', { name: /^Copy Logs/ }));
    expect(written).toEqual(['']);
    await screen.findByText('Logs copied!');

    console.warn('[Test] one');
    console.error('[Test] two');
    await waitFor(() => expect(consoleTexts()).toHaveLength(2));
    fireEvent.click(screen.getByRole('button', { name: 'Copy' }));
    expect(written[1].split('\n').map((l) => l.slice(9))).toEqual(['[WARN] [Test] one', '[ERR] [Test] two']);
    await screen.findByText('Copied!');

    openMenu('Edit');
    fireEvent.click(screen.getByRole('menuitem', { name: 'Clear Logs' }));
    expect(consoleBody().textContent).toBe('Waiting for events...');
    expect(screen.getByTestId('console-count').textContent).toBe('0');
  });
});

describe('console panel', () => {
  it('mirrors every channel in the line format and keeps the last 101 lines', async () => {
    const page = await mountSettingsPage();
    await waitForStartUp(page);
    fireEvent.click(screen.getByRole('button', { name: 'Clear' }));

    console.log('[Test] record', { a: 1 }, null, 42);
    await waitFor(() => expect(consoleTexts()).toHaveLength(1));
    expect(consoleTexts()[0]).toMatch(/^\d\d:\d\d:\d\d \[LOG\] \[Test\] record \{"a":1\} null 42$/);
    // The real console still got the values themselves.
    expect(page.logged.at(-1)?.values).toEqual(['[Test] record', { a: 1 }, null, 42]);

    for (let i = 2; i <= 102; i++) console.log(`[Test] line ${i}`);
    await waitFor(() => expect(consoleTexts().at(-1)).toMatch(/line 102$/));
    expect(screen.getByTestId('console-count').textContent).toBe('101');
    expect(consoleTexts()[0]).toMatch(/\[LOG\] \[Test\] line 2$/);
  });

  it('colours lines by their content', async () => {
    const page = await mountSettingsPage();
    await waitForStartUp(page);
    fireEvent.click(screen.getByRole('button', { name: 'Clear' }));
    console.log('[Test] a [ERR] inside');
    console.log('[Enhance] started');
    console.warn('[Enhance] slow');
    console.log('[Translate] started');
    await waitFor(() => expect(consoleTexts()).toHaveLength(4));
    expect(Array.from(consoleBody().querySelectorAll('[data-console-line]'), (c) => c.className.match(/text-\w+-400/)?.[0])).toEqual([
      'text-red-400',
      'text-purple-400',
      'text-yellow-400',
      'text-green-400',
    ]);
  });

  it('puts the console functions back when the page goes away', async () => {
    const page = await mountSettingsPage();
    const wrapped = console.log;
    page.view.unmount();
    expect(console.log).not.toBe(wrapped);
    console.log('[Test] after');
    expect(page.logged.at(-1)?.values).toEqual(['[Test] after']);
  });
});

describe('development mode', () => {
  it('behaves the same when effects run twice', async () => {
    const page = await mountSettingsPage({ strict: true });
    await waitForStartUp(page);
    expect(page.shell.callsOf('shell.app.version')).toHaveLength(1);
    expect(saves(page)).toBe(1);
    fireEvent.click(screen.getByRole('button', { name: 'Clear' }));
    console.log('[Test] once');
    await waitFor(() => expect(consoleTexts()).toHaveLength(1));
    await settle();
    expect(consoleTexts()).toHaveLength(1);
  });
});

describe('status bar', () => {
  it('shows on/off, the accelerators, the provider word, sound and version', async () => {
    const page = await mountSettingsPage();
    await screen.findByText('v1.0.12');
    const bar = () => screen.getByRole('contentinfo');
    expect(bar().dataset.state).toBe('on');
    expect(bar().className).toContain('bg-[#007acc]');
    for (const text of ['● ON', 'Cmd + Option + T', 'Cmd + Option + P', 'Cmd + Option + Shift + T', 'Free', '🔊']) {
      expect(within(bar()).getByText(text)).toBeTruthy();
    }
    expect(within(bar()).queryByText('ENHANCE')).toBeNull();

    act(() => {
      page.store.getState().setEnhanceEnabled(true);
      page.store.getState().setProvider('gemini');
    });
    expect(within(bar()).getByText('ENHANCE')).toBeTruthy();
    expect(within(bar()).getByText('Google')).toBeTruthy();

    act(() => {
      page.store.getState().setAppEnabled(false);
      page.store.getState().setSoundEnabled(false);
    });
    expect(bar().className).toContain('bg-[#6c6c6c]');
    expect(bar().textContent).toBe('○ OFFGoogle🔇v1.0.12');
  });
});

describe('automatic saving', () => {
  it('saves once, 500 ms after the stored settings were applied, and shows the save state', async () => {
    const page = await mountSettingsPage({ fakeTimers: true, stored: { targetLang: 'de', soundEnabled: false } });
    await settle();
    expect(page.store.getState().targetLang).toBe('de');
    await advance(499);
    expect(saves(page)).toBe(0);
    await advance(1);
    expect(saves(page)).toBe(1);
    expect(storedRecord(page)).toMatchObject({ targetLang: 'de', soundEnabled: false });
    expect(screen.getByText('✓ Saved')).toBeTruthy();
    const lines = loggedTexts(page);
    expect(lines.indexOf('[AutoSave] Settings saved')).toBeGreaterThan(lines.indexOf('[Settings] Saved successfully'));

    await advance(1499);
    expect(screen.getByText('✓ Saved')).toBeTruthy();
    await advance(1);
    expect(screen.queryByText('✓ Saved')).toBeNull();
    expect(saves(page)).toBe(1);
  });

  it('saves a burst of changes once, 500 ms after the last one', async () => {
    const page = await mountSettingsPage({ fakeTimers: true });
    await settle();
    await advance(600);
    expect(saves(page)).toBe(1);
    const { setTargetLang, setSoundEnabled, setModel } = page.store.getState();
    act(() => setTargetLang('ja'));
    await advance(300);
    act(() => setSoundEnabled(false));
    await advance(300);
    act(() => setModel('llama-3.1-8b-instant'));
    await advance(499);
    expect(saves(page)).toBe(1);
    await advance(1);
    expect(saves(page)).toBe(2);
    expect(storedRecord(page)).toMatchObject({ targetLang: 'ja', soundEnabled: false, model: 'llama-3.1-8b-instant' });
    await advance(5000);
    expect(saves(page)).toBe(2);
  });

  it('saves nothing while the stored settings are being read, and never writes defaults over them', async () => {
    let release!: () => void;
    const gate = new Promise<void>((resolve) => (release = resolve));
    const page = await mountSettingsPage({
      fakeTimers: true,
      stored: { provider: 'groq', model: 'mixtral-8x7b-32768', appEnabled: false, uiLanguage: 'id' },
      prepare: (shell) => {
        shell.once('shell.store.get', async (args) => {
          await gate;
          return shell.window().invoke('shell.store.get', args);
        });
      },
    });
    act(() => page.store.getState().setSoundEnabled(false));
    await advance(3000);
    expect(saves(page)).toBe(0);
    expect(screen.queryByText('Saving...')).toBeNull();

    release();
    await settle();
    await advance(499);
    expect(saves(page)).toBe(0);
    await advance(1);
    expect(saves(page)).toBe(1);
    expect(storedRecord(page)).toMatchObject({
      provider: 'groq',
      model: 'mixtral-8x7b-32768',
      appEnabled: false,
      uiLanguage: 'id',
    });
  });

  it('reports a failed save, goes back to idle and saves again on the next change', async () => {
    const page = await mountSettingsPage({
      fakeTimers: true,
      prepare: (shell) => shell.failOnce('shell.store.save', 'disk full'),
    });
    await settle();
    await advance(500);
    expect(saves(page)).toBe(1);
    expect(page.logged.some((l) => l.level === 'error' && l.values[0] === '[AutoSave] Failed:')).toBe(true);
    expect(screen.queryByText('✓ Saved')).toBeNull();
    expect(screen.queryByText('Saving...')).toBeNull();
    expect(storedRecord(page)).toBeUndefined();

    act(() => page.store.getState().setTargetLang('fr'));
    await advance(500);
    expect(saves(page)).toBe(2);
    expect(storedRecord(page)).toMatchObject({ targetLang: 'fr' });
  });

  it('lets a slow save finish before the next one, so the newest settings stay on disk', async () => {
    let release!: () => void;
    const gate = new Promise<void>((resolve) => (release = resolve));
    const page = await mountSettingsPage({
      fakeTimers: true,
      prepare: (shell) => {
        shell.once('shell.store.set', async (args) => {
          await gate;
          return shell.window().invoke('shell.store.set', args);
        });
      },
    });
    await settle();
    await advance(500);
    expect(screen.getByText('Saving...')).toBeTruthy();
    act(() => page.store.getState().setTargetLang('ko'));
    await advance(500);
    release();
    await settle();
    await advance(0);
    expect(saves(page)).toBe(2);
    expect(storedRecord(page)).toMatchObject({ targetLang: 'ko' });
  });

  it('drops a pending save when the page goes away', async () => {
    const page = await mountSettingsPage({ fakeTimers: true });
    await settle();
    await advance(600);
    act(() => page.store.getState().setTargetLang('ru'));
    page.view.unmount();
    await advance(2000);
    expect(saves(page)).toBe(1);
  });
});
