// Global accelerators: keeps the global-shortcut service's registrations in
// line with what each hook of this page asks for, and hands presses to the
// hook's current trigger.

import { useEffect, useLayoutEffect, useRef } from 'react';
import { globalShortcut, type ShortcutEvent } from './shell';

// Characters that are dead keys on common layouts: the service can register
// them, but the user could never press the accelerator reliably.
const DEAD_KEYS = ['\u00B4', '\u0060', '~', '\u00A7', '\u00B1'];

const PLATFORM = 'macOS';

/** Whether the accelerator may be handed to the global-shortcut service at all. */
export function isRegistrableShortcut(shortcut: string | null | undefined): boolean {
  if (!shortcut) return false;
  if (shortcut.length < 3) return false;
  if (shortcut.split('+').length < 2) return false;
  return !DEAD_KEYS.some((c) => shortcut.includes(c));
}

/**
 * The accelerators a hook of this page has registered with the service. Shared
 * by every hook of the page, so that two hooks asking for the same
 * accelerator register it once.
 */
export const registeredShortcuts = new Map<string, true>();

// The page's registration work, one change at a time in the order the
// changes arise, across all hooks: otherwise two hooks racing for the same
// accelerator, or a quick change while the service is still answering, could
// leave a registration that no mark knows of.
let work: Promise<void> = Promise.resolve();

function enqueue(task: () => Promise<void>): void {
  // The steps catch and log their own failures; this only keeps the chain alive.
  work = work.then(task).catch(() => undefined);
}

/** Resolves once every registration change that has arisen so far has been carried out. */
export function shortcutWorkDone(): Promise<void> {
  return work;
}

export interface GlobalShortcutOptions {
  shortcut: string;
  onTrigger: () => unknown;
  enabled?: boolean;
}

interface HookState {
  /** The accelerator this hook last registered or took over; kept through failures and disabling. */
  held: string | null;
  trigger: () => unknown;
}

async function disable(state: HookState): Promise<void> {
  const held = state.held;
  if (held === null || !registeredShortcuts.has(held)) return;
  console.log(`🔴 [Shortcut] Disabling: ${held}`);
  try {
    await globalShortcut.unregister([held]);
    registeredShortcuts.delete(held);
    console.log(`✅ [Shortcut] Disabled OK: ${held}`);
  } catch (error) {
    console.error('❌ [Shortcut] Disable failed:', error);
  }
}

async function isRegisteredWithService(shortcut: string): Promise<boolean> {
  try {
    return (await globalShortcut.isRegistered(shortcut)) === true;
  } catch {
    return false;
  }
}

async function apply(state: HookState, requested: string): Promise<void> {
  const held = state.held;
  if (!isRegistrableShortcut(requested)) return;
  if (requested === held && registeredShortcuts.has(requested)) return;

  if (held !== null && held !== requested) {
    try {
      await globalShortcut.unregister([held]);
      registeredShortcuts.delete(held);
    } catch {
      // The new accelerator matters more than the old one's leftovers.
    }
  }

  if (registeredShortcuts.has(requested)) {
    // Another hook of this page holds it; its trigger answers the presses.
    state.held = requested;
    return;
  }

  // A registration this page does not know of is a leftover of an earlier
  // page; its presses would go nowhere, so take it back first.
  if (await isRegisteredWithService(requested)) {
    try {
      await globalShortcut.unregister([requested]);
    } catch {
      // Registering below reports the failure if it still stands in the way.
    }
  }

  console.log(`🔑 [Shortcut] Registering: ${requested} on ${PLATFORM}`);
  try {
    await globalShortcut.register([requested], (event: ShortcutEvent) => {
      if (event.state !== 'Pressed') return;
      console.log(`⚡ [Shortcut] Triggered: ${requested}`);
      void state.trigger();
    });
  } catch (error) {
    console.error(`❌ [Shortcut] FAILED: ${requested}`, error);
    return;
  }
  state.held = requested;
  registeredShortcuts.set(requested, true);
  console.log(`✅ [Shortcut] Registered OK: ${requested}`);
}

/** Keeps `shortcut` registered while `enabled`, and calls the latest `onTrigger` on each press. */
export function useGlobalShortcut({ shortcut, onTrigger, enabled = true }: GlobalShortcutOptions): void {
  const state = useRef<HookState | null>(null);
  if (state.current === null) state.current = { held: null, trigger: onTrigger };

  // A new trigger takes effect at the next press, with no registration work.
  useLayoutEffect(() => {
    state.current!.trigger = onTrigger;
  });

  useEffect(() => {
    const s = state.current!;
    // Registrations outlive the component on purpose: the page keeps them
    // until it goes away, and a later page takes them back. So no clean-up,
    // and a development double run is only a second, idle pass.
    enqueue(() => (enabled ? apply(s, shortcut) : disable(s)));
  }, [shortcut, enabled]);
}
