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
  const t = override ?? window.__SHELL_INTERNALS__;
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
  const eventId = await invoke<number>('shell.event.listen', { event, handler: handlerId });
  return () => {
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

  get<T = unknown>(key: string): Promise<T | undefined> {
    return invoke<[T, boolean]>('shell.store.get', { rid: this.rid, key }).then(([value, exists]) =>
      exists ? value : undefined,
    );
  }

  set(key: string, value: unknown): Promise<void> {
    return invoke('shell.store.set', { rid: this.rid, key, value }).then(() => undefined);
  }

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

export const globalShortcut = {
  register(shortcuts: string[], handler: (e: ShortcutEvent) => void): Promise<void> {
    const id = transport().transformCallback((p) => handler(p as ShortcutEvent));
    return invoke('shell.shortcut.register', { shortcuts, handler: id }).then(() => undefined);
  },
  unregister(shortcuts: string[]): Promise<void> {
    return invoke('shell.shortcut.unregister', { shortcuts }).then(() => undefined);
  },
  isRegistered(shortcut: string): Promise<boolean> {
    return invoke<boolean>('shell.shortcut.is_registered', { shortcut });
  },
};

// --- Clipboard --------------------------------------------------------------

export const clipboard = {
  readText(): Promise<string | null> {
    return invoke<string | null>('shell.clipboard.read_text');
  },
  writeText(text: string): Promise<void> {
    return invoke('shell.clipboard.write_text', { text }).then(() => undefined);
  },
};

// --- Notifications ----------------------------------------------------------

export const notification = {
  isPermissionGranted(): Promise<boolean> {
    return invoke<boolean>('shell.notification.is_permission_granted');
  },
  requestPermission(): Promise<'granted' | 'denied' | 'default'> {
    return invoke<'granted' | 'denied' | 'default'>('shell.notification.request_permission');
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
