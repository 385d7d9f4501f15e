import { act, renderHook, waitFor } from '@testing-library/react';
import { StrictMode } from 'react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { FakeShell } from './testing/fake-shell';

type ShortcutsModule = typeof import('./shortcuts');
type Props = { shortcut: string; onTrigger: () => unknown; enabled?: boolean };

const T = 'CommandOrControl+Alt+T';
const E = 'CommandOrControl+Alt+E';

let shell: FakeShell;
let shortcuts: ShortcutsModule;
let lines: string[];

// Each test is a page of its own: fresh marks and a fresh work queue.
async function freshPage(): Promise<void> {
  vi.resetModules();
  shortcuts = await import('./shortcuts');
}

function hook(initial: Props, options: { strict?: boolean } = {}) {
  return renderHook((props: Props) => shortcuts.useGlobalShortcut(props), {
    initialProps: initial,
    wrapper: options.strict ? StrictMode : undefined,
  });
}

// Lets every queued change run and every reply and event arrive.
async function settle(): Promise<void> {
  await act(async () => {
    await shortcuts.shortcutWorkDone();
    await shell.settle();
  });
}

async function press(accelerator: string, state: 'Pressed' | 'Released' = 'Pressed'): Promise<boolean> {
  const registered = shell.press(accelerator, state);
  await settle();
  return registered;
}

// The service calls that touch registrations, as "cmd accelerator".
function shortcutCalls(): string[] {
  return shell.calls
    .filter((c) => c.cmd.startsWith('shell.shortcut.'))
    .map((c) => {
      const name = c.cmd.slice('shell.shortcut.'.length);
      const target = (c.args.shortcuts as string[] | undefined)?.join(',') ?? String(c.args.shortcut);
      return `${name} ${target}`;
    });
}

function clearRecords(): void {
  shell.calls.length = 0;
  lines.length = 0;
}

beforeEach(async () => {
  lines = [];
  for (const level of ['log', 'warn', 'error'] as const) {
    vi.spyOn(console, level).mockImplementation((...args: unknown[]) => {
      lines.push(`${level}: ${args.map(String).join(' ')}`);
    });
  }
  shell = new FakeShell();
  shell.install();
  await freshPage();
});

afterEach(() => {
  shell.uninstall();
  vi.restoreAllMocks();
});

describe('isRegistrableShortcut', () => {
  it.each([
    [undefined, false],
    [null, false],
    ['', false],
    ['T', false],
    ['T+', false],
    ['CommandOrControl', false],
    ['CommandOrControl+Alt+´', false],
    ['CommandOrControl+Alt+`', false],
    ['CommandOrControl+~', false],
    ['Alt+§', false],
    ['Shift+±', false],
    ['§+A', false],
    ['A+B', true],
    [T, true],
    ['CommandOrControl+Alt', true],
    ['Control+Shift+F12', true],
    ['+++', true],
  ])('%j → %s', (accelerator, expected) => {
    expect(shortcuts.isRegistrableShortcut(accelerator)).toBe(expected);
  });
});

