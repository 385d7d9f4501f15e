// The page's own menu bar in the top bar. A title opens its menu; any other
// click closes it.

import type { MouseEvent } from 'react';
import type { Menu, MenuAction } from './menu';

export interface MenuBarProps {
  menus: readonly Menu[];
  openMenu: string | null;
  onTitle: (label: string) => void;
  onAction: (action: MenuAction) => void;
}

export function MenuBar({ menus, openMenu, onTitle, onAction }: MenuBarProps) {
  return (
    <nav aria-label="Menu bar" className="flex h-full items-center">
      {menus.map((menu) => {
        const isOpen = openMenu === menu.label;
        return (
          <div key={menu.label} className="relative h-full">
            <button
              type="button"
              aria-haspopup="menu"
              aria-expanded={isOpen}
              onClick={(e: MouseEvent) => {
                // Not a click elsewhere: another title switches menus instead of closing.
                e.stopPropagation();
                onTitle(menu.label);
              }}
              className={`h-full px-2.5 text-[13px] transition-colors ${
                isOpen ? 'bg-[#0058d1] text-white' : 'text-white/80 hover:bg-white/10'
              }`}
            >
              {menu.label}
            </button>
            {isOpen && (
              <div
                role="menu"
                aria-label={menu.label}
                className="absolute left-0 top-full z-50 min-w-[180px] rounded-md border border-[#454545] bg-[#2d2d2d] py-1 shadow-xl"
              >
                {menu.entries.map((entry, i) =>
                  entry.separator ? (
                    <div key={i} role="separator" className="my-1 h-px bg-[#454545]" />
                  ) : (
                    <button
                      key={i}
                      type="button"
                      role="menuitem"
                      onClick={() => onAction(entry.action)}
                      className="flex w-full items-center justify-between gap-6 whitespace-pre px-3 py-1 text-left text-[13px] text-white transition-colors hover:bg-[#0058d1]"
                    >
                      <span>{entry.label}</span>
                      {entry.hint && <span className="text-[11px] text-white/50">{entry.hint}</span>}
                    </button>
                  ),
                )}
              </div>
            )}
          </div>
        );
      })}
    </nav>
  );
}
