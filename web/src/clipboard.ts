// Plain-text access to the clipboard for the translation job. Neither
// operation throws: the job treats an unreadable clipboard as an empty one.

import { clipboard } from './shell';

export interface ClipboardAccess {
  /** The clipboard's plain text, or the empty text. */
  read(): Promise<string>;
  /** Writes plain text; false when the write failed. */
  write(text: string): Promise<boolean>;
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

// One object for every caller, so it is safe as a hook dependency.
const ACCESS: ClipboardAccess = Object.freeze({ read, write });

export function useClipboard(): ClipboardAccess {
  return ACCESS;
}
