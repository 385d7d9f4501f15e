// The console panel: the page's mirrored log lines, newest at the bottom.

import { useEffect, useRef } from 'react';
import { Copy } from 'lucide-react';
import { lineColour } from './console-mirror';

export interface ConsolePanelProps {
  lines: readonly string[];
  onCopy: () => void;
  onClear: () => void;
}

export function ConsolePanel({ lines, onCopy, onClear }: ConsolePanelProps) {
  const body = useRef<HTMLDivElement>(null);

  useEffect(() => {
    const el = body.current;
    if (!el) return;
    if (typeof el.scrollTo === 'function') el.scrollTo({ top: el.scrollHeight, behavior: 'smooth' });
    else el.scrollTop = el.scrollHeight;
  }, [lines]);

  return (
    <aside aria-label="Console" className="flex w-1/2 min-w-0 flex-col border-l border-[#454545]">
      <div className="flex h-8 shrink-0 items-center justify-between border-b border-[#454545] bg-[#252526] px-3">
        <div className="flex items-center gap-2">
          <span className="text-[12px] text-white/60">Console</span>
          <span data-testid="console-count" className="rounded bg-[#3c3c3c] px-1.5 text-[10px] text-white/50">
            {lines.length}
          </span>
        </div>
        <div className="flex items-center gap-1">
          <button
            type="button"
            title="Copy"
            aria-label="Copy"
            onClick={onCopy}
            className="rounded p-1 text-white/60 transition-colors hover:bg-white/10 hover:text-white"
          >
            <Copy size={12} aria-hidden="true" />
          </button>
          <button
            type="button"
            onClick={onClear}
            className="rounded px-1.5 py-0.5 text-[11px] text-white/60 transition-colors hover:bg-white/10 hover:text-white"
          >
            Clear
          </button>
        </div>
      </div>
      <div ref={body} data-testid="console-body" className="flex-1 overflow-y-auto p-2 font-mono text-[11px] leading-relaxed">
        {lines.length === 0 ? (
          <div className="text-white/30">Waiting for events...</div>
        ) : (
          lines.map((line, i) => (
            <div key={i} data-console-line className={`whitespace-pre-wrap break-all ${lineColour(line)}`}>
              {line}
            </div>
          ))
        )}
      </div>
    </aside>
  );
}
