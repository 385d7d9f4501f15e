// An in-memory shell for page tests. It speaks the same transport as the
// native shell (invoke, transformCallback, unregisterCallback), so the page's
// modules run unchanged on top of it.
//
//   const shell = new FakeShell();
//   shell.install();                       // this page is the "settings" window
//   shell.reply('capture_foreground_hwnd', 'TextEdit');
//   shell.fail('simulate_paste', 'osascript failed');
//   ...
//   shell.callsOf('play_sound')            // [{ soundType: 'start' }, ...]
//   shell.uninstall();
//
// Commands answer in this order: a reply queued with `once`, then a handler set
// with `on`/`reply`/`fail`, then the fake's own services (events, store,
// shortcuts, clipboard, notifications, opener, version). A program command
// (a name without the "shell." prefix) that nobody scripted answers null; an
// unknown "shell.*" command is refused, as the shell refuses it.
//
// Arguments, replies and event payloads go through JSON on the way, as they
// do over the real channel, so a value that would not survive the trip shows
// up in a test. Rejections carry a text, as the shell's do.

import { setTransport, type ShellTransport } from '../shell';

export type Args = Record<string, unknown>;
/** Answers one call: return (or resolve with) the reply; throw (or reject) to fail it. */
export type CommandHandler = (args: Args, window: string) => unknown;

export interface Call {
  window: string;
  cmd: string;
  args: Args;
}

interface Callback {
  fn: (payload: unknown) => void;
  once: boolean;
}

interface Listener {
  window: string;
  event: string;
  eventId: number;
  handler: number;
}

interface StoreFile {
  memory: Map<string, unknown>;
  disk: Map<string, unknown> | null;
}

export const FOCUS_EVENT = 'shell://window-focus';

function clone<T>(value: T): T {
  return value === undefined ? value : (JSON.parse(JSON.stringify(value)) as T);
}

function errorText(e: unknown): string {
  if (typeof e === 'string') return e;
  if (e instanceof Error) return e.message;
  return String(e);
}

/** One window's page end of the channel. */
export class FakeWindow implements ShellTransport {
  private readonly callbacks = new Map<number, Callback>();
  private nextCallback = 1;

  constructor(
    readonly label: string,
    private readonly shell: FakeShell,
  ) {}

  invoke(cmd: string, args: Args = {}): Promise<unknown> {
    return this.shell.dispatch(this, cmd, args);
  }

  transformCallback(fn: (payload: unknown) => void, once = false): number {
    const id = this.nextCallback++;
    this.callbacks.set(id, { fn, once });
    return id;
  }

  unregisterCallback(id: number): void {
    this.callbacks.delete(id);
  }

  /** Whether a callback with this id is still alive. */
  hasCallback(id: number): boolean {
    return this.callbacks.has(id);
  }

  /** How many callbacks this page keeps alive (listeners, shortcut handlers). */
  callbackCount(): number {
    return this.callbacks.size;
  }

  /** Calls a callback the way the shell does: later, with a JSON copy of the payload. */
  fire(id: number, payload: unknown): void {
    const text = JSON.stringify(payload ?? null);
    void Promise.resolve().then(() => {
      const c = this.callbacks.get(id);
      if (!c) return;
      if (c.once) this.callbacks.delete(id);
      c.fn(JSON.parse(text));
    });
  }
}

export class FakeShell {
  /** Every call of every window, in the order they arrived. */
  readonly calls: Call[] = [];
  version = '1.0.12';
  /** The clipboard's plain text; null when it holds none. */
  clipboardText: string | null = null;
  /** How many times the clipboard changed: each write, and each `copyIn`. */
  clipboardChanges = 0;
  /** What is_permission_granted answers. */
  permissionGranted = true;
  /** What request_permission answers (and, when "granted", grants). */
  permissionAnswer: 'granted' | 'denied' | 'default' = 'granted';
  readonly notifications: { title: string; body: string }[] = [];

  private readonly windows = new Map<string, FakeWindow>();
  private readonly handlers = new Map<string, CommandHandler>();
  private readonly queued = new Map<string, CommandHandler[]>();
  private readonly listeners: Listener[] = [];
  private readonly files = new Map<string, StoreFile>();
  private readonly resources = new Map<number, string>();
  private readonly shortcuts = new Map<string, { window: string; handler: number }>();
  private nextEventId = 1;
  private nextRid = 1;
  private installed = false;

  /** The window with this label; created on first use. */
  window(label = 'settings'): FakeWindow {
    let w = this.windows.get(label);
    if (!w) {
      w = new FakeWindow(label, this);
      this.windows.set(label, w);
    }
    return w;
  }

  /** Makes the page under test the page of this window. */
  install(label = 'settings'): FakeWindow {
    const w = this.window(label);
    setTransport(w);
    window.__SHELL_INTERNALS__ = w;
    this.installed = true;
    return w;
  }

