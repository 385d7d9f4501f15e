import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { notifyUser, sleep } from './notify';
import { FakeShell } from './testing/fake-shell';

let shell: FakeShell;
let warn: ReturnType<typeof vi.spyOn>;

beforeEach(() => {
  shell = new FakeShell();
  shell.install();
  warn = vi.spyOn(console, 'warn').mockImplementation(() => undefined);
});

afterEach(() => {
  shell.uninstall();
  vi.restoreAllMocks();
  vi.useRealTimers();
});

const notificationCalls = () => shell.commandNames((c) => c.startsWith('shell.notification.'));

describe('notifyUser', () => {
  it('posts with the product name before the title when permitted, without asking again', async () => {
    await notifyUser('No Changes', 'Text is already well-written. No enhancement needed.');
    expect(shell.notifications).toEqual([
      { title: 'Tolkiva: No Changes', body: 'Text is already well-written. No enhancement needed.' },
    ]);
    expect(notificationCalls()).toEqual(['shell.notification.is_permission_granted', 'shell.notification.notify']);
    expect(warn).not.toHaveBeenCalled();
  });

  it('asks for permission when not permitted and posts once granted', async () => {
    shell.permissionGranted = false;
    shell.permissionAnswer = 'granted';
    await notifyUser('Text Too Long', 'body');
    expect(notificationCalls()).toEqual([
      'shell.notification.is_permission_granted',
      'shell.notification.request_permission',
      'shell.notification.notify',
    ]);
    expect(shell.notifications).toEqual([{ title: 'Tolkiva: Text Too Long', body: 'body' }]);
  });

  it.each(['denied', 'default'] as const)('posts and logs nothing when permission is %s', async (answer) => {
    shell.permissionGranted = false;
    shell.permissionAnswer = answer;
    const log = vi.spyOn(console, 'log').mockImplementation(() => undefined);
    const error = vi.spyOn(console, 'error').mockImplementation(() => undefined);
    await notifyUser('No Changes', 'body');
    expect(shell.notifications).toEqual([]);
    expect(warn).not.toHaveBeenCalled();
    expect(log).not.toHaveBeenCalled();
    expect(error).not.toHaveBeenCalled();
  });

  it.each([
    'shell.notification.is_permission_granted',
    'shell.notification.request_permission',
    'shell.notification.notify',
  ])('completes with one warning when %s fails', async (cmd) => {
    shell.permissionGranted = false;
    shell.fail(cmd, 'notification service gone');
    await expect(notifyUser('Translation Failed', 'boom')).resolves.toBeUndefined();
    expect(warn.mock.calls).toEqual([['[Notify] Failed to send notification:', 'notification service gone']]);
    expect(shell.notifications).toEqual([]);
  });
});

describe('sleep', () => {
  it('completes once the given time has passed, not before', async () => {
    vi.useFakeTimers();
    let done = false;
    const p = sleep(300).then(() => {
      done = true;
    });
    await vi.advanceTimersByTimeAsync(299);
    expect(done).toBe(false);
    await vi.advanceTimersByTimeAsync(1);
    await p;
    expect(done).toBe(true);
  });
});
