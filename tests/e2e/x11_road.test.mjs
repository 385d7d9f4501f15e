// The road as it is lived on an X11 desktop with a window manager (openbox):
// the real program with the X11 stand-ins, jobs run while the settings
// window is hidden, an application with several windows, a shortcut held
// down, and a real terminal (xterm) as the target.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { spawn, execFileSync } from 'node:child_process';
import { chmodSync, existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { Program, waitFor, sleep } from './support/program.mjs';
import { roadHelpers, serviceAnswers } from './support/road.mjs';
import { MockServer, NotificationDaemon, TextTarget, WindowManager } from './support/desktop.mjs';

// The test build's host table puts the maker's service here.
const SERVICE_PORT = 18805;
const STAND_INS = process.env.TOLKIVA_X11_STAND_INS;
const TRANSLATIONS = {
  'Selamat pagi, dunia': 'Good morning, world',
  'Guten Tag': 'Good day',
  'Bonjour tout le monde': 'Hello everyone',
  Selamat: 'Congratulations',
};

const scratch = mkdtempSync(join(tmpdir(), 'tolkiva-x11-road-'));
const scriptLog = join(scratch, 'scripts.log');

let wm;
let daemon;
let service;
let program;
let settings;
const extras = [];

const { waitOnRoad, logged } = roadHelpers(() => ({ program, settings }));

const count = (mark, from) => settings.consoleLines.slice(from).filter((l) => l.includes(mark)).length;
const translationRequests = () => service.requests.filter((r) => r.path === '/api/translate').map((r) => r.body.text);

/**
 * Does `press` until a job starts and gives the console line of the press
 * that started it. A press while the last job still holds its flag (2 s
 * after a paste) is only logged as skipped; a user would press again.
 */
async function pressUntilStarted(what, press) {
  const first = settings.consoleLines.length;
  const started = () => logged('Clipboard BEFORE', first)();
  let from;
  await waitOnRoad(`a job to start on ${what}`, async () => {
    from = settings.consoleLines.length;
    await press();
    const outcome = await waitFor(`${what} to reach the page`, () => {
      if (started()) return 'started';
      if (logged('skipping', from)()) return 'skipped';
      return null;
    }, 15000, 50).catch(() => 'lost');
    if (outcome !== 'started') await sleep(500);
    return outcome === 'started';
  }, 90000);
  return from;
}

const tap = (keys) => () => execFileSync('xdotool', ['key', keys]);

function activeWindow() {
  try {
    return execFileSync('xdotool', ['getactivewindow'], { encoding: 'utf8' }).trim();
  } catch {
    return '';
  }
}

/** Makes `id` the active window as a click on it would. */
async function activate(id) {
  await waitFor(`window ${id} to become active`, () => {
    execFileSync('xdotool', ['windowactivate', '--sync', id], { stdio: 'ignore', timeout: 5000 });
    return activeWindow() === id;
  }, 15000, 200);
}

/** Waits until the tracker has noted `name` as the application the user is in. */
async function trackerNotes(name) {
  await waitOnRoad(`the tracker to note ${name}`, async () => {
    const r = await settings.invoke('capture_foreground_hwnd');
    return r.ok && r.value === name;
  });
}

/**
 * One text-target process with a window per text: `windows[i]` is
 * `{ id, texts }`, each collecting the texts its edit has held since.
 */
async function startTargets(...texts) {
  const child = spawn(process.env.TOLKIVA_TEXT_TARGET, texts, { stdio: ['ignore', 'pipe', 'pipe'] });
  const target = { child, windows: [], output: '' };
  target.exited = new Promise((resolve) => child.on('exit', resolve));
  let pending = '';
  child.stdout.on('data', (chunk) => {
    pending += chunk;
    let nl;
    while ((nl = pending.indexOf('\n')) >= 0) {
      const line = pending.slice(0, nl);
      pending = pending.slice(nl + 1);
      const m = /^(\d+) (window|text) (.*)$/.exec(line);
      if (!m) continue;
      if (m[2] === 'window') target.windows.push({ id: m[3], texts: [] });
      else target.windows.find((w) => w.id === m[1])?.texts.push(JSON.parse(m[3]));
    }
  });
  child.stderr.on('data', (b) => (target.output += b));
  target.stop = async () => {
    if (child.exitCode === null) {
      child.kill('SIGTERM');
      await target.exited;
    }
  };
  extras.push(target);
  await waitFor('the target windows', () => {
    if (child.exitCode !== null) throw new Error(`the targets ended: ${target.output}`);
    return target.windows.length === texts.length;
  }, 30000);
  return target;
}

/** A fresh single-window target holding `text`, all selected, active and noted by the tracker. */
async function targetWith(text) {
  const target = await TextTarget.start(text);
  extras.push(target);
  await activate(target.window);
  await trackerNotes('TextTarget');
  return target;
}

/**
 * Closes the window named `name` as its user would: Alt+F4, which the
 * window manager turns into a close request. Sent again while the window is
 * still there, as a user would press again.
 */
async function closeThroughWindowManager(name) {
  await waitOnRoad(`the window ${name} to close`, async () => {
    const [id] = program.windowsNamed(name);
    if (!id) return true;
    await activate(id);
    execFileSync('xdotool', ['key', 'alt+F4']);
    await sleep(400);
    return program.windowsNamed(name).length === 0;
  });
}

before(async () => {
  wm = await WindowManager.start();
  daemon = await NotificationDaemon.start();
  service = await MockServer.start(SERVICE_PORT);
  service.answer = serviceAnswers((body) => {
    const translatedText = TRANSLATIONS[body.text];
    return translatedText ? { status: 200, json: { translatedText, provider: 'mock' } } : { status: 500, json: { error: 'unknown text' } };
  });
  // Notes when each keystroke script starts, then hands it to the stand-in.
  const wrap = join(scratch, 'bin');
  mkdirSync(wrap);
  writeFileSync(
    join(wrap, 'osascript'),
    `#!/bin/sh
case $2 in
*'keystroke "c" using command down'*) echo "copy $(date +%s%3N)" >> '${scriptLog}' ;;
*'keystroke "v" using command down'*) echo "paste $(date +%s%3N)" >> '${scriptLog}' ;;
esac
exec '${STAND_INS}/osascript' "$@"
`,
  );
  chmodSync(join(wrap, 'osascript'), 0o755);
  program = await Program.start({ onPath: `${wrap}:${STAND_INS}` });
  settings = await program.page('/index.html');
  await settings.recordConsole();
  await waitOnRoad('the translate shortcut to be registered', async () => {
    const r = await settings.invoke('shell.shortcut.is_registered', { shortcut: 'CommandOrControl+Alt+T' });
    return r.ok && r.value === true;
  });
});

after(async () => {
  settings?.close();
  for (const e of extras) await e.stop();
  await program?.stop();
  await service?.stop();
  await daemon?.stop();
  await wm?.stop();
  rmSync(scratch, { recursive: true, force: true });
});

/** One replace job on a fresh target; gives the time from the copy script to the paste script. */
async function copyToPasteGap() {
  const target = await targetWith('Selamat pagi, dunia');
  const marks = existsSync(scriptLog) ? readFileSync(scriptLog, 'utf8').split('\n').filter(Boolean).length : 0;
  const job = await pressUntilStarted('Control+Alt+T', tap('ctrl+alt+t'));
  await waitOnRoad('the translation in the target', () => target.text === 'Good morning, world');
  await waitOnRoad('the job to end', logged('REPLACE SUCCESS', job));
  await target.stop();
  const [copy, paste] = readFileSync(scriptLog, 'utf8').split('\n').filter(Boolean).slice(marks).map((l) => l.split(' '));
  assert.deepEqual([copy[0], paste[0]], ['copy', 'paste']);
  return Number(paste[1]) - Number(copy[1]);
}

const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];

