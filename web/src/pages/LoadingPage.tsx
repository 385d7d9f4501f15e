// The loading window's page: shows that a job is under way, counts the
// seconds, and lets the user cancel by emitting "translation-cancel" to every
// window. It knows nothing of the job itself.

import { useCallback, useEffect, useRef, useState } from 'react';
import { emit, onFocusChanged, type Unlisten } from '../shell';
import { APP_CONFIG } from '../tables';
import { ICON_DATA_URL } from './loading/icon';

const CANCEL_EVENT = 'translation-cancel';
const DOTS_MS = 250;
const COUNT_MS = 100;
// Shown late so that a quick job does not flash a button at the user.
const CANCEL_AFTER_S = 2;

function requestCancel(): void {
  emit(CANCEL_EVENT).catch((error: unknown) => console.error('[Loading] Failed to request cancel:', error));
}

export function LoadingPage() {
  const [dots, setDots] = useState('');
  const [elapsedSeconds, setElapsedSeconds] = useState(0);
  const startTime = useRef(Date.now());

  useEffect(() => {
    startTime.current = Date.now();
    setElapsedSeconds(0);

    const dotsTimer = setInterval(() => setDots((d) => (d.length >= 3 ? '' : `${d}.`)), DOTS_MS);
    const countTimer = setInterval(
      () => setElapsedSeconds(Math.floor((Date.now() - startTime.current) / 1000)),
      COUNT_MS,
    );

    // Each job shows the same window again; gaining focus starts its count
    // anew. A window shown without focus keeps counting from before.
    let active = true;
    let unlisten: Unlisten | undefined;
    onFocusChanged((focused) => {
      if (!active || !focused) return;
      startTime.current = Date.now();
      setElapsedSeconds(0);
    }).then(
      (stop) => {
        if (active) unlisten = stop;
        else stop();
      },
      (error: unknown) => console.error('[Loading] Failed to follow focus:', error),
    );

    const onKey = (e: KeyboardEvent) => {
      if (e.key === 'Escape') requestCancel();
    };
    window.addEventListener('keydown', onKey);

    return () => {
      active = false;
      clearInterval(dotsTimer);
      clearInterval(countTimer);
      unlisten?.();
      window.removeEventListener('keydown', onKey);
    };
  }, []);

  const cancel = useCallback(() => requestCancel(), []);

  return (
    <div className="flex h-screen w-full items-center justify-center overflow-hidden rounded-2xl bg-[#1a1a1a]">
      <div className="flex flex-col items-center gap-2 px-4 py-3 text-white">
        <div className="relative h-14 w-14">
          <svg className="absolute inset-0 animate-spin" width="56" height="56" viewBox="0 0 56 56" aria-hidden="true">
            <circle cx="28" cy="28" r="24" fill="none" stroke="#3b82f6" strokeOpacity="0.2" strokeWidth="3" />
            <circle
              cx="28"
              cy="28"
              r="24"
              fill="none"
              stroke="#3b82f6"
              strokeWidth="3"
              strokeLinecap="round"
              strokeDasharray="75 113"
            />
          </svg>
          <img
            src={ICON_DATA_URL}
            alt={APP_CONFIG.APP_NAME}
            width={32}
            height={32}
            className="absolute left-1/2 top-1/2 z-10 h-8 w-8 -translate-x-1/2 -translate-y-1/2"
          />
        </div>
        <div className="text-xs font-medium">{`Translating${dots}`}</div>
        {elapsedSeconds >= 1 && <div className="text-[10px] text-white/40">{`${elapsedSeconds}s`}</div>}
        {elapsedSeconds >= CANCEL_AFTER_S && (
          <button
            type="button"
            onClick={cancel}
            className="rounded-full px-2.5 py-0.5 text-[10px] text-white/50 transition-colors duration-150 hover:bg-white/10 hover:text-white"
          >
            Cancel
          </button>
        )}
      </div>
    </div>
  );
}
