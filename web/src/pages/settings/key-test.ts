// The live test of the chosen provider's API key: one short translation a
// moment after the key, the provider or the model last changed.

import { useEffect, useState } from 'react';
import { translateText } from '../../providers';

export type KeyTestStatus = 'idle' | 'testing' | 'valid' | 'invalid';

export const KEY_TEST_DELAY_MS = 1500;
/** Shorter keys are still being typed; they are not worth a request. */
export const MIN_TESTED_KEY_LENGTH = 10;

export function useKeyTest(key: string | null | undefined, provider: string, model: string): KeyTestStatus {
  const [status, setStatus] = useState<KeyTestStatus>('idle');

  useEffect(() => {
    setStatus('idle');
    if (!key || key.length < MIN_TESTED_KEY_LENGTH) return;
    const timer = setTimeout(() => {
      setStatus('testing');
      // Not cancellable: a test under way runs to its end, and the last one
      // to end sets the mark.
      translateText({ text: 'Hi', sourceLang: 'en', targetLang: 'id', apiKey: key, provider, model }).then(
        () => {
          setStatus('valid');
          console.log('[API Test] Valid!');
        },
        (error: unknown) => {
          setStatus('invalid');
          console.error('[API Test] Invalid:', error);
        },
      );
    }, KEY_TEST_DELAY_MS);
    return () => clearTimeout(timer);
  }, [key, provider, model]);

  return status;
}