  uninstall(): void {
    if (!this.installed) return;
    setTransport(null);
    delete window.__SHELL_INTERNALS__;
    this.installed = false;
  }

  // --- scripting -------------------------------------------------------------

  /** Answers every later call of `cmd` with `handler`. */
  on(cmd: string, handler: CommandHandler): this {
    this.handlers.set(cmd, handler);
    return this;
  }

  /** Answers the next call of `cmd` (only that one) with `handler`; queues up. */
  once(cmd: string, handler: CommandHandler): this {
    const q = this.queued.get(cmd) ?? [];
    q.push(handler);
    this.queued.set(cmd, q);
    return this;
  }

  reply(cmd: string, value: unknown): this {
    return this.on(cmd, () => value);
  }

  fail(cmd: string, error: string): this {
    return this.on(cmd, () => {
      throw error;
    });
  }

  replyOnce(cmd: string, value: unknown): this {
    return this.once(cmd, () => value);
  }

  failOnce(cmd: string, error: string): this {
    return this.once(cmd, () => {
      throw error;
    });
  }

  /** Drops what `on`, `reply` and `fail` set for `cmd`; its default answer comes back. */
  restore(cmd: string): this {
    this.handlers.delete(cmd);
    this.queued.delete(cmd);
    return this;
  }

  /** The arguments of every call of `cmd`, in order. */
  callsOf(cmd: string): Args[] {
    return this.calls.filter((c) => c.cmd === cmd).map((c) => c.args);
  }

  /** The names of all calls, in order; handy for checking a sequence. */
  commandNames(filter: (cmd: string) => boolean = () => true): string[] {
    return this.calls.map((c) => c.cmd).filter(filter);
  }

  /** A copy in another application: the clipboard changes to `text`. */
  copyIn(text: string): void {
    this.clipboardText = text;
    this.clipboardChanges++;
  }

  // --- events ----------------------------------------------------------------

  /** Sends an event to every window's listeners, as an emit from any page would. */
  emit(event: string, payload: unknown = null): void {
    for (const l of this.listeners) {
      if (l.event === event) this.window(l.window).fire(l.handler, { event, id: l.eventId, payload });
    }
  }

  /** Tells one window that it gained or lost the focus. */
  focus(label: string, focused: boolean): void {
    for (const l of this.listeners) {
      if (l.event === FOCUS_EVENT && l.window === label) {
        this.window(label).fire(l.handler, { event: FOCUS_EVENT, id: l.eventId, payload: focused });
      }
    }
  }

  /** How many listeners of this event are alive, in one window or in all. */
  listenerCount(event: string, label?: string): number {
    return this.listeners.filter(
      (l) => l.event === event && (label === undefined || l.window === label) && this.window(l.window).hasCallback(l.handler),
    ).length;
  }

  // --- global shortcuts --------------------------------------------------------

  /** Presses (or releases) a registered accelerator; returns false when none is registered. */
  press(shortcut: string, state: 'Pressed' | 'Released' = 'Pressed'): boolean {
    const r = this.shortcuts.get(shortcut);
    if (!r) return false;
    this.window(r.window).fire(r.handler, { shortcut, id: r.handler, state });
    return true;
  }

  registeredShortcuts(): string[] {
    return [...this.shortcuts.keys()];
  }

  /** A registration left behind, as by an earlier page of the same program. */
  preRegister(shortcut: string): void {
    this.shortcuts.set(shortcut, { window: '(gone)', handler: 0 });
  }

  // --- settings store ----------------------------------------------------------

  /** Puts a file with this content on disk (and in memory), as though an earlier run saved it. */
  seedFile(path: string, content: Record<string, unknown>): void {
    const entries = Object.entries(clone(content));
    this.files.set(path, { memory: new Map(entries), disk: new Map(entries) });
  }

  /** The file's current content as the service holds it, saved or not; undefined when never opened or seeded. */
  file(path: string): Record<string, unknown> | undefined {
    const f = this.files.get(path);
    return f ? clone(Object.fromEntries(f.memory)) : undefined;
  }

  /** The content last saved to disk; undefined when nothing was ever saved. */
  savedFile(path: string): Record<string, unknown> | undefined {
    const f = this.files.get(path);
    return f?.disk ? clone(Object.fromEntries(f.disk)) : undefined;
  }

  /** Waits until every reply and callback queued so far has been delivered. */
  async settle(rounds = 10): Promise<void> {
    for (let i = 0; i < rounds; i++) await Promise.resolve();
  }

  // --- the channel -------------------------------------------------------------

