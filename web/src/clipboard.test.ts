import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { useClipboard } from './clipboard';
import { FakeShell } from './testing/fake-shell';

let shell: FakeShell;
let error: ReturnType<typeof vi.spyOn>;

beforeEach(() => {
  shell = new FakeShell();
  shell.install();
  error = vi.spyOn(console, 'error').mockImplementation(() => undefined);
});

afterEach(() => {
  shell.uninstall();
  vi.restoreAllMocks();
});

describe('useClipboard', () => {
  it('reads and writes plain text', async () => {
    const { read, write } = useClipboard();
    expect(await write('Grüße 👋\nzweite Zeile')).toBe(true);
    expect(shell.callsOf('shell.clipboard.write_text')).toEqual([{ text: 'Grüße 👋\nzweite Zeile' }]);
    expect(await read()).toBe('Grüße 👋\nzweite Zeile');
    expect(error).not.toHaveBeenCalled();
  });

  it('reads the empty text when the clipboard holds no plain text', async () => {
    shell.clipboardText = null;
    expect(await useClipboard().read()).toBe('');
    expect(error).not.toHaveBeenCalled();
  });

  it('turns a failed read into the empty text with one error line', async () => {
    shell.fail('shell.clipboard.read_text', 'clipboard busy');
    await expect(useClipboard().read()).resolves.toBe('');
    expect(error.mock.calls).toEqual([['Failed to read clipboard:', 'clipboard busy']]);
  });

  it('counts the changes of the clipboard, and answers null with one warning when the shell cannot', async () => {
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => undefined);
    const { changeCount, write } = useClipboard();
    const start = await changeCount();
    await write('same');
    await write('same');
    expect(await changeCount()).toBe((start ?? NaN) + 2);
    shell.fail('shell.clipboard.change_count', 'no display');
    await expect(changeCount()).resolves.toBeNull();
    expect(warn.mock.calls).toEqual([['Could not read the clipboard change count:', 'no display']]);
  });

  it('answers false for a failed write with one error line', async () => {
    shell.clipboardText = 'kept';
    shell.fail('shell.clipboard.write_text', 'clipboard busy');
    await expect(useClipboard().write('new')).resolves.toBe(false);
    expect(error.mock.calls).toEqual([['Failed to write clipboard:', 'clipboard busy']]);
    expect(shell.clipboardText).toBe('kept');
  });
});
