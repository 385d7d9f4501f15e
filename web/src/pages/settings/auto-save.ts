// Saves the settings shortly after the last change made on the settings page.

import { useEffect, useRef, useState } from 'react';

export type SaveStatus = 'idle' | 'saving' | 'saved';

export const AUTO_SAVE_DELAY_MS = 500;
export const SAVED_SHOWN_MS = 1500;

export interface AutoSaveOptions {
  /** `save` of the page's own useSettings: a new function whenever a setting changed. */
  save: () => Promise<void>;
  /** Nothing is scheduled before the stored settings have been applied. */
  loaded: boolean;
  /**
   * The stored record could not be read. Then the end of the load is not a
   * reason to save: writing now would put defaults over a record that may
   * still be intact. A change the user makes afterwards is saved as usual.
   */
  loadFailed?: boolean;
}

/** Drives the automatic saving; gives the save status shown in the top bar. */
export function useAutoSave({ save, loaded, loadFailed = false }: AutoSaveOptions): SaveStatus {
  const [status, setStatus] = useState<SaveStatus>('idle');
  const latestSave = useRef(save);
  latestSave.current = save;
  // Saves run one after another, each with the newest settings when its turn
  // comes, so a slow earlier save can never land over a newer one.
  const queue = useRef<Promise<void>>(Promise.resolve());
  const idleTimers = useRef(new Set<ReturnType<typeof setTimeout>>());
  // The settings as they were when a failed load ended; saving them is what
  // must not happen.
  const unsafeSave = useRef<(() => Promise<void>) | null>(null);

  useEffect(() => {
    if (!loaded) return;
    if (loadFailed && unsafeSave.current === null) unsafeSave.current = save;
    if (save === unsafeSave.current) return;

    const timer = setTimeout(() => {
      setStatus('saving');
      const run = queue.current.then(() => latestSave.current());
      queue.current = run.catch(() => undefined);
      run.then(
        () => {
          setStatus('saved');
          console.log('[AutoSave] Settings saved');
          // Each success hides its own mark; a later one does not move it.
          const idle = setTimeout(() => {
            idleTimers.current.delete(idle);
            setStatus('idle');
          }, SAVED_SHOWN_MS);
          idleTimers.current.add(idle);
        },
        (error: unknown) => {
          console.error('[AutoSave] Failed:', error);
          setStatus('idle');
        },
      );
    }, AUTO_SAVE_DELAY_MS);
    return () => clearTimeout(timer);
  }, [loaded, loadFailed, save]);

  useEffect(() => {
    const timers = idleTimers.current;
    return () => {
      for (const t of timers) clearTimeout(t);
      timers.clear();
    };
  }, []);

  return status;
}
