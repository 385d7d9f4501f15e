// What the program costs while nobody uses it: CPU time of the program and
// every process below it (the web engine's processes and the tracker's
// osascript runs, which are counted once reaped) over SECONDS idle seconds,
// the settings window shown, with a window manager and the X11 stand-ins
// first on PATH as run.sh has them. Measured beside the floor, and with the
// stand-in's compiled frontmost query and without it (its shell fallback).
// Usage (bench/run.sh sets the variables):
//   TOLKIVA_BINARY=... TOLKIVA_FLOOR=... [TOLKIVA_X11_FRONTMOST=...] \
//   tests/e2e/run-under-xvfb.sh node --experimental-websocket bench/program/idle_bench.mjs [SECONDS]
import { join } from 'node:path';
import { sleep } from '../../tests/e2e/support/program.mjs';
import { WindowManager } from '../../tests/e2e/support/desktop.mjs';
import { root, report } from '../common.mjs';
import { cpuSeconds, pageFast, paintedAt, startBinary } from './support.mjs';

const seconds = Number(process.argv[2] ?? 60);
const SETTLE_MS = 5000; // start-up work of the pages is not idle time
const standIns = join(root, 'platform', 'x11');
const rows = [];

async function idleShare(binary, env) {
  const program = await startBinary(binary, { onPath: standIns, env });
  let page;
  try {
    page = await pageFast(program, '/index.html');
    await paintedAt(page);
    page.close();
    page = null;
    await sleep(SETTLE_MS);
    const before = cpuSeconds(program.child.pid);
    const t = Date.now();
    await sleep(seconds * 1000);
    const used = cpuSeconds(program.child.pid) - before;
    return used / ((Date.now() - t) / 1000);
  } finally {
    page?.close();
    await program.stop();
  }
}

const wm = await WindowManager.start();
try {
  const query = process.env.TOLKIVA_X11_FRONTMOST;
  const floor = await idleShare(process.env.TOLKIVA_FLOOR, {});
  const fast = query ? await idleShare(process.env.TOLKIVA_BINARY, { TOLKIVA_X11_FRONTMOST: query }) : null;
  const slow = await idleShare(process.env.TOLKIVA_BINARY, { TOLKIVA_X11_FRONTMOST: '' });
  const pct = (v) => `${(v * 100).toFixed(2)} %`;
  const note = `of one core over ${seconds} s, children included`;
  report(rows, 'idle CPU, floor', pct(floor), note);
  if (fast !== null) report(rows, 'idle CPU, program (compiled frontmost query)', pct(fast), note);
  report(rows, 'idle CPU, program (shell frontmost query)', pct(slow), note);
} finally {
  await wm.stop();
}
