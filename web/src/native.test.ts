import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { captureForegroundApp, debugTerminalInfo, simulateCopy, simulatePaste } from './native';
import { FakeShell } from './testing/fake-shell';

let shell: FakeShell;

beforeEach(() => {
  shell = new FakeShell();
  shell.install();
});

afterEach(() => {
  shell.uninstall();
});

const wrappers = [
  ['capture_foreground_hwnd', captureForegroundApp, 'TextEdit', 'TextEdit'],
  ['debug_terminal_info', debugTerminalInfo, 'App: Terminal', 'App: Terminal'],
  ['simulate_copy', simulateCopy, null, undefined],
  ['simulate_paste', simulatePaste, null, undefined],
] as const;

describe('native command wrappers', () => {
  it.each(wrappers)('%s is called without arguments and its answer handed on', async (cmd, wrapper, reply, answer) => {
    shell.reply(cmd, reply);
    await expect(wrapper()).resolves.toBe(answer);
    expect(shell.calls.map((c) => [c.cmd, c.args])).toEqual([[cmd, {}]]);
  });

  it.each(wrappers)('%s hands on the native error text unchanged', async (cmd, wrapper) => {
    shell.fail(cmd, 'Copy failed: Accessibility permission required');
    await expect(wrapper()).rejects.toBe('Copy failed: Accessibility permission required');
  });
});
