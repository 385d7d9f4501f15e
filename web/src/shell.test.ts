import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import {
  clipboard,
  emit,
  getVersion,
  globalShortcut,
  invoke,
  listen,
  loadStore,
  notification,
  onFocusChanged,
  opener,
  type ShellEvent,
  type ShortcutEvent,
} from './shell';
import { FakeShell } from './testing/fake-shell';

let shell: FakeShell;

beforeEach(() => {
  shell = new FakeShell();
  shell.install();
});

afterEach(() => {
  shell.uninstall();
});

describe('invoke', () => {
  it('resolves with the reply and rejects with the error text', async () => {
    shell.reply('capture_foreground_hwnd', 'TextEdit');
    shell.fail('simulate_paste', 'Accessibility permission is missing');
    await expect(invoke('capture_foreground_hwnd')).resolves.toBe('TextEdit');
    await expect(invoke('simulate_paste')).rejects.toBe('Accessibility permission is missing');
    await invoke('play_sound', { soundType: 'start' });
    expect(shell.calls.map((c) => [c.window, c.cmd, c.args])).toEqual([
      ['settings', 'capture_foreground_hwnd', {}],
      ['settings', 'simulate_paste', {}],
      ['settings', 'play_sound', { soundType: 'start' }],
    ]);
  });

  it('rejects, rather than throwing, when no shell is there', async () => {
    shell.uninstall();
    const call = invoke('show_popup');
    expect(call).toBeInstanceOf(Promise);
    await expect(call).rejects.toThrow('shell transport is not available');
  });

  it('answers the version', async () => {
    await expect(getVersion()).resolves.toBe('1.0.12');
  });
});

describe('events', () => {
  it('reach the listeners of every window, the emitting one included', async () => {
    const seen: [string, ShellEvent<unknown>][] = [];
    shell.install('popup');
    const stopPopup = await listen('translation-result', (e) => seen.push(['popup', e]));
    shell.install('settings');
    await listen('translation-result', (e) => seen.push(['settings', e]));
    await listen('translation-cancel', (e) => seen.push(['settings', e]));

    await emit('translation-result', { original: 'Hallo', translated: 'Hello' });
    await shell.settle();
    expect(seen.map(([w, e]) => [w, e.event, e.payload])).toEqual([
      ['popup', 'translation-result', { original: 'Hallo', translated: 'Hello' }],
      ['settings', 'translation-result', { original: 'Hallo', translated: 'Hello' }],
    ]);

    seen.length = 0;
    stopPopup();
    stopPopup(); // a second call is harmless
    await emit('translation-cancel');
    await emit('translation-result', 'x');
    await shell.settle();
    expect(seen.map(([w, e]) => [w, e.event, e.payload])).toEqual([
      ['settings', 'translation-cancel', null],
      ['settings', 'translation-result', 'x'],
    ]);
    expect(shell.listenerCount('translation-result', 'popup')).toBe(0);
    expect(shell.window('popup').callbackCount()).toBe(0);
  });

  it('a refused listen keeps no callback alive', async () => {
    shell.failOnce('shell.event.listen', 'not allowed');
    await expect(listen('translation-cancel', () => undefined)).rejects.toBe('not allowed');
    expect(shell.window('settings').callbackCount()).toBe(0);
  });

  it('focus changes reach only their own window', async () => {
    const settingsFocus: boolean[] = [];
    const loadingFocus: boolean[] = [];
    await onFocusChanged((f) => settingsFocus.push(f));
    shell.install('loading');
    await onFocusChanged((f) => loadingFocus.push(f));
    shell.focus('loading', true);
    shell.focus('settings', false);
    await shell.settle();
    expect(settingsFocus).toEqual([false]);
    expect(loadingFocus).toEqual([true]);
  });
});

describe('settings store', () => {
  it('reads, writes and saves; handles of one name address one file', async () => {
    const a = await loadStore('settings.json');
    const b = await loadStore('settings.json');
    expect(await a.get('settings')).toBeUndefined();
    await a.set('settings', { provider: 'groq', keys: [1, null] });
    expect(await b.get('settings')).toEqual({ provider: 'groq', keys: [1, null] });
    expect(shell.savedFile('settings.json')).toBeUndefined();
    await b.save();
    expect(shell.savedFile('settings.json')).toEqual({ settings: { provider: 'groq', keys: [1, null] } });
  });

  it('tells a stored null from an absent key', async () => {
    shell.seedFile('other.json', { gone: null });
    const s = await loadStore('other.json');
    expect(await s.get('gone')).toBeNull();
    expect(await s.get('never')).toBeUndefined();
  });
});

describe('global shortcuts', () => {
  it('delivers presses and releases to the handler until it is unregistered', async () => {
    const events: ShortcutEvent[] = [];
    await globalShortcut.register(['CommandOrControl+Alt+T'], (e) => events.push(e));
    expect(await globalShortcut.isRegistered('CommandOrControl+Alt+T')).toBe(true);
    shell.press('CommandOrControl+Alt+T');
    shell.press('CommandOrControl+Alt+T', 'Released');
    await shell.settle();
    expect(events.map((e) => [e.shortcut, e.state])).toEqual([
      ['CommandOrControl+Alt+T', 'Pressed'],
      ['CommandOrControl+Alt+T', 'Released'],
    ]);

    await globalShortcut.unregister(['CommandOrControl+Alt+T']);
    expect(await globalShortcut.isRegistered('CommandOrControl+Alt+T')).toBe(false);
    expect(shell.press('CommandOrControl+Alt+T')).toBe(false);
    expect(shell.window().callbackCount()).toBe(0);
  });

  it('a refused registration keeps no handler alive and leaves the first one working', async () => {
    const first: string[] = [];
    await globalShortcut.register(['Alt+P'], (e) => first.push(e.state));
    await expect(globalShortcut.register(['Alt+P'], () => undefined)).rejects.toBe(
      'shortcut `Alt+P` is already registered',
    );
    expect(shell.window().callbackCount()).toBe(1);
    shell.press('Alt+P');
    await shell.settle();
    expect(first).toEqual(['Pressed']);
  });

  it('a failed unregistration keeps the handler, so presses still arrive', async () => {
    const presses: string[] = [];
    await globalShortcut.register(['Alt+E'], (e) => presses.push(e.shortcut));
    shell.failOnce('shell.shortcut.unregister', 'busy');
    await expect(globalShortcut.unregister(['Alt+E'])).rejects.toBe('busy');
    shell.press('Alt+E');
    await shell.settle();
    expect(presses).toEqual(['Alt+E']);
  });
});

describe('clipboard, notifications and opener', () => {
  it('pass their arguments and answers through', async () => {
    expect(await clipboard.readText()).toBeNull();
    await clipboard.writeText('Selamat pagi');
    expect(await clipboard.readText()).toBe('Selamat pagi');

    expect(await notification.isPermissionGranted()).toBe(true);
    shell.permissionGranted = false;
    shell.permissionAnswer = 'denied';
    expect(await notification.isPermissionGranted()).toBe(false);
    expect(await notification.requestPermission()).toBe('denied');
    await notification.notify('Tolkiva: Text Too Long', 'Too long');
    expect(shell.notifications).toEqual([{ title: 'Tolkiva: Text Too Long', body: 'Too long' }]);

    await opener.open('https://console.groq.com/keys');
    expect(shell.callsOf('shell.opener.open')).toEqual([{ path: 'https://console.groq.com/keys', with: null }]);
  });
});
