// The real program on a virtual display, beside the toolkit's floor
// (bench/floor/floor.cpp: a bare web-engine window with the same flags):
// start-up until the settings page has painted, page -> native round trips,
// memory with one window and with three, the popup's creation time, and the
// key encryption inside the program's own web view. The program and the
// floor are started alternately in the same run, so that each figure can be
// given as a ratio to its floor: on a shared machine only such a ratio holds.
// Every figure is the median over RUNS starts (round trips: over batches).
// Usage (bench/run.sh sets the variables):
//   TOLKIVA_BINARY=... TOLKIVA_FLOOR=... TOLKIVA_X11_CLOSE=... TOLKIVA_FAKES_DIR=... \
//   tests/e2e/run-under-xvfb.sh node --experimental-websocket bench/program/program_bench.mjs [RUNS]
import { Program, waitFor, sleep } from '../../tests/e2e/support/program.mjs';
import { median, ms, us, mib, report, cryptoPageExpression } from '../common.mjs';
import { distinctKiB, pssKiB, paintedAt, pageFast, startBinary, ratio } from './support.mjs';

const runs = Number(process.argv[2] ?? 5);
const CALLS = 400; // per round-trip batch
const BATCHES = 5;
const SETTLE_MS = 3000; // lets the renderers finish start-up work before memory is read
const rows = [];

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

const floorBinary = process.env.TOLKIVA_FLOOR;
if (!floorBinary) throw new Error('TOLKIVA_FLOOR is not set');

const floor = { start: [], load: [], mem1: [], mem3: [], alone1: [], alone3: [], start3: [] };
let lastFloor1;
let lastFloor3;

// One start of the floor with `windows` windows: its first page's navigation
// and paint, and the tree's memory once every page has painted and settled.
async function floorRun(windows) {
  const spawned = Date.now();
  const program = await startBinary(floorBinary, { env: { TOLKIVA_FLOOR_WINDOWS: String(windows) } });
  const pages = [];
  try {
    const first = await pageFast(program, '/index.html');
    pages.push(first);
    const painted = (await paintedAt(first)) - spawned;
    const load = (await first.eval('performance.timeOrigin')) - spawned;
    for (const suffix of ['#/popup', '#/loading'].slice(0, windows - 1)) {
      const p = await pageFast(program, suffix);
      pages.push(p);
      await paintedAt(p);
    }
    await sleep(SETTLE_MS);
    return { painted, load, mem: pssKiB(program.child.pid), alone: distinctKiB(program.child.pid) };
  } finally {
    for (const p of pages) p.close();
    await program.stop();
  }
}

async function floorRuns() {
  const one = await floorRun(1);
  floor.start.push(one.painted);
  floor.load.push(one.load);
  floor.mem1.push(one.mem.total);
  floor.alone1.push(one.alone);
  lastFloor1 = one.mem.parts;
  const three = await floorRun(3);
  floor.start3.push(three.painted);
  floor.mem3.push(three.mem.total);
  floor.alone3.push(three.alone);
  lastFloor3 = three.mem.parts;
}

const figures = {
  start: [], load: [], rtService: [], rtProgram: [], mem1: [], mem3: [], alone1: [], alone3: [], popupCold: [], popupWarm: [],
  loading: [], encrypt: [], decrypt: [],
};
let lastParts1;
let lastParts3;

for (let run = 0; run < runs; run++) {
  // Alternately first and last, so that neither side always meets the
  // machine's load of the moment.
  if (run % 2 === 0) await floorRuns();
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
    figures.alone1.push(distinctKiB(program.child.pid));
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
    figures.alone3.push(distinctKiB(program.child.pid));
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
  if (run % 2 === 1) await floorRuns();
  console.error(`run ${run + 1}/${runs} done`);
}

const spread = (v, f) => `min ${f(Math.min(...v))}, max ${f(Math.max(...v))}, n=${v.length}`;
const beside = (mine, theirs, f) => `${ratio(median(mine), median(theirs))} the floor's ${f(median(theirs))}; ${spread(mine, f)}`;
report(rows, 'start to settings page navigation', ms(median(figures.load)), beside(figures.load, floor.load, ms));
report(rows, 'start to settings page painted', ms(median(figures.start)), beside(figures.start, floor.start, ms));
report(rows, '  its navigation to its paint', ms(median(figures.start.map((v, i) => v - figures.load[i]))),
  `floor ${ms(median(floor.start.map((v, i) => v - floor.load[i])))}`);
report(rows, 'round trip shell.app.version (service)', us(median(figures.rtService)), `mean of ${CALLS} calls, ${spread(figures.rtService, us)}`);
report(rows, 'round trip debug_terminal_info (program)', us(median(figures.rtProgram)), `mean of ${CALLS} calls, ${spread(figures.rtProgram, us)}`);
report(rows, 'memory (PSS), settings window', mib(median(figures.mem1)), beside(figures.mem1, floor.mem1, mib));
report(rows, 'memory (PSS), settings + popup + loading', mib(median(figures.mem3)), beside(figures.mem3, floor.mem3, mib));
// Pages counted once however many processes of the machine share them:
// steady while other web-engine programs come and go beside the run.
if (figures.alone1.every((v) => v !== null) && floor.alone1.every((v) => v !== null)) {
  report(rows, 'memory as if alone, settings window', mib(median(figures.alone1)), beside(figures.alone1, floor.alone1, mib));
  report(rows, 'memory as if alone, settings + popup + loading', mib(median(figures.alone3)), beside(figures.alone3, floor.alone3, mib));
}
report(rows, 'show_popup to popup painted (first)', ms(median(figures.popupCold)), spread(figures.popupCold, ms));
report(rows, 'show_popup to popup painted (after a close)', ms(median(figures.popupWarm)), spread(figures.popupWarm, ms));
report(rows, 'show_loading to loading painted', ms(median(figures.loading)), spread(figures.loading, ms));
report(rows, 'key encryption, program web view', ms(median(figures.encrypt)), spread(figures.encrypt, ms));
report(rows, 'key decryption, program web view', ms(median(figures.decrypt)), spread(figures.decrypt, ms));
const parts = (list) => list.map((p) => `${p.kind} ${mib(p.kb)}`).join('; ');
console.log(`  processes, one window (last run): ${parts(lastParts1)}`);
console.log(`  processes, three windows (last run): ${parts(lastParts3)}`);
console.log(`  floor, one window (last run): ${parts(lastFloor1)}`);
console.log(`  floor, three windows (last run): ${parts(lastFloor3)}`);
