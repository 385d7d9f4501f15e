// The settings page's single-choice list. It keeps only whether it is open
// and which way it opens; the caller stores the value.

import { useEffect, useLayoutEffect, useRef, useState } from 'react';
import { ChevronDown } from 'lucide-react';

export interface DropdownOption {
  value: string;
  label: string;
}

export interface DropdownProps {
  value: string;
  onChange: (value: string) => void;
  options: readonly DropdownOption[];
  /** Extra layout for the outer box. */
  className?: string;
  /** Greatest height of the open list, in px. */
  maxHeight?: number;
  /** Least width of the box, in px; without it the longest label decides. */
  minWidth?: number;
  /** Names the drop-down for assistive technology and tests. */
  label?: string;
}

export type OpenDirection = 'up' | 'down';

/** The least width of the box: `minWidth`, else room for the longest label. */
export function dropdownMinWidth(options: readonly DropdownOption[], minWidth?: number): number {
  if (minWidth !== undefined) return minWidth;
  const longest = options.reduce((n, o) => Math.max(n, o.label.length), 0);
  return Math.max(100, longest * 8 + 40);
}

/** Up only when the list would not fit below and there is more room above. */
export function openDirection(spaceBelow: number, spaceAbove: number, maxHeight: number): OpenDirection {
  return spaceBelow < maxHeight && spaceAbove > spaceBelow ? 'up' : 'down';
}

export function Dropdown({
  value,
  onChange,
  options,
  className,
  maxHeight = 200,
  minWidth,
  label,
}: DropdownProps) {
  const [open, setOpen] = useState(false);
  const [direction, setDirection] = useState<OpenDirection>('down');
  const boxRef = useRef<HTMLDivElement>(null);
  const listRef = useRef<HTMLDivElement>(null);
  const selected = options.find((o) => o.value === value);

  // Measured when the list opens (and when its height limit changes), not
  // while it stays open, so it does not jump under the pointer.
  useLayoutEffect(() => {
    if (!open || !boxRef.current) return;
    const rect = boxRef.current.getBoundingClientRect();
    setDirection(openDirection(window.innerHeight - rect.bottom, rect.top, maxHeight));
  }, [open, maxHeight]);

  // Brings the selected option into view, scrolling the list as little as possible.
  useLayoutEffect(() => {
    const list = listRef.current;
    if (!open || !list) return;
    const option = list.querySelector<HTMLElement>('[aria-selected="true"]');
    if (!option) return;
    const top = option.offsetTop;
    const bottom = top + option.offsetHeight;
    if (top < list.scrollTop) list.scrollTop = top;
    else if (bottom > list.scrollTop + list.clientHeight) list.scrollTop = bottom - list.clientHeight;
  }, [open]);

  useEffect(() => {
    if (!open) return;
    const onPress = (e: MouseEvent) => {
      if (boxRef.current && e.target instanceof Node && boxRef.current.contains(e.target)) return;
      setOpen(false);
    };
    document.addEventListener('mousedown', onPress);
    return () => document.removeEventListener('mousedown', onPress);
  }, [open]);

  const choose = (next: string) => {
    onChange(next);
    setOpen(false);
  };

  return (
    <div
      ref={boxRef}
      className={`relative ${className ?? ''}`}
      style={{ minWidth: dropdownMinWidth(options, minWidth) }}
    >
      <button
        type="button"
        aria-haspopup="listbox"
        aria-expanded={open}
        aria-label={label}
        onClick={() => setOpen((o) => !o)}
        className="flex w-full items-center justify-between gap-2 whitespace-nowrap rounded border border-[#454545] bg-[#3c3c3c] px-3 py-1.5 text-left text-[13px] text-white transition-colors hover:bg-[#454545] focus:border-[#0078d4] focus:outline-none"
      >
        <span className="truncate">{selected ? selected.label : 'Select...'}</span>
        <ChevronDown
          size={14}
          aria-hidden="true"
          className={`shrink-0 text-white/50 transition-transform ${open ? 'rotate-180' : ''}`}
        />
      </button>
      {open && (
        <div
          ref={listRef}
          role="listbox"
          aria-label={label}
          data-direction={direction}
          style={{ maxHeight }}
          className={`absolute left-0 right-0 z-50 overflow-y-auto overflow-x-hidden rounded border border-[#454545] bg-[#2d2d2d] shadow-lg ${
            direction === 'up' ? 'bottom-full mb-1' : 'top-full mt-1'
          }`}
        >
          {options.map((o) => {
            const isSelected = o.value === value;
            return (
              <button
                key={o.value}
                type="button"
                role="option"
                aria-selected={isSelected}
                title={o.label}
                onClick={() => choose(o.value)}
                className={`block w-full truncate px-3 py-1.5 text-left text-[13px] transition-colors ${
                  isSelected ? 'bg-[#0078d4] text-white' : 'text-white/90 hover:bg-[#094771]'
                }`}
              >
                {o.label}
              </button>
            );
          })}
        </div>
      )}
    </div>
  );
}
