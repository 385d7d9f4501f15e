// How an accelerator is shown on the settings page (macOS words).

/** "CommandOrControl+Alt+T" → "Cmd + Option + T". Each word is replaced once, as stored accelerators carry it once. */
export function formatShortcut(accelerator: string): string {
  return accelerator
    .replace('CommandOrControl', 'Cmd')
    .replace('Command', 'Cmd')
    .replace('Control', 'Ctrl')
    .replace('Alt', 'Option')
    .split('+')
    .join(' + ');
}
