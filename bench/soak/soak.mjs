// Starts the real program again and again until the time is up, shows and
// hides the popup and loading windows for a few seconds in each run, and
// counts the runs in which the program died on its own.
//
//   node --experimental-websocket bench/soak/soak.mjs [SECONDS] [SECONDS_PER_RUN]
//
// Run it under tests/e2e/run-under-xvfb.sh with TOLKIVA_BINARY set (bench/soak.sh does).
// The program runs with the X11 stand-ins first on PATH, as a user runs it,
// so its tracker asks the display for the frontmost window three times a
// second.
import { fileURLToPath } from 'node:url';
import { Program, sleep } from '../../tests/e2e/support/program.mjs';

const standIns = fileURLToPath(new URL('../../platform/x11', import.meta.url));

const totalSeconds = Number(process.argv[2] ?? 300);
const perRunSeconds = Number(process.argv[3] ?? 4);
const deadline = Date.now() + totalSeconds * 1000;

// What the web engine prints when it finds one of its descriptors gone.
const fatal = /FATAL:|Check failed|Bad file descriptor/;

let starts = 0;
let toggles = 0;
const crashes = [];

async function oneRun(n) {
  const program = await Program.start({ onPath: standIns });
  starts += 1;
  let died = null;
  try {
    const settings = await program.page('index.html', 60000);
    const runEnd = Date.now() + perRunSeconds * 1000;
    while (Date.now() < runEnd && !program.exit) {
      for (const [show, hide] of [['show_popup', 'hide_popup'], ['show_loading', 'hide_loading']]) {
        const args = show === 'show_loading' ? { x: null, y: null } : {};
        await settings.invoke(show, args);
        await sleep(60);
        await settings.invoke(hide);
        toggles += 1;
      }
    }
    settings.close();
  } catch (e) {
    if (!program.exit) throw e;
  } finally {
    if (program.exit) died = program.exit;
    const output = program.output;
    await program.stop();
    if (died || fatal.test(output)) {
      const line = output.split('\n').find((l) => fatal.test(l)) ?? '';
      crashes.push({ run: n, exit: died, line: line.trim().slice(0, 200) });
      console.log(`run ${n}: the program died ${JSON.stringify(died)} ${line.trim().slice(0, 200)}`);
    }
  }
}

for (let n = 1; Date.now() < deadline; n++) {
  try {
    await oneRun(n);
  } catch (e) {
    console.log(`run ${n}: not counted: ${e.message.split('\n')[0]}`);
  }
  if (n % 20 === 0) console.log(`after ${starts} starts: ${crashes.length} crashes`);
}
console.log(`crashes: ${crashes.length} in ${starts} starts (${toggles} show/hide cycles, ${totalSeconds} s)`);
