import { act, renderHook } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { useAutoSave, type AutoSaveOptions } from './auto-save';

const advance = (ms: number) => act(() => vi.advanceTimersByTimeAsync(ms));

beforeEach(() => {
  vi.useFakeTimers();
  vi.spyOn(console, 'log').mockImplementation(() => undefined);
});

afterEach(() => {
  vi.useRealTimers();
  vi.restoreAllMocks();
});

describe('useAutoSave after a failed load', () => {
  it('does not save when the load ends, but saves the next change', async () => {
    const first = vi.fn(() => Promise.resolve());
    const second = vi.fn(() => Promise.resolve());
    const hook = renderHook((p: AutoSaveOptions) => useAutoSave(p), {
      initialProps: { save: first, loaded: false, loadFailed: false },
    });
    hook.rerender({ save: first, loaded: true, loadFailed: true });
    await advance(5000);
    expect(first).not.toHaveBeenCalled();
    expect(hook.result.current).toBe('idle');

    hook.rerender({ save: second, loaded: true, loadFailed: true });
    await advance(500);
    expect(second).toHaveBeenCalledTimes(1);
    expect(hook.result.current).toBe('saved');
  });
});
