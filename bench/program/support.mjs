// What the program benchmarks share: the process tree's memory and CPU
// time, the first paint of a page, and starting the program or the floor.
import { closeSync, openSync, readFileSync, readSync, readdirSync } from 'node:fs';
import { Program, waitFor } from '../../tests/e2e/support/program.mjs';

// The program and every process below it (the web engine's processes, the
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
      // a process that ended meanwhile
    }
  }
  return { total, parts };
}

/**
 * The tree's resident memory as if it ran alone: every physical page that
 * some process of the tree maps, counted once (KiB). PSS divides a page of
 * a shared library among all processes on the machine that map it, so it
 * falls while another web-engine program runs beside ours and rises when
 * that one ends; this count does not. Reads /proc/PID/pagemap, which gives
 * page frame numbers to root only; null without them.
 */
export function distinctKiB(rootPid) {
  const frames = new Set();
  const PAGE = 4096;
  let readable = false;
  for (const pid of processTree(rootPid)) {
    let smaps;
    let fd;
    try {
      smaps = readFileSync(`/proc/${pid}/smaps`, 'utf8');
      fd = openSync(`/proc/${pid}/pagemap`, 'r');
    } catch {
      continue; // ended meanwhile
    }
    try {
      // Only the mappings with resident pages: the engine reserves far more
      // address space than it uses.
      let range = null;
      for (const line of smaps.split('\n')) {
        const head = /^([0-9a-f]+)-([0-9a-f]+) /.exec(line);
        if (head) {
          range = [BigInt(`0x${head[1]}`), BigInt(`0x${head[2]}`)];
          continue;
        }
        const rss = /^Rss:\s+(\d+) kB/.exec(line);
        if (!rss || !range || rss[1] === '0') continue;
        const first = Number(range[0] / BigInt(PAGE));
        const count = Number((range[1] - range[0]) / BigInt(PAGE));
        const buffer = Buffer.alloc(count * 8);
        readSync(fd, buffer, 0, buffer.length, first * 8);
        for (let i = 0; i < count; i++) {
          const entry = buffer.readBigUInt64LE(i * 8);
          if (!(entry >> 63n)) continue; // not present
          const frame = entry & ((1n << 55n) - 1n);
          if (frame === 0n) continue; // frame numbers withheld
          readable = true;
          frames.add(frame);
        }
      }
    } finally {
      closeSync(fd);
    }
  }
  return readable ? (frames.size * PAGE) / 1024 : null;
}

const TICKS_PER_SECOND = 100; // USER_HZ on Linux

/**
 * CPU seconds used so far by the tree: each live process's own time plus
 * what its reaped children used (their time joins the parent's when it
 * waits for them, so short-lived children are counted once they are gone).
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

// Finds a new page target quickly (Program.page polls every 250 ms).
export async function pageFast(program, suffix) {
  await waitFor(`a page ending in ${suffix}`, async () => (await program.targets()).some((t) => t.url.endsWith(suffix)), 90000, 10);
  return program.page(suffix);
}

/**
 * Starts `binary` as the end-to-end tests start the program (its own home,
 * remote debugging, its own process group). Program.start takes the binary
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