test('the job keeps its pace with the settings window hidden by the window manager', async (t) => {
  assert.deepEqual(await settings.invoke('show_settings_window'), { ok: true, value: null });
  await waitOnRoad('the settings window', () => program.windowsNamed('Tolkiva').length === 1);
  const shown = [];
  for (let i = 0; i < 3; i++) shown.push(await copyToPasteGap());

  await closeThroughWindowManager('Tolkiva');
  const hidden = [];
  for (let i = 0; i < 3; i++) hidden.push(await copyToPasteGap());
  assert.equal(program.windowsNamed('Tolkiva').length, 0, 'the settings window stayed hidden');

  t.diagnostic(`copy→paste ms, window shown: ${shown.join(', ')}; hidden: ${hidden.join(', ')}`);
  // Throttled, the page's waits stretch to a second each.
  assert.ok(median(hidden) <= 1.5 * median(shown), `hidden ${median(hidden)} ms against shown ${median(shown)} ms`);
});

test('of two windows of one application, only the one in front takes part', async () => {
  // Opened in this order, the back window is the first one X lists.
  const cases = [
    // The user works in the front window.
    { name: 'the front window is active', front: 1, active: 'front' },
    // The program's own window has the focus: the front is the top of the stack.
    { name: "the program's window is active", front: 1, active: 'settings' },
  ];
  for (const { name, front, active } of cases) {
    const target = await startTargets('Guten Tag', 'Bonjour tout le monde');
    const back = 1 - front;
    await activate(target.windows[back].id);
    await activate(target.windows[front].id);
    await trackerNotes('TextTarget');
    if (active === 'settings') {
      assert.deepEqual(await settings.invoke('show_settings_window'), { ok: true, value: null });
      const [own] = await waitOnRoad('the settings window', () => program.windowsNamed('Tolkiva'));
      await activate(own);
    }
    service.requests = [];
    const job = await pressUntilStarted('Control+Alt+T', tap('ctrl+alt+t'));
    await waitOnRoad('the translation in the front window', () => target.windows[front].texts.at(-1) === 'Hello everyone');
    await waitOnRoad('the job to end', logged('REPLACE SUCCESS', job));
    assert.deepEqual(translationRequests(), ['Bonjour tout le monde'], name);
    assert.deepEqual(target.windows[back].texts, [], name);
    await target.stop();
  }
});

