// What the program benchmarks share: the process tree's memory and CPU
// time, the first paint of a page, and starting the program or the floor.
import { readFileSync, readdirSync } from 'node:fs';
import { Program, waitFor } from '../../tests/e2e/support/program.mjs';

// The program and every process below it (the web engine's helpers, the
// tracker's osascript while it runs).
export function processTree(rootPid) {
  const parent = new Map();
  for (const name of readdirSync('/proc')) {
    if (!/^\d+$/.test(name)) continue;
    try {
      const stat = readFileSync(`/proc/${name}/stat`, 'utf8');
      parent.set(Number(name), Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]));
    } catch {
      // gone meanwhile
    }
  }
  const tree = [rootPid];
  for (let i = 0; i < tree.length; i++) for (const [pid, ppid] of parent) if (ppid === tree[i]) tree.push(pid);
  return tree;
}

function kindOf(pid) {
  let kind = readFileSync(`/proc/${pid}/comm`, 'utf8').trim();
  const type = /--type=([\w-]+)/.exec(readFileSync(`/proc/${pid}/cmdline`, 'utf8').replaceAll('\0', ' '));
  if (type) kind += `:${type[1]}`;
  return kind;
}

export function pssKiB(rootPid) {
  let total = 0;
  const parts = [];
  for (const pid of processTree(rootPid)) {
    try {
      const rollup = readFileSync(`/proc/${pid}/smaps_rollup`, 'utf8');
      const kb = Number(/^Pss:\s+(\d+) kB/m.exec(rollup)?.[1] ?? 0);
      const kind = kindOf(pid);
      total += kb;
      parts.push({ kind, kb });
    } catch {
      // a helper that ended meanwhile
    }
  }
  return { total, parts };
}

const TICKS_PER_SECOND = 100; // USER_HZ on Linux

/**
 * CPU seconds used so far by the tree: each live process's own time plus
 * what its reaped children used (their time joins the parent's when it
 * waits for them, so short-lived helpers are counted once they are gone).
 */
export function cpuSeconds(rootPid) {
  let ticks = 0;
  for (const pid of processTree(rootPid)) {
    try {
      const stat = readFileSync(`/proc/${pid}/stat`, 'utf8');
      const f = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      // utime, stime, cutime, cstime: fields 14 to 17 of stat(5).
      ticks += Number(f[11]) + Number(f[12]) + Number(f[13]) + Number(f[14]);
    } catch {
      // ended meanwhile; its time is its parent's now
    }
  }
  return ticks / TICKS_PER_SECOND;
}

// Wall-clock time (ms since the epoch) of the page's first contentful paint:
// the moment its first render reached the screen.
export async function paintedAt(page) {
  return waitFor('the first contentful paint', () =>
    page.eval(`(() => {
      if (document.getElementById('root')?.childElementCount === 0) return null;
      const p = performance.getEntriesByName('first-contentful-paint')[0];
      return p ? performance.timeOrigin + p.startTime : null;
    })()`),
  );
}

// Finds a new page target quickly (the helper polls every 250 ms).
export async function pageFast(program, suffix) {
  await waitFor(`a page ending in ${suffix}`, async () => (await program.targets()).some((t) => t.url.endsWith(suffix)), 90000, 10);
  return program.page(suffix);
}

/**
 * Starts `binary` as the end-to-end helper starts the program (its own home,
 * remote debugging, its own process group). The helper takes the binary
 * from TOLKIVA_BINARY, so that is set for the one start.
 */
export async function startBinary(binary, options = {}) {
  const saved = process.env.TOLKIVA_BINARY;
  process.env.TOLKIVA_BINARY = binary;
  try {
    return await Program.start(options);
  } finally {
    process.env.TOLKIVA_BINARY = saved;
  }
}

export const ratio = (value, floor) => `${(value / floor).toFixed(2)}×`;
