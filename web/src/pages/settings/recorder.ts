// Records an accelerator from the keys the user presses on the settings page.

import { useCallback, useEffect, useRef, useState } from 'react';

export type RecordingTarget = 'translate' | 'popup' | 'terminal';

const MODIFIER_KEYS = new Set(['Meta', 'Control', 'Alt', 'Shift']);

export type KeyState = Pick<KeyboardEvent, 'metaKey' | 'ctrlKey' | 'altKey' | 'shiftKey' | 'key'>;

/** The accelerator parts of one key event, in the stored order. */
export function partsFromKeyEvent(e: KeyState): string[] {
  const parts: string[] = [];
  if (e.metaKey) parts.push('CommandOrControl');
  else if (e.ctrlKey) parts.push('Control');
  if (e.altKey) parts.push('Alt');
  if (e.shiftKey) parts.push('Shift');
  if (!MODIFIER_KEYS.has(e.key)) parts.push(e.key.length === 1 ? e.key.toUpperCase() : e.key);
  return parts;
}

export interface ShortcutRecorder {
  recordingTarget: RecordingTarget | null;
  recordedKeys: string[];
  start(target: RecordingTarget): void;
  cancel(): void;
}

/**
 * While recording, every key event of the page is taken before any element
 * sees it. A release with at least two parts held hands the accelerator to
 * `onRecorded` and ends the recording.
 */
export function useShortcutRecorder(onRecorded: (target: RecordingTarget, accelerator: string) => void): ShortcutRecorder {
  const [recordingTarget, setRecordingTarget] = useState<RecordingTarget | null>(null);
  const [recordedKeys, setRecordedKeys] = useState<string[]>([]);
  const keysRef = useRef<string[]>([]);
  const recordedRef = useRef(onRecorded);
  recordedRef.current = onRecorded;

  const setKeys = (keys: string[]) => {
    keysRef.current = keys;
    setRecordedKeys(keys);
  };

  useEffect(() => {
    if (recordingTarget === null) return;
    const onDown = (e: KeyboardEvent) => {
      e.preventDefault();
      e.stopPropagation();
      setKeys(partsFromKeyEvent(e));
    };
    const onUp = (e: KeyboardEvent) => {
      e.preventDefault();
      const keys = keysRef.current;
      if (keys.length < 2) return;
      setKeys([]);
      setRecordingTarget(null);
      recordedRef.current(recordingTarget, keys.join('+'));
    };
    window.addEventListener('keydown', onDown, true);
    window.addEventListener('keyup', onUp, true);
    return () => {
      window.removeEventListener('keydown', onDown, true);
      window.removeEventListener('keyup', onUp, true);
    };
  }, [recordingTarget]);

  const start = useCallback((target: RecordingTarget) => {
    setKeys([]);
    setRecordingTarget(target);
  }, []);

  const cancel = useCallback(() => {
    setKeys([]);
    setRecordingTarget(null);
  }, []);

  return { recordingTarget, recordedKeys, start, cancel };
}
