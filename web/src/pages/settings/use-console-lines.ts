// The settings page's copy of its own console output.

import { useCallback, useEffect, useState } from 'react';
import { appendLine, mirrorConsole } from './console-mirror';

export interface ConsoleLines {
  lines: string[];
  clear(): void;
}

export function useConsoleLines(): ConsoleLines {
  const [lines, setLines] = useState<string[]>([]);

  useEffect(() => {
    let pending: string[] = [];
    let scheduled = false;
    // Lines are handed to the state a moment later, never from inside the
    // logging call: that call may come while another component renders.
    const restore = mirrorConsole((line) => {
      pending.push(line);
      if (scheduled) return;
      scheduled = true;
      queueMicrotask(() => {
        scheduled = false;
        const batch = pending;
        pending = [];
        setLines((held) => batch.reduce(appendLine, held));
      });
    });
    return restore;
  }, []);

  const clear = useCallback(() => setLines([]), []);
  return { lines, clear };
}
