// The settings page's own menu bar.

export type MenuAction = 'quit' | 'clear-logs' | 'copy-logs' | 'toggle-console' | 'about';

export type MenuEntry = { separator: true } | { separator?: false; label: string; hint?: string; action: MenuAction };

export interface Menu {
  label: string;
  entries: MenuEntry[];
}

/** The menus, in the order of the bar; the View entry's label follows the console's visibility. */
export function menuBar(showConsole: boolean): Menu[] {
  return [
    {
      label: 'File',
      entries: [
        // Both only hide the window; the tray's Quit ends the program.
        { label: 'Hide Window', hint: 'Cmd+H', action: 'quit' },
        { separator: true },
        { label: 'Quit', hint: 'Cmd+Q', action: 'quit' },
      ],
    },
    {
      label: 'Edit',
      entries: [
        { label: 'Clear Logs', action: 'clear-logs' },
        { label: 'Copy Logs', hint: 'Cmd+C', action: 'copy-logs' },
      ],
    },
    { label: 'View', entries: [{ label: showConsole ? '✓ Console' : '  Console', action: 'toggle-console' }] },
    { label: 'Help', entries: [{ label: 'About Tolkiva', action: 'about' }] },
  ];
}
