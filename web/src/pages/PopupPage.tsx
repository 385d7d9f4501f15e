// The popup window's page: the result of a popup job, which it learns only
// from the "translation-result" event the settings window's job emits.

import { useCallback, useEffect, useRef, useState } from 'react';
import { Check, Copy, Languages } from 'lucide-react';
import { clipboard, invoke, listen, type Unlisten } from '../shell';
import { languageName } from '../tables';
import type { TranslationPayload } from '../translator';

const RESULT_EVENT = 'translation-result';
// The job emits 300 ms and 500 ms after showing the window; past this the
// page stops waiting and says it has nothing.
const WAIT_MS = 3000;
const COPIED_MS = 1500;

export function PopupPage() {
  const [payload, setPayload] = useState<TranslationPayload | null>(null);
  const [waiting, setWaiting] = useState(true);
  const [copied, setCopied] = useState(false);
  const copyTimers = useRef(new Set<ReturnType<typeof setTimeout>>());
  const mounted = useRef(false);

  useEffect(() => {
    mounted.current = true;
    let active = true;
    let unlisten: Unlisten | undefined;
    listen<TranslationPayload>(RESULT_EVENT, (e) => {
      if (!active) return;
      console.log('[Popup] Received translation:', e.payload);
      setPayload(e.payload);
      setWaiting(false);
    }).then(
      (stop) => {
        // Unmounted while the subscription was on its way.
        if (active) unlisten = stop;
        else stop();
      },
      (error: unknown) => console.error('[Popup] Failed to listen for translations:', error),
    );
    const waitTimer = setTimeout(() => setWaiting(false), WAIT_MS);
    const timers = copyTimers.current;
    return () => {
      active = false;
      mounted.current = false;
      unlisten?.();
      clearTimeout(waitTimer);
      for (const t of timers) clearTimeout(t);
      timers.clear();
    };
  }, []);

  const copyPopupResult = useCallback(async () => {
    const text = payload?.translated;
    if (!text) return;
    try {
      await clipboard.writeText(text);
    } catch (error) {
      // Nothing on screen: the button simply does not say "Copied!".
      console.error('[Popup] Failed to copy:', error);
      return;
    }
    if (!mounted.current) return;
    setCopied(true);
    // Every copy clears the flag on its own schedule, so the label returns
    // 1.5 s after the first of several quick copies.
    const timer = setTimeout(() => {
      copyTimers.current.delete(timer);
      setCopied(false);
    }, COPIED_MS);
    copyTimers.current.add(timer);
  }, [payload]);

  const close = useCallback(() => {
    invoke('hide_popup').catch((error: unknown) => console.error('[Popup] Failed to hide:', error));
  }, []);

  const source = payload ? languageName(payload.sourceLang) : 'Auto';
  const target = payload ? languageName(payload.targetLang) : 'English';

  let copyLook: string;
  if (copied) copyLook = 'bg-green-500 text-white';
  else if (payload) copyLook = 'bg-blue-600 text-white hover:bg-blue-700';
  else copyLook = 'bg-slate-200 text-slate-400';

  return (
    <div className="flex h-screen w-full flex-col overflow-hidden bg-slate-50">
      <header className="flex items-center justify-center gap-2 border-b border-slate-200 bg-white px-4 py-2">
        <Languages size={14} className="shrink-0 text-blue-600" aria-hidden="true" />
        <span className="text-xs font-medium text-slate-600">{`${source} → ${target}`}</span>
      </header>

      <main className="flex min-h-0 flex-1 flex-col gap-3 overflow-y-auto p-4">
        {waiting ? (
          <div className="flex flex-1 items-center justify-center gap-2 text-sm text-slate-500">
            <div className="h-4 w-4 animate-spin rounded-full border-2 border-blue-500 border-t-transparent" />
            <span>Loading...</span>
          </div>
        ) : payload ? (
          <>
            <section>
              <div className="mb-1.5 text-[10px] font-semibold uppercase tracking-wider text-slate-500">Original</div>
              <div
                data-testid="popup-original"
                className="max-h-36 overflow-y-auto rounded-lg border border-slate-200 bg-white p-3 text-sm leading-relaxed text-slate-700"
              >
                {payload.original}
              </div>
            </section>
            <section>
              <div className="mb-1.5 text-[10px] font-semibold uppercase tracking-wider text-slate-500">Translated</div>
              <div
                data-testid="popup-translated"
                className="max-h-36 overflow-y-auto rounded-lg border border-blue-200 bg-blue-50 p-3 text-sm font-medium leading-relaxed text-slate-800"
              >
                {payload.translated}
              </div>
            </section>
          </>
        ) : (
          <div className="flex flex-1 items-center justify-center text-sm text-slate-400">No translation data</div>
        )}
      </main>

      <footer className="flex gap-2 border-t border-slate-200 bg-white px-4 py-3">
        <button
          type="button"
          disabled={!payload}
          onClick={() => void copyPopupResult()}
          className={`flex flex-1 items-center justify-center gap-2 rounded-lg py-2.5 text-sm font-medium transition-colors duration-150 ${copyLook}`}
        >
          {copied ? (
            <Check size={14} aria-hidden="true" />
          ) : (
            <Copy size={14} aria-hidden="true" />
          )}
          <span>{copied ? 'Copied!' : 'Copy Result'}</span>
        </button>
        <button
          type="button"
          onClick={close}
          className="rounded-lg bg-slate-200 px-5 py-2.5 text-sm font-medium text-slate-700 hover:bg-slate-300"
        >
          Close
        </button>
      </footer>
    </div>
  );
}