test('a chord held down still replaces the text, as one press', async () => {
  // 0.6 s is an unhurried press; 1.5 s outlasts the key repeat's delay.
  for (const holdMs of [600, 1500]) {
    const target = await targetWith('Selamat pagi, dunia');
    const from = await pressUntilStarted(`Control+Alt+T held ${holdMs} ms`, async () => {
      execFileSync('xdotool', ['keydown', 'ctrl+alt+t']);
      await sleep(holdMs);
      execFileSync('xdotool', ['keyup', 'ctrl+alt+t']);
    });
    await waitOnRoad('the translation in the target', () => target.text === 'Good morning, world');
    await waitOnRoad('the job to end', logged('REPLACE SUCCESS', from));
    assert.deepEqual(target.texts, ['Good morning, world'], `held ${holdMs} ms`);
    assert.equal(count('[Shortcut] Triggered', from), 1, `held ${holdMs} ms`);
    await target.stop();
  }
});

test('a chord held while a job holds its flag types nothing into the window in front', async () => {
  // Each within the 2 s that the flag stays set, and held past the key
  // repeat's delay, the modifiers let go before the letter.
  const cases = [
    { name: 'letter let go soon after', steps: [['keydown', 'ctrl+alt+t'], 1000, ['keyup', 'ctrl+alt'], 300, ['keyup', 't']] },
    { name: 'letter held on alone', steps: [['keydown', 'ctrl+alt+t'], 200, ['keyup', 'ctrl+alt'], 1000, ['keyup', 't']] },
  ];
  for (const { name, steps } of cases) {
    const target = await targetWith('Selamat pagi, dunia');
    const job = await pressUntilStarted('Control+Alt+T', tap('ctrl+alt+t'));
    await waitOnRoad('the job to end', logged('REPLACE SUCCESS', job));
    const from = settings.consoleLines.length;
    for (const step of steps) {
      if (typeof step === 'number') await sleep(step);
      else execFileSync('xdotool', step);
    }
    await waitOnRoad('the press to be skipped', logged('skipping', from));
    await sleep(500);
    assert.equal(count('[Shortcut] Triggered', from), 1, name);
    assert.deepEqual(target.texts, ['Good morning, world'], name);
    await target.stop();
  }
});

/** Puts `text` on the clipboard as a program that copied it would; xclip stays behind as its owner. */
function copyElsewhere(text, ...options) {
  // The owner xclip leaves behind must not hold our pipes open.
  execFileSync('xclip', ['-i', '-selection', 'clipboard', ...options], { input: text, stdio: ['pipe', 'ignore', 'ignore'] });
}

const clipboardText = () => {
  try {
    return execFileSync('xclip', ['-o', '-selection', 'clipboard'], { encoding: 'utf8', timeout: 5000 });
  } catch {
    return null;
  }
};

test("the clipboard's change count moves with every new owner, the same text again too, and with nothing else", async () => {
  const count = async () => {
    const r = await settings.invoke('shell.clipboard.change_count');
    assert.equal(r.ok, true, r.error);
    return r.value;
  };
  // xclip takes the selection after it has returned, so each change is waited for.
  const reaches = (n) => waitOnRoad(`the change count to reach ${n}`, async () => (await count()) === n, 15000);
  const start = await count();
  copyElsewhere('Guten Tag');
  await reaches(start + 1);
  copyElsewhere('Guten Tag');
  await reaches(start + 2);
  assert.equal((await settings.invoke('shell.clipboard.read_text')).value, 'Guten Tag');
  await sleep(500);
  assert.equal(await count(), start + 2, 'reading and waiting change nothing');
  assert.equal((await settings.invoke('shell.clipboard.write_text', { text: 'eigener' })).ok, true);
  await reaches(start + 3);
  await sleep(500);
  assert.equal(await count(), start + 3, "the program's own write is one change");
});

