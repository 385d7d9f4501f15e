// The page's one way to the native shell. Every other module reaches the
// shell through here, so tests replace this module's transport with a fake.

export type Unlisten = () => void;

export interface ShellEvent<T> {
  event: string;
  id: number;
  payload: T;
}

// What the shell injects into every page before its scripts run.
export interface ShellTransport {
  invoke(cmd: string, args: Record<string, unknown>): Promise<unknown>;
  transformCallback(fn: (payload: unknown) => void, once?: boolean): number;
  unregisterCallback(id: number): void;
}

declare global {
  interface Window {
    __SHELL_INTERNALS__?: ShellTransport;
  }
}

let override: ShellTransport | null = null;

// Tests put their fake transport in place here.
export function setTransport(transport: ShellTransport | null): void {
  override = transport;
}

function transport(): ShellTransport {
  const t = override ?? (typeof window === 'undefined' ? undefined : window.__SHELL_INTERNALS__);
  if (!t) throw new Error('shell transport is not available');
  return t;
}

/** Calls a native or service command; resolves with its JSON reply, rejects with its error text. */
export function invoke<T = unknown>(cmd: string, args: Record<string, unknown> = {}): Promise<T> {
  try {
    return transport().invoke(cmd, args) as Promise<T>;
  } catch (e) {
    return Promise.reject(e);
  }
}

/** Listens to an event that any window emitted; resolves with the function that stops listening. */
export async function listen<T>(event: string, handler: (e: ShellEvent<T>) => void): Promise<Unlisten> {
  const t = transport();
  const handlerId = t.transformCallback((p) => handler(p as ShellEvent<T>));
  let eventId: number;
  try {
    eventId = await invoke<number>('shell.event.listen', { event, handler: handlerId });
  } catch (e) {
    // Nothing will ever call it; don't keep it alive.
    t.unregisterCallback(handlerId);
    throw e;
  }
  let listening = true;
  return () => {
    if (!listening) return;
    listening = false;
    t.unregisterCallback(handlerId);
    void invoke('shell.event.unlisten', { event, eventId }).catch(() => undefined);
  };
}

/** Emits an event to every window's page. */
export async function emit(event: string, payload?: unknown): Promise<void> {
  await invoke('shell.event.emit', { event, payload: payload ?? null });
}

/** The application's version, as the shell reports it. */
export function getVersion(): Promise<string> {
  return invoke<string>('shell.app.version');
}

/** Tells when this window gains or loses the focus. */
export function onFocusChanged(handler: (focused: boolean) => void): Promise<Unlisten> {
  return listen<boolean>('shell://window-focus', (e) => handler(e.payload));
}

// --- Settings store -------------------------------------------------------

export class Store {
  constructor(readonly rid: number) {}

  /** The stored value, or undefined when the key is absent. */
  get<T = unknown>(key: string): Promise<T | undefined> {
    return invoke<[T, boolean]>('shell.store.get', { rid: this.rid, key }).then(([value, exists]) =>
      exists ? value : undefined,
    );
  }

  set(key: string, value: unknown): Promise<void> {
    return invoke('shell.store.set', { rid: this.rid, key, value }).then(() => undefined);
  }

  /** Writes the file to disk. */
  save(): Promise<void> {
    return invoke('shell.store.save', { rid: this.rid }).then(() => undefined);
  }
}

/** Opens a store file by name in the application's data directory. */
export async function loadStore(path: string): Promise<Store> {
  const rid = await invoke<number>('shell.store.load', { path });
  return new Store(rid);
}

// --- Global shortcuts -------------------------------------------------------

export interface ShortcutEvent {
  shortcut: string;
  id: number;
  state: 'Pressed' | 'Released';
}

// The page-side handler of each registered accelerator, so that unregistering
// also lets go of the handler. Kept per transport: a test's fresh fake shell
// starts with none.
const shortcutHandlers = new WeakMap<ShellTransport, Map<string, number>>();

function handlersOf(t: ShellTransport): Map<string, number> {
  let m = shortcutHandlers.get(t);
  if (!m) {
    m = new Map();
    shortcutHandlers.set(t, m);
  }
  return m;
}

// Drops the handlers that no registered accelerator uses any more (one
// register call may cover several accelerators with one handler).
function releaseHandlers(t: ShellTransport, ids: (number | undefined)[]): void {
  const live = new Set(handlersOf(t).values());
  for (const id of new Set(ids)) if (id !== undefined && !live.has(id)) t.unregisterCallback(id);
}

export const globalShortcut = {
  async register(shortcuts: string[], handler: (e: ShortcutEvent) => void): Promise<void> {
    const t = transport();
    const id = t.transformCallback((p) => handler(p as ShortcutEvent));
    try {
      await invoke('shell.shortcut.register', { shortcuts, handler: id });
    } catch (e) {
      t.unregisterCallback(id);
      throw e;
    }
    const handlers = handlersOf(t);
    const previous = shortcuts.map((s) => handlers.get(s));
    for (const s of shortcuts) handlers.set(s, id);
    releaseHandlers(t, previous);
  },
  async unregister(shortcuts: string[]): Promise<void> {
    const t = transport();
    await invoke('shell.shortcut.unregister', { shortcuts });
    const handlers = handlersOf(t);
    const previous = shortcuts.map((s) => handlers.get(s));
    for (const s of shortcuts) handlers.delete(s);
    releaseHandlers(t, previous);
  },
  isRegistered(shortcut: string): Promise<boolean> {
    return invoke<boolean>('shell.shortcut.is_registered', { shortcut });
  },
};

// --- Clipboard --------------------------------------------------------------

export const clipboard = {
  /** The clipboard's plain text, or null when it holds none. */
  readText(): Promise<string | null> {
    return invoke<string | null>('shell.clipboard.read_text');
  },
  writeText(text: string): Promise<void> {
    return invoke('shell.clipboard.write_text', { text }).then(() => undefined);
  },
  /** How many times the clipboard's content has changed, by any program, since the shell started. */
  changeCount(): Promise<number> {
    return invoke<number>('shell.clipboard.change_count');
  },
};

// --- Notifications ----------------------------------------------------------

export type NotificationPermission = 'granted' | 'denied' | 'default';

export const notification = {
  isPermissionGranted(): Promise<boolean> {
    return invoke<boolean>('shell.notification.is_permission_granted');
  },
  requestPermission(): Promise<NotificationPermission> {
    return invoke<NotificationPermission>('shell.notification.request_permission');
  },
  notify(title: string, body: string): Promise<void> {
    return invoke('shell.notification.notify', { title, body }).then(() => undefined);
  },
};

// --- Opening addresses ------------------------------------------------------

export const opener = {
  open(path: string, withApp?: string): Promise<void> {
    return invoke('shell.opener.open', { path, with: withApp ?? null }).then(() => undefined);
  },
};
