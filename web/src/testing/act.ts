// Drives a rendered page in tests: lets the fake shell's replies and events
// reach it, and moves fake timers on, each inside React's act().
import { act } from '@testing-library/react';
import { vi } from 'vitest';
import type { FakeShell } from './fake-shell';

export async function settleIn(shell: FakeShell): Promise<void> {
  await act(async () => {
    await shell.settle();
  });
}

export async function advanceIn(shell: FakeShell, ms: number): Promise<void> {
  await act(async () => {
    vi.advanceTimersByTime(ms);
    await shell.settle();
  });
}