describe('useGlobalShortcut', () => {
  it('registers at start and calls the trigger on each press, not on release', async () => {
    const trigger = vi.fn();
    hook({ shortcut: T, onTrigger: trigger });
    await settle();

    expect(lines).toEqual([
      `log: 🔑 [Shortcut] Registering: ${T} on macOS`,
      `log: ✅ [Shortcut] Registered OK: ${T}`,
    ]);
    expect(shell.registeredShortcuts()).toEqual([T]);
    expect(shortcuts.registeredShortcuts.has(T)).toBe(true);

    lines.length = 0;
    expect(await press(T)).toBe(true);
    expect(trigger).toHaveBeenCalledTimes(1);
    expect(trigger).toHaveBeenCalledWith();
    expect(lines).toEqual([`log: ⚡ [Shortcut] Triggered: ${T}`]);

    lines.length = 0;
    await press(T, 'Released');
    expect(trigger).toHaveBeenCalledTimes(1);
    expect(lines).toEqual([]);
  });

  it('registers once under a development double run', async () => {
    const trigger = vi.fn();
    hook({ shortcut: T, onTrigger: trigger }, { strict: true });
    await settle();
    expect(shortcutCalls().filter((c) => c.startsWith('register'))).toEqual([`register ${T}`]);
    await press(T);
    expect(trigger).toHaveBeenCalledTimes(1);
  });

  it('moves to a new accelerator, and keeps the old one working through a refused one', async () => {
    const trigger = vi.fn();
    const h = hook({ shortcut: T, onTrigger: trigger });
    await settle();
    clearRecords();

    for (const refused of ['', 'T', 'CommandOrControl+Alt+`']) {
      h.rerender({ shortcut: refused, onTrigger: trigger });
      await settle();
    }
    expect(lines).toEqual([]);
    expect(shell.calls).toEqual([]);
    expect(shell.registeredShortcuts()).toEqual([T]);
    await press(T);
    expect(trigger).toHaveBeenCalledTimes(1);

    clearRecords();
    h.rerender({ shortcut: E, onTrigger: trigger });
    await settle();
    expect(shortcutCalls()).toEqual([`unregister ${T}`, `is_registered ${E}`, `register ${E}`]);
    expect(lines).toEqual([
      `log: 🔑 [Shortcut] Registering: ${E} on macOS`,
      `log: ✅ [Shortcut] Registered OK: ${E}`,
    ]);
    expect(shell.registeredShortcuts()).toEqual([E]);
    expect([...shortcuts.registeredShortcuts.keys()]).toEqual([E]);
  });

  it('logs a refused registration and holds on to the accelerator it had', async () => {
    const trigger = vi.fn();
    const h = hook({ shortcut: T, onTrigger: trigger });
    await settle();
    clearRecords();

    shell.failOnce('shell.shortcut.register', 'invalid accelerator `CommandOrControl+Alt`: no key');
    h.rerender({ shortcut: 'CommandOrControl+Alt', onTrigger: trigger });
    await settle();

    expect(lines).toEqual([
      'log: 🔑 [Shortcut] Registering: CommandOrControl+Alt on macOS',
      'error: ❌ [Shortcut] FAILED: CommandOrControl+Alt invalid accelerator `CommandOrControl+Alt`: no key',
    ]);
    // The old one went first; nothing is registered now, and no mark says otherwise.
    expect(shell.registeredShortcuts()).toEqual([]);
    expect(shortcuts.registeredShortcuts.size).toBe(0);

    // Going back to the held accelerator registers it again.
    clearRecords();
    h.rerender({ shortcut: T, onTrigger: trigger });
    await settle();
    expect(shortcutCalls()).toEqual([`is_registered ${T}`, `register ${T}`]);
    expect(shell.registeredShortcuts()).toEqual([T]);
  });

  it('logs disabling and enabling again, and registers anew', async () => {
    const trigger = vi.fn();
    const h = hook({ shortcut: T, onTrigger: trigger });
    await settle();
    clearRecords();

    h.rerender({ shortcut: T, onTrigger: trigger, enabled: false });
    await settle();
    expect(shell.registeredShortcuts()).toEqual([]);
    expect(await press(T)).toBe(false);

    h.rerender({ shortcut: T, onTrigger: trigger, enabled: true });
    await settle();
    expect(lines).toEqual([
      `log: 🔴 [Shortcut] Disabling: ${T}`,
      `log: ✅ [Shortcut] Disabled OK: ${T}`,
      `log: 🔑 [Shortcut] Registering: ${T} on macOS`,
      `log: ✅ [Shortcut] Registered OK: ${T}`,
    ]);
    await press(T);
    expect(trigger).toHaveBeenCalledTimes(1);
  });

  it('does nothing when disabled from the start', async () => {
    hook({ shortcut: T, onTrigger: vi.fn(), enabled: false });
    await settle();
    expect(shell.calls).toEqual([]);
    expect(lines).toEqual([]);
  });

  it('logs a failed disabling and keeps the mark, so the next disable tries again', async () => {
    const trigger = vi.fn();
    const h = hook({ shortcut: T, onTrigger: trigger });
    await settle();
    clearRecords();

    shell.failOnce('shell.shortcut.unregister', 'unregister refused');
    h.rerender({ shortcut: T, onTrigger: trigger, enabled: false });
    await settle();
    expect(lines).toEqual([`log: 🔴 [Shortcut] Disabling: ${T}`, 'error: ❌ [Shortcut] Disable failed: unregister refused']);
    expect(shortcuts.registeredShortcuts.has(T)).toBe(true);
    // The service still delivers, and the hook makes no test of its own.
    await press(T);
    expect(trigger).toHaveBeenCalledTimes(1);

    // Still marked, so enabling again needs no work ...
    clearRecords();
    h.rerender({ shortcut: T, onTrigger: trigger, enabled: true });
    await settle();
    expect(shell.calls).toEqual([]);

    // ... and disabling again unregisters it.
    h.rerender({ shortcut: T, onTrigger: trigger, enabled: false });
    await settle();
    expect(shell.registeredShortcuts()).toEqual([]);
    expect(shortcuts.registeredShortcuts.size).toBe(0);
  });

  it('runs a new trigger at the next press without registering again', async () => {
    const first = vi.fn();
    const second = vi.fn();
    const h = hook({ shortcut: T, onTrigger: first });
    await settle();
    clearRecords();

    h.rerender({ shortcut: T, onTrigger: second });
    await settle();
    expect(shell.calls).toEqual([]);
    expect(lines).toEqual([]);

    await press(T);
    expect(first).not.toHaveBeenCalled();
    expect(second).toHaveBeenCalledTimes(1);
  });

  it('takes back an accelerator left registered by an earlier page', async () => {
    shell.preRegister(T);
    const trigger = vi.fn();
    hook({ shortcut: T, onTrigger: trigger });
    await settle();

    expect(shortcutCalls()).toEqual([`is_registered ${T}`, `unregister ${T}`, `register ${T}`]);
    expect(lines).toContain(`log: ✅ [Shortcut] Registered OK: ${T}`);
    await press(T);
    expect(trigger).toHaveBeenCalledTimes(1);
  });

  it('takes over from a page that went away without unregistering', async () => {
    const earlier = vi.fn();
    const page1 = hook({ shortcut: T, onTrigger: earlier });
    await settle();
    page1.unmount();
    // Its registration outlives it.
    expect(shell.registeredShortcuts()).toEqual([T]);

    await freshPage();
    const later = vi.fn();
    hook({ shortcut: T, onTrigger: later });
    await settle();
    await press(T);
    expect(later).toHaveBeenCalledTimes(1);
    expect(earlier).not.toHaveBeenCalled();
  });

  it('registers without a check failing it when the is-registered question fails', async () => {
    shell.failOnce('shell.shortcut.is_registered', 'service unavailable');
    hook({ shortcut: T, onTrigger: vi.fn() });
    await settle();
    expect(shortcutCalls()).toEqual([`is_registered ${T}`, `register ${T}`]);
    expect(shell.registeredShortcuts()).toEqual([T]);
  });
});