test('with nothing selected the job refuses, and the text and the clipboard stay as they were', async (t) => {
  const PLAIN = 'Please select some text before pressing the shortcut.';
  const cases = [
    { name: 'the copying program still holds the clipboard', manager: false },
    // A clipboard manager that puts the last entry back once its owner has gone.
    { name: 'a clipboard manager holds it', manager: true },
  ];
  for (const { name, manager } of cases) {
    let parcellite;
    if (manager) {
      const home = join(scratch, 'manager-home');
      mkdirSync(home, { recursive: true });
      parcellite = spawn('parcellite', ['-n'], { stdio: 'ignore', env: { ...process.env, HOME: home } });
      const exited = new Promise((resolve) => parcellite.on('exit', resolve));
      extras.push({ stop: async () => parcellite.exitCode === null && (parcellite.kill(), await exited) });
      await sleep(1500);
      // The copying program serves one paste and ends; the manager takes over.
      copyElsewhere('Guten Tag', '-loops', '1');
      await waitOnRoad('the manager to hold the clipboard', () => {
        try {
          execFileSync('pgrep', ['-x', 'xclip'], { stdio: 'ignore' });
          return false;
        } catch {
          return clipboardText() === 'Guten Tag';
        }
      });
    } else {
      copyElsewhere('Guten Tag');
      await waitOnRoad('the older text on the clipboard', () => clipboardText() === 'Guten Tag');
    }
    const target = await targetWith('Selamat pagi, dunia');
    // The cursor to the end: nothing is selected any more.
    execFileSync('xdotool', ['key', 'End']);
    await sleep(200);
    service.requests = [];
    const notices = daemon.received().length;

    const job = await pressUntilStarted('Control+Alt+T', tap('ctrl+alt+t'));
    await waitOnRoad('the job to fail', logged('====== FAILED ======', job));
    await sleep(500);

    assert.deepEqual(target.texts, [], name);
    assert.deepEqual(translationRequests(), [], name);
    const received = daemon.received().slice(notices).map((n) => [n.summary, n.body]);
    assert.deepEqual(received, [
      ['Tolkiva: No Text Detected', PLAIN],
      ['Tolkiva: Translation Failed', 'No text selected'],
    ], name);
    assert.equal(clipboardText(), 'Guten Tag', name);
    t.diagnostic(`${name}: refused`);
    await target.stop();
    if (parcellite && parcellite.exitCode === null) parcellite.kill();
  }
});

test('in xterm the selection is translated and pasted, and the running program lives on', async () => {
  const typed = join(scratch, 'typed');
  // A program reading what the terminal sends, byte by byte: an interrupt
  // would end it, and with it the terminal.
  const xterm = spawn(
    'xterm',
    ['-geometry', '60x6+100+100', '-e', 'bash', '-c', `printf 'Selamat pagi\\n'; stty -icanon -echo; exec cat > '${typed}'`],
    { stdio: 'ignore' },
  );
  const exited = new Promise((resolve) => xterm.on('exit', resolve));
  extras.push({ stop: async () => xterm.exitCode === null && (xterm.kill(), await exited) });
  const id = await waitFor('the xterm window', () => {
    if (xterm.exitCode !== null) throw new Error('xterm ended');
    try {
      const ids = execFileSync('xdotool', ['search', '--onlyvisible', '--pid', String(xterm.pid)], { encoding: 'utf8' });
      return existsSync(typed) && ids.split('\n').filter(Boolean).at(-1);
    } catch {
      return null;
    }
  }, 30000, 200);
  await activate(id);
  // A double click on the first word selects it, as in any xterm.
  await waitFor('the word to be selected', () => {
    execFileSync('xdotool', ['mousemove', '--window', id, '15', '8', 'click', '--repeat', '2', '--delay', '80', '1']);
    return execFileSync('xclip', ['-o', '-selection', 'primary'], { encoding: 'utf8' }) === 'Selamat';
  }, 15000, 300);
  await trackerNotes('XTerm');
  service.requests = [];

  const job = await pressUntilStarted('Control+Alt+T', tap('ctrl+alt+t'));
  await waitOnRoad('the translation typed into the terminal', () => readFileSync(typed, 'utf8') === 'Congratulations');
  await waitOnRoad('the job to end', logged('REPLACE SUCCESS', job));
  assert.deepEqual(translationRequests(), ['Selamat']);
  assert.equal(xterm.exitCode, null, 'the program in the terminal was not interrupted');
  assert.equal(readFileSync(typed, 'utf8'), 'Congratulations');
});
