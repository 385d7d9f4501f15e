import { afterEach, describe, expect, it, vi } from 'vitest';
import {
  MAX_CONSOLE_LINES,
  appendLine,
  formatConsoleLine,
  formatTime,
  lineColour,
  mirrorConsole,
} from './console-mirror';

afterEach(() => {
  vi.restoreAllMocks();
});

describe('console lines', () => {
  it('writes the time on a 24-hour clock with two digits each', () => {
    expect(formatTime(new Date(2026, 0, 2, 0, 5, 9))).toBe('00:05:09');
    expect(formatTime(new Date(2026, 0, 2, 23, 59, 1))).toBe('23:59:01');
  });

  it('joins the values by blanks, objects and null as JSON, the rest as text', () => {
    const at = new Date(2026, 0, 2, 14, 3, 7);
    expect(formatConsoleLine('LOG', ['[Settings] Loaded:', { a: 1, b: [true] }, null, 3, undefined], at)).toBe(
      '14:03:07 [LOG] [Settings] Loaded: {"a":1,"b":[true]} null 3 undefined',
    );
    expect(formatConsoleLine('ERR', ['[AutoSave] Failed:', 'disk full'], at)).toBe(
      '14:03:07 [ERR] [AutoSave] Failed: disk full',
    );
    expect(formatConsoleLine('WARN', [], at)).toBe('14:03:07 [WARN] ');
  });

  it('writes a record without JSON text without failing', () => {
    const cyclic: Record<string, unknown> = {};
    cyclic.self = cyclic;
    expect(formatConsoleLine('LOG', [cyclic, { n: 1n }], new Date(2026, 0, 1, 1, 2, 3))).toBe(
      '01:02:03 [LOG] [object Object] [object Object]',
    );
  });

  it('keeps the last 101 lines', () => {
    let lines: string[] = [];
    for (let i = 1; i <= 102; i++) lines = appendLine(lines, `line ${i}`);
    expect(lines).toHaveLength(MAX_CONSOLE_LINES);
    expect(lines[0]).toBe('line 2');
    expect(lines[100]).toBe('line 102');
  });

  it.each([
    ['12:00:00 [LOG] [ERR] in the text', 'text-red-400'],
    ['12:00:00 [WARN] [Enhance] slow', 'text-yellow-400'],
    ['12:00:00 [ERR] [Enhance] failed', 'text-red-400'],
    ['12:00:00 [LOG] [Enhance] started', 'text-purple-400'],
    ['12:00:00 [LOG] [Translate] started', 'text-green-400'],
  ])('colours %s', (line, colour) => {
    expect(lineColour(line)).toBe(colour);
  });
});

describe('mirrorConsole', () => {
  it('passes every call on unchanged, hands a line per channel and puts the functions back', () => {
    const seen: unknown[][] = [];
    const log = vi.spyOn(console, 'log').mockImplementation((...v: unknown[]) => void seen.push(v));
    vi.spyOn(console, 'warn').mockImplementation(() => undefined);
    vi.spyOn(console, 'error').mockImplementation(() => undefined);
    const before = [console.log, console.warn, console.error];
    const lines: string[] = [];
    const restore = mirrorConsole((line) => lines.push(line));

    const record = { key: 'x' };
    console.log('a', record);
    console.warn('b');
    console.error('c', 1);
    expect(seen).toEqual([['a', record]]);
    expect(seen[0][1]).toBe(record);
    expect(lines.map((l) => l.slice(9))).toEqual(['[LOG] a {"key":"x"}', '[WARN] b', '[ERR] c 1']);
    expect(log).toHaveBeenCalledTimes(1);

    restore();
    expect([console.log, console.warn, console.error]).toEqual(before);
    console.log('after');
    expect(lines).toHaveLength(3);
  });

  it('never lets the mirror make a logging call fail, nor feed itself', () => {
    vi.spyOn(console, 'log').mockImplementation(() => undefined);
    vi.spyOn(console, 'error').mockImplementation(() => undefined);
    let calls = 0;
    const restore = mirrorConsole(() => {
      calls++;
      console.error('logged while handing a line on');
      throw new Error('broken panel');
    });
    expect(() => console.log('x')).not.toThrow();
    expect(calls).toBe(1);
    restore();
  });
});