describe('two hooks of one page', () => {
  it('the first registers a shared accelerator; the second takes it over silently', async () => {
    const first = vi.fn();
    const second = vi.fn();
    hook({ shortcut: T, onTrigger: first });
    const b = hook({ shortcut: T, onTrigger: second });
    await settle();

    expect(shortcutCalls()).toEqual([`is_registered ${T}`, `register ${T}`]);
    expect(lines).toEqual([
      `log: 🔑 [Shortcut] Registering: ${T} on macOS`,
      `log: ✅ [Shortcut] Registered OK: ${T}`,
    ]);
    await press(T);
    expect(first).toHaveBeenCalledTimes(1);
    expect(second).not.toHaveBeenCalled();

    // Moving the second away unregisters the shared one: the first's presses stop.
    b.rerender({ shortcut: E, onTrigger: second });
    await settle();
    expect(shell.registeredShortcuts()).toEqual([E]);
    expect(await press(T)).toBe(false);
    await press(E);
    expect(second).toHaveBeenCalledTimes(1);
    expect(first).toHaveBeenCalledTimes(1);
  });

  it('disabling both unregisters the shared accelerator once', async () => {
    const a = hook({ shortcut: T, onTrigger: vi.fn() });
    const b = hook({ shortcut: T, onTrigger: vi.fn() });
    await settle();
    clearRecords();

    a.rerender({ shortcut: T, onTrigger: vi.fn(), enabled: false });
    b.rerender({ shortcut: T, onTrigger: vi.fn(), enabled: false });
    await settle();
    expect(shortcutCalls()).toEqual([`unregister ${T}`]);
    expect(lines).toEqual([`log: 🔴 [Shortcut] Disabling: ${T}`, `log: ✅ [Shortcut] Disabled OK: ${T}`]);
  });
});

describe('registration work runs one change at a time', () => {
  // Holds the next is-registered answer until the test lets it go.
  function holdNextQuestion(): () => void {
    let release!: () => void;
    const answer = new Promise<boolean>((resolve) => {
      release = () => resolve(false);
    });
    shell.once('shell.shortcut.is_registered', () => answer);
    return release;
  }

  it('a change made while the service is answering waits for the earlier one', async () => {
    const release = holdNextQuestion();
    const trigger = vi.fn();
    const h = hook({ shortcut: T, onTrigger: trigger });
    await waitFor(() => expect(shortcutCalls()).toEqual([`is_registered ${T}`]));

    h.rerender({ shortcut: E, onTrigger: trigger });
    await shell.settle();
    expect(shortcutCalls()).toEqual([`is_registered ${T}`]);

    release();
    await settle();
    await settle();
    expect(shortcutCalls()).toEqual([
      `is_registered ${T}`,
      `register ${T}`,
      `unregister ${T}`,
      `is_registered ${E}`,
      `register ${E}`,
    ]);
    expect(shell.registeredShortcuts()).toEqual([E]);
    expect([...shortcuts.registeredShortcuts.keys()]).toEqual([E]);
  });

  it('two hooks asking for one accelerator at once register it once', async () => {
    const release = holdNextQuestion();
    hook({ shortcut: T, onTrigger: vi.fn() });
    hook({ shortcut: T, onTrigger: vi.fn() });
    await waitFor(() => expect(shortcutCalls()).toEqual([`is_registered ${T}`]));

    release();
    await settle();
    await settle();
    expect(shortcutCalls()).toEqual([`is_registered ${T}`, `register ${T}`]);
    expect(lines.filter((l) => l.startsWith('error'))).toEqual([]);
  });
});
