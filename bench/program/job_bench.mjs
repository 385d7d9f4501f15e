// The job's own cost on the real road: replace jobs on an X11 desktop (a
// window manager, the X11 stand-ins, a target of real Qt widgets, a local
// mock of the maker's service), pressed with xdotool as a user would.
//
// The figure is the gap from the end of the copy script to the start of the
// paste script. 650 ms of it are waits the job must keep (200 ms after the
// copy script, 300 ms before the clipboard is read, 150 ms before the paste);
// the rest is the program's own cost, split here by the page's log lines
// (their time stamps as the remote-debugging protocol reports them) and the
// osascript runs (timed by a wrapper put before the stand-in on PATH).
// Measured with the settings window shown and hidden (closed through the
// window manager, as a user closes it).
// Usage (bench/run.sh sets the variables):
//   TOLKIVA_BINARY=... TOLKIVA_X11_CLOSE=... TOLKIVA_TEXT_TARGET=... [TOLKIVA_X11_FRONTMOST=...] \
//   tests/e2e/run-under-xvfb.sh node --experimental-websocket bench/program/job_bench.mjs [JOBS]
import { execFileSync } from 'node:child_process';
import { chmodSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { Program, waitFor, sleep } from '../../tests/e2e/support/program.mjs';
import { MockServer, NotificationDaemon, TextTarget, WindowManager } from '../../tests/e2e/support/desktop.mjs';
import { median, ms, report, root } from '../common.mjs';

const jobs = Number(process.argv[2] ?? 5);
const SERVICE_PORT = 18805; // the test build's host table
const WAITS_MS = 650;
const standIns = join(root, 'platform', 'x11');
const rows = [];

// osascript runs of the copy and paste scripts, timed around the stand-in.
const scratch = mkdtempSync(join(tmpdir(), 'tolkiva-job-bench-'));
const runsLog = join(scratch, 'runs');
writeFileSync(runsLog, '');
writeFileSync(
  join(scratch, 'osascript'),
  `#!/usr/bin/env bash
started=$EPOCHREALTIME
case $2 in
    *'keystroke "c" using command down'*) kind=copy ;;
    *'keystroke "v" using command down'*) kind=paste ;;
    *) exec '${join(standIns, 'osascript')}' "$@" ;;
esac
'${join(standIns, 'osascript')}' "$@"
status=$?
printf '%s %s %s\\n' "$kind" "$started" "$EPOCHREALTIME" >> '${runsLog}'
exit $status
`,
);
chmodSync(join(scratch, 'osascript'), 0o755);

function scriptRuns() {
  return readFileSync(runsLog, 'utf8')
    .split('\n')
    .filter(Boolean)
    .map((l) => {
      const [kind, start, end] = l.split(' ');
      return { kind, start: Number(start) * 1000, end: Number(end) * 1000 };
    });
}

// The page's console lines with their time stamps.
function stampConsole(page) {
  const lines = [];
  const forward = page.ws.onmessage;
  page.ws.onmessage = (m) => {
    const msg = JSON.parse(m.data);
    if (msg.method === 'Runtime.consoleAPICalled') {
      const text = msg.params.args.map((a) => (a.value !== undefined ? String(a.value) : a.description ?? '')).join(' ');
      lines.push({ t: msg.params.timestamp, text });
    }
    forward(m);
  };
  return lines;
}

const serviceAnswer = ({ method, path }) => {
  if (method === 'GET' && path === '/api/translate/status') {
    return { status: 200, json: { fallbackEnabled: true, models: [], defaultModel: 'llama-3.3-70b-versatile' } };
  }
  if (method === 'POST' && path === '/api/translate') return { status: 200, json: { translatedText: 'Good morning, world', provider: 'mock' } };
  return undefined;
};

// The marks of one replace job, in the order the job logs them.
const MARKS = {
  copied: '✅ [Translate] Copy command sent OK',
  reading: '▶️ [Translate] Step 2: Read clipboard...',
  read: '[Translate] Clipboard AFTER: ',
  length: '[Translate] Text length: ',
  asking: '▶️ [Translate] Step 3: API call...',
  answered: '✅ [Translate] API Result: ',
  writing: '▶️ [Translate] Step 4: Write translated text to clipboard...',
  written: '✅ [Translate] Clipboard updated with translation',
  pasting: '▶️ [Translate] Step 5: Simulate paste (Ctrl+V)...',
  done: '✅ [Translate] ====== REPLACE SUCCESS ======',
};

const PARTS = [
  ['copy script end → page has the reply, less 200', (j) => j.copied - j.copyEnd - 200],
  ['300 ms wait, beyond 300 ms', (j) => j.reading - j.copied - 300],
  ['clipboard read', (j) => j.read - j.reading],
  ['show_loading (first job: window created)', (j) => j.asking - j.length],
  ['request to the local service', (j) => j.answered - j.asking],
  ['clipboard write', (j) => j.written - j.writing],
  ['150 ms wait + paste script start, less 150', (j) => j.pasteStart - j.pasting - 150],
  ['the rest (log lines, steps between)', (j) => j.gap - WAITS_MS - PARTS.slice(0, -1).reduce((s, [, f]) => s + f(j), 0)],
];

const SCRIPTS = [
  ['copy script, beyond its 350 ms of delays', (j) => j.copyScript - 350],
  ['paste script, beyond its 150 ms delay', (j) => j.pasteScript - 150],
];

async function oneJob(program, page, lines, target) {
  const from = lines.length;
  const runsBefore = scriptRuns().length;
  const since = () => lines.slice(from);
  await waitFor('a job to start', async () => {
    const mark = lines.length;
    execFileSync('xdotool', ['key', 'ctrl+alt+t']);
    const outcome = await waitFor('the press to reach the page', () => {
      if (since().some((l) => l.text.includes('Clipboard BEFORE'))) return 'started';
      if (lines.slice(mark).some((l) => l.text.includes('skipping'))) return 'skipped';
      return null;
    }, 15000, 20).catch(() => 'lost');
    if (outcome !== 'started') await sleep(500);
    return outcome === 'started';
  }, 90000, 0);
  await waitFor('the job to end', () => since().some((l) => l.text.includes(MARKS.done)) || since().some((l) => l.text.includes('FAILED')), 60000, 20);
  if (since().some((l) => l.text.includes('FAILED'))) throw new Error(`the job failed:\n${since().map((l) => l.text).join('\n')}`);
  await waitFor('the pasted text', () => target.text === 'Good morning, world', 30000, 20);
  const runs = scriptRuns().slice(runsBefore);
  const copy = runs.find((r) => r.kind === 'copy');
  const paste = runs.find((r) => r.kind === 'paste');
  const j = {
    copyEnd: copy.end,
    pasteStart: paste.start,
    gap: paste.start - copy.end,
    copyScript: copy.end - copy.start,
    pasteScript: paste.end - paste.start,
  };
  for (const [name, text] of Object.entries(MARKS)) j[name] = since().find((l) => l.text.startsWith(text))?.t;
  return j;
}

async function jobsWith(program, page, lines, count) {
  const measured = [];
  for (let i = 0; i < count; i++) {
    const target = await TextTarget.start('Selamat pagi, dunia');
    try {
      await target.focus();
      await waitFor('the tracker to note the target', async () => {
        const r = await page.invoke('capture_foreground_hwnd');
        return r.ok && r.value === 'TextTarget';
      }, 30000);
      measured.push(await oneJob(program, page, lines, target));
    } finally {
      await target.stop();
    }
    await sleep(2100); // the job holds its flag 2 s after a paste
  }
  return measured;
}

const wm = await WindowManager.start();
const daemon = await NotificationDaemon.start();
const service = await MockServer.start(SERVICE_PORT);
service.answer = serviceAnswer;
const env = process.env.TOLKIVA_X11_FRONTMOST ? { TOLKIVA_X11_FRONTMOST: process.env.TOLKIVA_X11_FRONTMOST } : {};
const program = await Program.start({ onPath: `${scratch}:${standIns}`, env });
let page;
try {
  page = await program.page('/index.html');
  await page.recordConsole();
  const lines = stampConsole(page);
  await waitFor('the shortcut', async () => {
    const r = await page.invoke('shell.shortcut.is_registered', { shortcut: 'CommandOrControl+Alt+T' });
    return r.ok && r.value === true;
  });
  const shown = await jobsWith(program, page, lines, jobs);
  await program.closeWindow('Tolkiva');
  const hidden = await jobsWith(program, page, lines, jobs);

  const spread = (v) => `min ${ms(Math.min(...v))}, max ${ms(Math.max(...v))}, n=${v.length}`;
  const gaps = (list) => list.map((j) => j.gap);
  report(rows, 'job copy→paste, window shown', ms(median(gaps(shown))), spread(gaps(shown)));
  report(rows, 'job copy→paste, window hidden', ms(median(gaps(hidden))), spread(gaps(hidden)));
  const own = gaps(shown).map((g) => g - WAITS_MS);
  report(rows, `  own cost beyond the ${WAITS_MS} ms of waits, shown`, ms(median(own)), spread(own));
  const ownHidden = gaps(hidden).map((g) => g - WAITS_MS);
  report(rows, `  own cost beyond the ${WAITS_MS} ms of waits, hidden`, ms(median(ownHidden)), spread(ownHidden));
  for (const [name, part] of PARTS) {
    const v = shown.map(part);
    report(rows, `    ${name}`, ms(median(v)), `first job ${ms(v[0])}; ${spread(v)}`);
  }
  // The scripts themselves, on either side of the gap: activating the target
  // and sending the keys through the stand-in, beyond the delays they hold
  // (0.2 s + 0.15 s in the copy script, 0.15 s in the paste script).
  for (const [name, part] of SCRIPTS) {
    const v = shown.map(part);
    report(rows, `  ${name}`, ms(median(v)), `first job ${ms(v[0])}; ${spread(v)}`);
  }
} finally {
  page?.close();
  await program.stop();
  await service.stop();
  await daemon.stop();
  await wm.stop();
  rmSync(scratch, { recursive: true, force: true });
}
