import { act, renderHook } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { useKeyTest } from './key-test';

const { translateText } = vi.hoisted(() => ({ translateText: vi.fn() }));
vi.mock('../../providers', () => ({ translateText }));

interface Inputs {
  apiKey: string | null;
  provider: string;
  model: string;
}

function renderKeyTest(initial: Inputs) {
  return renderHook((p: Inputs) => useKeyTest(p.apiKey, p.provider, p.model), { initialProps: initial });
}

const advance = (ms: number) => act(() => vi.advanceTimersByTimeAsync(ms));

beforeEach(() => {
  vi.useFakeTimers();
  translateText.mockReset();
  translateText.mockResolvedValue({ translatedText: 'Halo' });
  vi.spyOn(console, 'log').mockImplementation(() => undefined);
  vi.spyOn(console, 'error').mockImplementation(() => undefined);
});

afterEach(() => {
  vi.useRealTimers();
  vi.restoreAllMocks();
});

describe('useKeyTest', () => {
  it('tests a key of ten characters once, 1,500 ms after its last change', async () => {
    const hook = renderKeyTest({ apiKey: 'gsk_12345', provider: 'groq', model: 'm' });
    await advance(5000);
    expect(translateText).not.toHaveBeenCalled();
    expect(hook.result.current).toBe('idle');

    hook.rerender({ apiKey: 'gsk_123456', provider: 'groq', model: 'm' });
    await advance(1000);
    hook.rerender({ apiKey: 'gsk_1234567', provider: 'groq', model: 'm' });
    await advance(1499);
    expect(translateText).not.toHaveBeenCalled();
    await advance(1);
    expect(translateText).toHaveBeenCalledTimes(1);
    expect(translateText).toHaveBeenCalledWith({
      text: 'Hi',
      sourceLang: 'en',
      targetLang: 'id',
      apiKey: 'gsk_1234567',
      provider: 'groq',
      model: 'm',
    });
    expect(hook.result.current).toBe('valid');
  });

  it('restarts the wait when the provider or model changes, and clears the mark at once', async () => {
    const hook = renderKeyTest({ apiKey: 'gsk_1234567890', provider: 'groq', model: 'a' });
    await advance(1500);
    expect(hook.result.current).toBe('valid');

    hook.rerender({ apiKey: 'gsk_1234567890', provider: 'groq', model: 'b' });
    expect(hook.result.current).toBe('idle');
    await advance(1000);
    hook.rerender({ apiKey: 'gsk_1234567890', provider: 'openrouter', model: 'b' });
    await advance(1499);
    expect(translateText).toHaveBeenCalledTimes(1);
    await advance(1);
    expect(translateText).toHaveBeenCalledTimes(2);
    expect(translateText.mock.calls[1][0]).toMatchObject({ provider: 'openrouter', model: 'b' });

    hook.rerender({ apiKey: null, provider: 'openai', model: 'b' });
    expect(hook.result.current).toBe('idle');
    await advance(5000);
    expect(translateText).toHaveBeenCalledTimes(2);
  });

  it('shows "testing" while the request runs and "invalid" when it fails', async () => {
    let fail!: (e: Error) => void;
    translateText.mockReturnValue(new Promise((_resolve, reject) => (fail = reject)));
    const hook = renderKeyTest({ apiKey: 'sk-1234567890', provider: 'openai', model: 'gpt-4o' });
    await advance(1500);
    expect(hook.result.current).toBe('testing');
    await act(async () => fail(new Error('Invalid API key')));
    expect(hook.result.current).toBe('invalid');
    expect(console.error).toHaveBeenCalledWith('[API Test] Invalid:', new Error('Invalid API key'));
  });

  it('starts no test after the component went away', async () => {
    const hook = renderKeyTest({ apiKey: 'sk-1234567890', provider: 'openai', model: 'gpt-4o' });
    hook.unmount();
    await advance(5000);
    expect(translateText).not.toHaveBeenCalled();
  });
});
