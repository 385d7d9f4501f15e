// Plain-text access to the clipboard for the translation job. No operation
// throws: the job treats an unreadable clipboard as an empty one.

import { clipboard } from './shell';

export interface ClipboardAccess {
  /** The clipboard's plain text, or the empty text. */
  read(): Promise<string>;
  /** Writes plain text; false when the write failed. */
  write(text: string): Promise<boolean>;
  /**
   * How many times the clipboard's content has changed so far; null when the
   * shell cannot tell. A copy that brought nothing leaves it unchanged, even
   * when the clipboard already held the very text that was selected.
   */
  changeCount(): Promise<number | null>;
}

async function read(): Promise<string> {
  try {
    const text = await clipboard.readText();
    return typeof text === 'string' ? text : '';
  } catch (error) {
    console.error('Failed to read clipboard:', error);
    return '';
  }
}

async function write(text: string): Promise<boolean> {
  try {
    await clipboard.writeText(text);
    return true;
  } catch (error) {
    console.error('Failed to write clipboard:', error);
    return false;
  }
}

async function changeCount(): Promise<number | null> {
  try {
    const count = await clipboard.changeCount();
    return typeof count === 'number' ? count : null;
  } catch (error) {
    console.warn('Could not read the clipboard change count:', error);
    return null;
  }
}

// One object for every caller, so it is safe as a hook dependency.
const ACCESS: ClipboardAccess = Object.freeze({ read, write, changeCount });

export function useClipboard(): ClipboardAccess {
  return ACCESS;
}
