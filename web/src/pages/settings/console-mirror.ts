// Mirrors the page's console into the settings page's console panel.

export type ConsoleLevel = 'LOG' | 'ERR' | 'WARN';

/** The panel keeps the last 100 lines held plus the newest one. */
export const MAX_CONSOLE_LINES = 101;

const twoDigits = (n: number) => String(n).padStart(2, '0');

/**
 * The local time on a 24-hour clock, "HH:MM:SS" (as en-US writes it with
 * hourCycle h23). Written out by hand: building Intl's formatter loads its
 * locale and time-zone data, about ten milliseconds, and the first line is
 * logged on the page's way to its first paint.
 */
export function formatTime(date: Date): string {
  return `${twoDigits(date.getHours())}:${twoDigits(date.getMinutes())}:${twoDigits(date.getSeconds())}`;
}

/** Objects (records, lists, errors, null) as JSON; everything else as plain text. */
export function formatValue(value: unknown): string {
  if (typeof value === 'object') {
    try {
      const json = JSON.stringify(value);
      // A record whose toJSON gives undefined has no JSON text.
      if (json !== undefined) return json;
    } catch {
      // Cyclic records and BigInt members have no JSON text; fall through.
    }
    try {
      return Object.prototype.toString.call(value);
    } catch {
      return '[object]';
    }
  }
  try {
    return String(value);
  } catch {
    return '[unprintable]';
  }
}

export function formatConsoleLine(level: ConsoleLevel, values: readonly unknown[], now: Date = new Date()): string {
  return `${formatTime(now)} [${level}] ${values.map(formatValue).join(' ')}`;
}

/** The lines after `line` arrived: at most MAX_CONSOLE_LINES, oldest dropped first. */
export function appendLine(lines: readonly string[], line: string): string[] {
  return [...lines.slice(-(MAX_CONSOLE_LINES - 1)), line];
}

/** The panel's text colour of a line. */
export function lineColour(line: string): string {
  if (line.includes('[ERR]')) return 'text-red-400';
  if (line.includes('[WARN]')) return 'text-yellow-400';
  if (line.includes('[Enhance]')) return 'text-purple-400';
  return 'text-green-400';
}

type ConsoleFn = (...values: unknown[]) => void;

const CHANNELS: readonly ['log' | 'error' | 'warn', ConsoleLevel][] = [
  ['log', 'LOG'],
  ['error', 'ERR'],
  ['warn', 'WARN'],
];

/**
 * Replaces console.log, console.error and console.warn with wrappers that
 * still call them and hand each line to `onLine`; gives the function that
 * puts the replaced ones back.
 */
export function mirrorConsole(onLine: (line: string) => void): () => void {
  const replaced = new Map<'log' | 'error' | 'warn', ConsoleFn>();
  // A line logged while a line is being handed on (a warning from the
  // framework, say) is not mirrored again, so the mirror cannot feed itself.
  let handing = false;
  for (const [channel, level] of CHANNELS) {
    const original = console[channel] as ConsoleFn;
    replaced.set(channel, original);
    console[channel] = (...values: unknown[]) => {
      original.apply(console, values);
      if (handing) return;
      handing = true;
      try {
        onLine(formatConsoleLine(level, values));
      } catch {
        // The logging call itself must never fail because of the mirror.
      } finally {
        handing = false;
      }
    };
  }
  return () => {
    for (const [channel, original] of replaced) console[channel] = original;
  };
}
