// The real program on a virtual display: start-up until the settings page
// has painted, page -> native round trips, memory with one window and with
// three, the popup's creation time, and the key encryption inside the
// program's own web view. Every figure is the median over RUNS program
// starts (round trips: over batches).
// Usage (bench/run.sh sets the variables):
//   TOLKIVA_BINARY=... TOLKIVA_X11_CLOSE=... TOLKIVA_FAKES_DIR=... \
//   tests/e2e/run-under-xvfb.sh node --experimental-websocket bench/program/program_bench.mjs [RUNS]
import { readFileSync, readdirSync } from 'node:fs';
import { Program, waitFor, sleep } from '../../tests/e2e/support/program.mjs';
import { median, ms, us, mib, report, cryptoPageExpression } from '../common.mjs';

const runs = Number(process.argv[2] ?? 5);
const CALLS = 400; // per round-trip batch
const BATCHES = 5;
const SETTLE_MS = 3000; // lets the renderers finish start-up work before memory is read
const rows = [];

// The program and every process below it (the web engine's helpers).
function processTree(rootPid) {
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

function pssKiB(rootPid) {
  let total = 0;
  const parts = [];
  for (const pid of processTree(rootPid)) {
    try {
      const rollup = readFileSync(`/proc/${pid}/smaps_rollup`, 'utf8');
      const kb = Number(/^Pss:\s+(\d+) kB/m.exec(rollup)?.[1] ?? 0);
      let kind = readFileSync(`/proc/${pid}/comm`, 'utf8').trim();
      const type = /--type=([\w-]+)/.exec(readFileSync(`/proc/${pid}/cmdline`, 'utf8').replaceAll('\0', ' '));
      if (type) kind += `:${type[1]}`;
      total += kb;
      parts.push({ kind, kb });
    } catch {
      // a helper that ended meanwhile
    }
  }
  return { total, parts };
}

// Wall-clock time (ms since the epoch) of the page's first contentful paint:
// the moment React's first render reached the screen.
async function paintedAt(page) {
  return waitFor('the first contentful paint', () =>
    page.eval(`(() => {
      if (document.getElementById('root')?.childElementCount === 0) return null;
      const p = performance.getEntriesByName('first-contentful-paint')[0];
      return p ? performance.timeOrigin + p.startTime : null;
    })()`),
  );
}

// Finds a new page target quickly (the helper polls every 250 ms).
async function pageFast(program, suffix) {
  await waitFor(`a page ending in ${suffix}`, async () => (await program.targets()).some((t) => t.url.endsWith(suffix)), 90000, 10);
  return program.page(suffix);
}

async function batchMeans(page, command, args = {}) {
  const means = [];
  await page.eval(`window.__SHELL_INTERNALS__.invoke(${JSON.stringify(command)}, ${JSON.stringify(args)})`);
  for (let b = 0; b < BATCHES; b++) {
    const total = await page.eval(`(async () => {
      const t = performance.now();
      for (let i = 0; i < ${CALLS}; i++) await window.__SHELL_INTERNALS__.invoke(${JSON.stringify(command)}, ${JSON.stringify(args)});
      return performance.now() - t;
    })()`);
    means.push((total / CALLS) * 1000);
  }
  return means;
}

const figures = {
  start: [], load: [], rtService: [], rtProgram: [], mem1: [], mem3: [], popupCold: [], popupWarm: [],
  loading: [], encrypt: [], decrypt: [],
};
let lastParts1;
let lastParts3;

for (let run = 0; run < runs; run++) {
  const spawned = Date.now();
  const program = await Program.start();
  const pages = [];
  try {
    const settings = await pageFast(program, '/index.html');
    pages.push(settings);
    figures.start.push((await paintedAt(settings)) - spawned);
    figures.load.push((await settings.eval('performance.timeOrigin')) - spawned);

    figures.rtService.push(...(await batchMeans(settings, 'shell.app.version')));
    figures.rtProgram.push(...(await batchMeans(settings, 'debug_terminal_info')));

    const crypto = await settings.eval(cryptoPageExpression(4));
    figures.encrypt.push(...crypto.encrypt.slice(1));
    figures.decrypt.push(...crypto.decrypt.slice(1));

    await sleep(SETTLE_MS);
    const one = pssKiB(program.child.pid);
    figures.mem1.push(one.total);
    lastParts1 = one.parts;

    let asked = Date.now();
    const shown = await settings.invoke('show_popup');
    if (!shown.ok) throw new Error(`show_popup: ${shown.error}`);
    const popup = await pageFast(program, '#/popup');
    pages.push(popup);
    figures.popupCold.push((await paintedAt(popup)) - asked);

    asked = Date.now();
    if (!(await settings.invoke('show_loading', { x: null, y: null })).ok) throw new Error('show_loading failed');
    const loading = await pageFast(program, '#/loading');
    pages.push(loading);
    figures.loading.push((await paintedAt(loading)) - asked);

    await sleep(SETTLE_MS);
    const three = pssKiB(program.child.pid);
    figures.mem3.push(three.total);
    lastParts3 = three.parts;

    // A popup closed by the user is destroyed; the next one is made anew
    // while the renderer of the other windows is already running.
    popup.close();
    await program.closeWindow('Translation');
    await waitFor('the popup to go', async () => !(await program.targets()).some((t) => t.url.endsWith('#/popup')));
    asked = Date.now();
    if (!(await settings.invoke('show_popup')).ok) throw new Error('show_popup failed');
    const again = await pageFast(program, '#/popup');
    pages.push(again);
    figures.popupWarm.push((await paintedAt(again)) - asked);
  } finally {
    for (const p of pages) p.close();
    await program.stop();
  }
  console.error(`run ${run + 1}/${runs} done`);
}

const spread = (v, f) => `min ${f(Math.min(...v))}, max ${f(Math.max(...v))}, n=${v.length}`;
report(rows, 'start to settings page painted', ms(median(figures.start)), spread(figures.start, ms));
report(rows, 'start to settings page navigation', ms(median(figures.load)), spread(figures.load, ms));
report(rows, 'round trip shell.app.version (service)', us(median(figures.rtService)), `mean of ${CALLS} calls, ${spread(figures.rtService, us)}`);
report(rows, 'round trip debug_terminal_info (program)', us(median(figures.rtProgram)), `mean of ${CALLS} calls, ${spread(figures.rtProgram, us)}`);
report(rows, 'memory (PSS), settings window', mib(median(figures.mem1)), spread(figures.mem1, mib));
report(rows, 'memory (PSS), settings + popup + loading', mib(median(figures.mem3)), spread(figures.mem3, mib));
report(rows, 'show_popup to popup painted (first)', ms(median(figures.popupCold)), spread(figures.popupCold, ms));
report(rows, 'show_popup to popup painted (after a close)', ms(median(figures.popupWarm)), spread(figures.popupWarm, ms));
report(rows, 'show_loading to loading painted', ms(median(figures.loading)), spread(figures.loading, ms));
report(rows, 'key encryption, program web view', ms(median(figures.encrypt)), spread(figures.encrypt, ms));
report(rows, 'key decryption, program web view', ms(median(figures.decrypt)), spread(figures.decrypt, ms));
const parts = (list) => list.map((p) => `${p.kind} ${mib(p.kb)}`).join('; ');
console.log(`  processes, one window (last run): ${parts(lastParts1)}`);
console.log(`  processes, three windows (last run): ${parts(lastParts3)}`);
