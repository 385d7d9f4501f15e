// Thin wrappers over the native commands the translation job drives. They add
// nothing: an answer or a rejection (the native error text) reaches the caller
// unchanged, and the caller decides what a failure means.

import { invoke } from './shell';

/** The name of the application the user was working in. */
export function captureForegroundApp(): Promise<string> {
  return invoke<string>('capture_foreground_hwnd');
}

export function simulateCopy(): Promise<void> {
  return invoke('simulate_copy').then(() => undefined);
}

export function simulatePaste(): Promise<void> {
  return invoke('simulate_paste').then(() => undefined);
}

/** A description of the target for the log; only ever logged. */
export function debugTerminalInfo(): Promise<string> {
  return invoke<string>('debug_terminal_info');
}

export interface NativeCommands {
  simulateCopy(): Promise<void>;
  simulatePaste(): Promise<void>;
}

const COMMANDS: NativeCommands = Object.freeze({ simulateCopy, simulatePaste });

export function useNativeCommands(): NativeCommands {
  return COMMANDS;
}