  /** @internal Called by a FakeWindow for every invoke. */
  dispatch(w: FakeWindow, cmd: string, rawArgs: Args): Promise<unknown> {
    let args: Args;
    try {
      // The real channel sends the arguments as JSON.
      args = JSON.parse(JSON.stringify(rawArgs ?? {})) as Args;
    } catch (e) {
      return Promise.reject(errorText(e));
    }
    this.calls.push({ window: w.label, cmd, args });
    const handler = this.queued.get(cmd)?.shift() ?? this.handlers.get(cmd) ?? this.builtin(cmd);
    return Promise.resolve()
      .then(() => handler(args, w.label))
      .then(
        (value) => clone(value === undefined ? null : value),
        (e: unknown) => Promise.reject(errorText(e)),
      );
  }

  private builtin(cmd: string): CommandHandler {
    if (!cmd.startsWith('shell.')) return () => null;
    const [, service, word] = cmd.split('.');
    const h = this.services[`${service}.${word}`];
    if (!h) {
      return () => {
        throw `command ${cmd} not allowed`;
      };
    }
    return h;
  }

  private storeOf(args: Args): StoreFile {
    const path = this.resources.get(Number(args.rid));
    if (path === undefined) throw `invalid args \`rid\` for command \`store\`: no store with id ${String(args.rid)}`;
    return this.files.get(path)!;
  }

  private openStore(path: string): number {
    if (!this.files.has(path)) this.files.set(path, { memory: new Map(), disk: null });
    const rid = this.nextRid++;
    this.resources.set(rid, path);
    return rid;
  }

  private readonly services: Record<string, CommandHandler> = {
    'app.version': () => this.version,

    'event.listen': (args, label) => {
      const eventId = this.nextEventId++;
      this.listeners.push({ window: label, event: String(args.event), eventId, handler: Number(args.handler) });
      return eventId;
    },
    'event.unlisten': (args, label) => {
      const i = this.listeners.findIndex((l) => l.window === label && l.eventId === args.eventId);
      if (i >= 0) this.listeners.splice(i, 1);
      return null;
    },
    'event.emit': (args) => {
      this.emit(String(args.event), args.payload ?? null);
      return null;
    },

    'store.load': (args) => this.openStore(String(args.path)),
    'store.get_store': (args) => {
      const path = String(args.path);
      for (const [rid, p] of this.resources) if (p === path) return rid;
      return null;
    },
    'store.get': (args) => {
      const f = this.storeOf(args);
      const key = String(args.key);
      return f.memory.has(key) ? [f.memory.get(key), true] : [null, false];
    },
    'store.set': (args) => {
      this.storeOf(args).memory.set(String(args.key), args.value ?? null);
      return null;
    },
    'store.has': (args) => this.storeOf(args).memory.has(String(args.key)),
    'store.delete': (args) => this.storeOf(args).memory.delete(String(args.key)),
    'store.keys': (args) => [...this.storeOf(args).memory.keys()],
    'store.values': (args) => [...this.storeOf(args).memory.values()],
    'store.entries': (args) => [...this.storeOf(args).memory.entries()],
    'store.length': (args) => this.storeOf(args).memory.size,
    'store.clear': (args) => {
      this.storeOf(args).memory.clear();
      return null;
    },
    'store.reset': (args) => {
      this.storeOf(args).memory.clear();
      return null;
    },
    'store.reload': (args) => {
      const f = this.storeOf(args);
      f.memory = new Map(f.disk ?? []);
      return null;
    },
    'store.save': (args) => {
      const f = this.storeOf(args);
      f.disk = new Map(clone([...f.memory.entries()]));
      return null;
    },

    'shortcut.register': (args, label) => {
      const list = args.shortcuts as string[];
      for (const s of list) if (this.shortcuts.has(s)) throw `shortcut \`${s}\` is already registered`;
      for (const s of list) this.shortcuts.set(s, { window: label, handler: Number(args.handler) });
      return null;
    },
    'shortcut.unregister': (args) => {
      for (const s of args.shortcuts as string[]) this.shortcuts.delete(s);
      return null;
    },
    'shortcut.unregister_all': () => {
      this.shortcuts.clear();
      return null;
    },
    'shortcut.is_registered': (args) => this.shortcuts.has(String(args.shortcut)),

    'clipboard.read_text': () => this.clipboardText,
    'clipboard.write_text': (args) => {
      this.copyIn(String(args.text));
      return null;
    },
    'clipboard.change_count': () => this.clipboardChanges,

    'notification.is_permission_granted': () => this.permissionGranted,
    'notification.request_permission': () => {
      if (this.permissionAnswer === 'granted') this.permissionGranted = true;
      return this.permissionAnswer;
    },
    'notification.notify': (args) => {
      this.notifications.push({ title: String(args.title), body: String(args.body ?? '') });
      return null;
    },

    'opener.open': () => null,
  };
}
