import { describe, expect, it } from 'vitest';
import { formatShortcut } from './format';

describe('formatShortcut', () => {
  it.each([
    ['CommandOrControl+Alt+T', 'Cmd + Option + T'],
    ['CommandOrControl+Alt+Shift+T', 'Cmd + Option + Shift + T'],
    ['Control+Shift+K', 'Ctrl + Shift + K'],
    ['Command+X', 'Cmd + X'],
    ['CommandOrControl+Shift', 'Cmd + Shift'],
    // Each word is replaced once only.
    ['Alt+Alt', 'Option + Alt'],
    ['F5', 'F5'],
    ['', ''],
  ])('%s reads %s', (accelerator, shown) => {
    expect(formatShortcut(accelerator)).toBe(shown);
  });
});
