// The X11 stand-ins for osascript and open, driven with the very scripts the
// program sends, against small windows of our own on a virtual display
// (tests/e2e/run-under-xvfb.sh: a bare X server, no window manager).
import { test, describe, after } from 'node:test';
import assert from 'node:assert/strict';
import { spawn, spawnSync, execFileSync } from 'node:child_process';
import { mkdtempSync, rmSync, writeFileSync, mkdirSync, chmodSync, existsSync, readFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { basename, dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

const here = dirname(fileURLToPath(import.meta.url));
const standIns = resolve(here, '../../platform/x11');
const osascript = join(standIns, 'osascript');
const open = join(standIns, 'open');
const keyWindow = process.env.TOLKIVA_X11_KEY_WINDOW;
if (!keyWindow) throw new Error('TOLKIVA_X11_KEY_WINDOW must name the x11-key-window program');
// osascript answers the frontmost query with this compiled program when it is
// given one, and with its own shell query otherwise; both must answer alike.
const frontmost = process.env.TOLKIVA_X11_FRONTMOST;
if (!frontmost) throw new Error('TOLKIVA_X11_FRONTMOST must name the x11-frontmost program');
// The stand-in's wait for the user's keys to be let go before it sends keys.
const keysUp = process.env.TOLKIVA_X11_KEYS_UP;
if (!keysUp) throw new Error('TOLKIVA_X11_KEYS_UP must name the x11-keys-up program');
const QUERIES = [
  ['compiled query', { TOLKIVA_X11_FRONTMOST: frontmost }],
  ['shell query', { TOLKIVA_X11_FRONTMOST: '' }],
];
if (!process.env.DISPLAY) throw new Error('run under tests/e2e/run-under-xvfb.sh');

const scratch = mkdtempSync(join(tmpdir(), 'x11-stand-ins-'));
after(() => rmSync(scratch, { recursive: true, force: true }));

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
async function waitFor(what, fn, timeoutMs = 20000) {
  const deadline = Date.now() + timeoutMs;
  for (;;) {
    const v = fn();
    if (v) return v;
    if (Date.now() > deadline) throw new Error(`timed out waiting for ${what}`);
    await sleep(50);
  }
}

// The program's scripts, byte for byte.
const lines = (...ls) => ls.map(([blanks, text]) => ' '.repeat(blanks) + text).join('\n');
const escapeName = (name) => name.replace(/[\\"]/g, (c) => '\\' + c);
const FRONT = lines(
  [0, ''],
  [8, 'tell application "System Events"'],
  [12, 'set frontApp to name of first application process whose frontmost is true'],
  [12, 'return frontApp'],
  [8, 'end tell'],
  [4, ''],
);
const activateLines = (name, delay) => [
  [16, `tell application "${escapeName(name)}"`],
  [20, 'activate'],
  [16, 'end tell'],
  [16, `delay ${delay}`],
];
const copyScript = (name) =>
  lines(
    [0, ''],
    ...(name === undefined ? [] : activateLines(name, '0.2')),
    [16, 'tell application "System Events"'],
    [20, 'keystroke "c" using command down'],
    [16, 'end tell'],
    [16, 'delay 0.15'],
    [12, ''],
  );
const pasteScript = (name) =>
  lines(
    [0, ''],
    ...(name === undefined ? [] : activateLines(name, '0.15')),
    [16, 'tell application "System Events"'],
    [20, 'keystroke "v" using command down'],
    [16, 'end tell'],
    [12, ''],
  );
const FRONT_COPY = lines(
  [0, ''],
  [12, 'tell application "System Events"'],
  [16, 'keystroke "c" using command down'],
  [12, 'end tell'],
  [12, 'delay 0.15'],
  [8, ''],
);
const TERMINAL_REPLACE = lines(
  [0, ''],
  [12, 'tell application "System Events"'],
  [16, 'keystroke "c" using control down'],
  [16, 'delay 0.1'],
  [16, 'keystroke "v" using command down'],
  [12, 'end tell'],
  [8, ''],
);
const soundScript = (name) => `do shell script "afplay /System/Library/Sounds/${name}.aiff &"`;

function run(tool, args, env = {}) {
  const r = spawnSync(tool, args, {
    encoding: 'utf8',
    timeout: 30000,
    env: { ...process.env, PATH: `${standIns}:${process.env.PATH}`, ...env },
  });
  if (r.error) throw r.error;
  return r;
}
const script = (text, env) => run(osascript, ['-e', text], env);

const windows = [];
after(() => windows.forEach((w) => w.child.kill()));

// One of our windows, with what it has seen so far.
async function openWindow(instance, klass) {
  const child = spawn(keyWindow, [instance, klass], { stdio: ['ignore', 'pipe', 'inherit'] });
  const w = { child, seen: [], id: null };
  let buf = '';
  child.stdout.setEncoding('utf8');
  child.stdout.on('data', (d) => {
    buf += d;
    const parts = buf.split('\n');
    buf = parts.pop();
    for (const p of parts) {
      if (p.startsWith('window ')) w.id = p.slice(7);
      else w.seen.push(p);
    }
  });
  windows.push(w);
  await waitFor(`window ${klass} to map`, () => w.id);
  return w;
}
const keys = (w) => w.seen.filter((l) => l.startsWith('key '));
const focus = (w) => execFileSync('xdotool', ['windowfocus', '--sync', w.id]);
const focusedWindow = () => execFileSync('xdotool', ['getwindowfocus', '-f'], { encoding: 'utf8' }).trim();
// The X selections, read and set as any other program would.
const readSelection = (name) => {
  const r = spawnSync('xclip', ['-o', '-selection', name, '-target', 'UTF8_STRING'], { encoding: 'utf8', timeout: 10000 });
  return r.status === 0 ? r.stdout : null;
};
const setSelection = (name, text) =>
  execFileSync('xclip', ['-i', '-selection', name], { input: text, stdio: ['pipe', 'ignore', 'ignore'], timeout: 10000 });

for (const [query, queryEnv] of QUERIES) describe(`frontmost application, ${query}`, () => {
  test('names the focused window by its WM_CLASS class, bytes intact', async () => {
    const cases = [
      ['gedit', 'Gedit', 'Gedit'],
      ['we"ird\\app', 'We"ird\\App \\101 0x41', 'We"ird\\App \\101 0x41'],
      ['notiz', 'Notizblöcke', 'Notizblöcke'],
      ['only-instance', '', 'only-instance'],
    ];
    for (const [instance, klass, expected] of cases) {
      const w = await openWindow(instance, klass);
      focus(w);
      const r = script(FRONT, queryEnv);
      assert.equal(r.status, 0, r.stderr);
      assert.equal(r.stdout, expected + '\n', `${instance}/${klass}`);
    }
  });

  test('falls back to the process name for a window without WM_CLASS', async () => {
    const w = await openWindow('', '');
    focus(w);
    const r = script(FRONT, queryEnv);
    assert.equal(r.status, 0, r.stderr);
    // The kernel keeps the first 15 bytes of a process name.
    assert.equal(r.stdout, basename(keyWindow).slice(0, 15) + '\n');
  });

  test('prints an empty line when no application window has the focus', async () => {
    const w = await openWindow('gone', 'Gone');
    focus(w);
    w.child.kill();
    // The focus falls back to the root window once ours is gone.
    await waitFor('the focus to leave the closed window', () => focusedWindow() !== w.id);
    const r = script(FRONT, queryEnv);
    assert.equal(r.status, 0, r.stderr);
    assert.equal(r.stdout, '\n');
  });
});

describe('keystroke scripts', () => {
  test('with a target: activates it, then its window gets the keystroke', async () => {
    const cases = [
      ['Leafpad', copyScript, 'key ctrl+c'],
      ['Mousepad', pasteScript, 'key ctrl+v'],
      // Quotes and backslashes travel escaped in the script and are matched literally.
      ['My "Quoted" \\Editor\\ $(x) [a]*', copyScript, 'key ctrl+c'],
    ];
    const other = await openWindow('other', 'Other');
    for (const [klass, make, expected] of cases) {
      const target = await openWindow(klass.toLowerCase(), klass);
      focus(other);
      const r = script(make(klass));
      assert.equal(r.status, 0, r.stderr);
      assert.equal(focusedWindow(), target.id, `${klass} focused`);
      await waitFor(`${expected} in ${klass}`, () => keys(target).length > 0);
      assert.deepEqual(keys(target), [expected]);
      assert.ok(target.seen.includes('focus-in'));
    }
    assert.deepEqual(keys(other), []);
  });

  test('without a target: the focused window gets the keys, in order', async () => {
    const cases = [
      [copyScript(undefined), ['key ctrl+c']],
      [pasteScript(undefined), ['key ctrl+v']],
      [FRONT_COPY, ['key ctrl+c']],
      [TERMINAL_REPLACE, ['key ctrl+c', 'key ctrl+v']],
    ];
    for (const [text, expected] of cases) {
      const w = await openWindow('front', 'Front');
      focus(w);
      const r = script(text);
      assert.equal(r.status, 0, r.stderr);
      assert.equal(r.stdout, '');
      await waitFor('the keys', () => keys(w).length >= expected.length);
      assert.deepEqual(keys(w), expected);
    }
  });

  test('keys still held by the user: the keystroke goes out once they are let go', async () => {
    const w = await openWindow('held', 'Held');
    focus(w);
    const copies = () => keys(w).filter((k) => /(^key |\+)c$/.test(k));
    execFileSync('xdotool', ['keydown', 'shift']);
    let released = false;
    try {
      const child = spawn(osascript, ['-e', copyScript(undefined)], {
        stdio: 'ignore',
        env: { ...process.env, PATH: `${standIns}:${process.env.PATH}` },
      });
      const status = new Promise((resolve) => child.on('exit', resolve));
      await sleep(700);
      assert.deepEqual(copies(), [], 'nothing sent while the key is held');
      assert.equal(child.exitCode, null, 'the script waits');
      execFileSync('xdotool', ['keyup', 'shift']);
      released = true;
      assert.equal(await status, 0);
      await waitFor('the copy keys', () => copies().length > 0);
      assert.deepEqual(copies(), ['key ctrl+c']);
    } finally {
      if (!released) execFileSync('xdotool', ['keyup', 'shift']);
    }
  });

  test('the wait for the keys: at once when none is held, bounded when one is, clear without a display', async () => {
    const wait = (args, env = {}) => {
      const t = Date.now();
      const r = spawnSync(keysUp, args, { encoding: 'utf8', timeout: 10000, env: { ...process.env, ...env } });
      return { status: r.status, stderr: r.stderr, ms: Date.now() - t };
    };
    const idle = wait(['2000']);
    assert.equal(idle.status, 0);
    assert.ok(idle.ms < 1500, `${idle.ms} ms with no key held`);
    execFileSync('xdotool', ['keydown', 'shift']);
    let held;
    try {
      held = wait(['300']);
    } finally {
      execFileSync('xdotool', ['keyup', 'shift']);
    }
    assert.equal(held.status, 2);
    assert.ok(held.ms >= 300, `${held.ms} ms`);
    const nowhere = wait([], { DISPLAY: ':9999' });
    assert.equal(nowhere.status, 1);
    assert.match(nowhere.stderr, /cannot open the X display ":9999"/);
    assert.equal(wait(['-5']).status, 1);
  });

  test('of several windows of the application, the one on top gets the keys', async () => {
    const older = await openWindow('twin', 'Twin');
    const newer = await openWindow('twin', 'Twin');
    const other = await openWindow('other', 'Other');
    // Each activation also raises the window it chose.
    const cases = [
      // Another application focused: the one on top, here the newer.
      ['newer on top', () => focus(other), newer],
      // The focused one of them, though the other one lies above it.
      ['focused, below', () => focus(older), older],
      ['newer raised', () => (execFileSync('xdotool', ['windowraise', newer.id]), focus(other)), newer],
    ];
    for (const [name, arrange, expected] of cases) {
      arrange();
      const seen = [older, newer].map((w) => keys(w).length);
      const r = script(copyScript('Twin'));
      assert.equal(r.status, 0, r.stderr);
      await waitFor(`the keystroke (${name})`, () => keys(expected).length > seen[expected === older ? 0 : 1]);
      assert.equal(focusedWindow(), expected.id, name);
      assert.deepEqual([older, newer].map((w) => keys(w).length - seen[w === older ? 0 : 1]), [older, newer].map((w) => (w === expected ? 1 : 0)), name);
    }
    assert.deepEqual(keys(other), []);
  });

  test("in a terminal the copy and paste are the terminal's own; Control+C stays Control+C", async () => {
    // [instance, class, copy keys, paste keys]
    const cases = [
      ['gnome-terminal-server', 'Gnome-terminal', ['key ctrl+shift+c'], ['key ctrl+shift+v']],
      ['konsole', 'konsole', ['key ctrl+shift+c'], ['key ctrl+shift+v']],
      ['xfce4-terminal', 'Xfce4-terminal', ['key ctrl+shift+c'], ['key ctrl+shift+v']],
      ['kitty', 'kitty', ['key ctrl+shift+c'], ['key ctrl+shift+v']],
      ['Alacritty', 'Alacritty', ['key ctrl+shift+c'], ['key ctrl+shift+v']],
      ['tilix', 'Tilix', ['key ctrl+shift+c'], ['key ctrl+shift+v']],
      ['terminator', 'Terminator', ['key ctrl+shift+c'], ['key ctrl+shift+v']],
      ['urxvt', 'URxvt', ['key ctrl+alt+c'], ['key ctrl+alt+v']],
      // xterm has no clipboard keys: its selection is carried over, and
      // Shift+Insert pastes.
      ['xterm', 'XTerm', [], ['key shift+0xff63']],
      // Names are matched whole.
      ['terminal-notes', 'TerminalNotes', ['key ctrl+c'], ['key ctrl+v']],
      ['mykitty', 'MyKitty', ['key ctrl+c'], ['key ctrl+v']],
    ];
    for (const [instance, klass, copyKeys, pasteKeys] of cases) {
      const w = await openWindow(instance, klass);
      for (const [text, expected] of [
        [copyScript(klass), copyKeys],
        [pasteScript(klass), pasteKeys],
        [FRONT_COPY, copyKeys],
        [TERMINAL_REPLACE, ['key ctrl+c', ...pasteKeys]],
      ]) {
        setSelection('clipboard', 'on the clipboard');
        const before = keys(w).length;
        const r = script(text);
        assert.equal(r.status, 0, r.stderr);
        // The keys come in order; none may follow the expected ones.
        await waitFor(`the keys in ${klass}`, () => keys(w).length >= before + expected.length);
        await sleep(100);
        assert.deepEqual(keys(w).slice(before), expected, `${klass}: ${JSON.stringify(text)}`);
      }
    }
  });

  test("xterm's selection reaches the clipboard, and the clipboard is what Shift+Insert pastes", async () => {
    const w = await openWindow('xterm', 'XTerm');
    focus(w);
    setSelection('primary', 'Selamat pagi – dunia');
    setSelection('clipboard', 'earlier');
    assert.equal(script(FRONT_COPY).status, 0);
    assert.equal(readSelection('clipboard'), 'Selamat pagi – dunia');

    setSelection('clipboard', 'Good morning – world\n');
    const r = script(pasteScript('XTerm'));
    assert.equal(r.status, 0, r.stderr);
    assert.equal(readSelection('primary'), 'Good morning – world\n');
    await waitFor('Shift+Insert', () => keys(w).length > 0);
    assert.deepEqual(keys(w), ['key shift+0xff63']);
  });

  test('a name is matched whole, not as a pattern or a part', async () => {
    const abc = await openWindow('abc', 'abc');
    const longer = await openWindow('abcd', 'abcd');
    for (const name of ['a.c', 'ab', 'bcd', '.*']) {
      const r = script(copyScript(name));
      assert.equal(r.status, 1, name);
      assert.match(r.stderr, /^execution error: .*no window/);
    }
    assert.deepEqual(keys(abc), []);
    assert.deepEqual(keys(longer), []);
  });
});

describe('refused scripts', () => {
  test('anything outside the known forms fails with status 1 and does nothing', async () => {
    const marker = join(scratch, 'marker');
    const w = await openWindow('victim', 'Victim');
    focus(w);
    const refused = [
      'do shell script "touch ' + marker + '"',
      'do shell script "afplay /System/Library/Sounds/Tink.aiff & touch ' + marker + '"',
      'do shell script "afplay /System/Library/Sounds/Sosumi.aiff &"',
      'tell application "Victim" & (do shell script "touch ' + marker + '") & ""\nactivate\nend tell',
      'tell application "Victim\\" & (do shell script \\"touch ' + marker + '\\") & \\""\nactivate\nend tell',
      'tell application "Vic\\ntim"\nactivate\nend tell',
      // A good keystroke before a bad line must not be sent either.
      'tell application "System Events"\nkeystroke "v" using command down\nbeep\nend tell',
      'tell application "System Events"\nkeystroke "v" using command down',
      'tell application "System Events"\nkeystroke "x" using command down\nend tell',
      'tell application "System Events"\nreturn frontApp\nend tell',
      FRONT + '\ntell application "System Events"\nkeystroke "v" using command down\nend tell',
      'tell application "Victim"\nquit\nend tell',
      'tell application ""\nactivate\nend tell',
      'delay 1; do shell script "touch ' + marker + '"',
      'display dialog "hi"',
    ];
    for (const text of refused) {
      const r = script(text);
      assert.equal(r.status, 1, text);
      assert.match(r.stderr, /^execution error: /, text);
      assert.equal(r.stdout, '', text);
    }
    // Whatever the scripts held, the name only ever reached xdotool as text.
    const r = script(copyScript(`$(touch ${marker})\`touch ${marker}\`;touch ${marker}`));
    assert.equal(r.status, 1);

    assert.equal(script(FRONT_COPY).status, 0);
    await waitFor('the one good keystroke', () => keys(w).length > 0);
    assert.deepEqual(keys(w), ['key ctrl+c']);
    assert.equal(existsSync(marker), false);
  });

  test('with a terminal in front, a refused script sends nothing and leaves the selections alone', async () => {
    const w = await openWindow('xterm', 'XTerm');
    focus(w);
    setSelection('primary', 'selected');
    setSelection('clipboard', 'kept');
    const refused = [
      'tell application "System Events"\nkeystroke "c" using command down\nbeep\nend tell',
      'tell application "XTerm"\nactivate\nend tell\ntell application "System Events"\nkeystroke "v" using command down\nend tell\nquit',
      'tell application "System Events"\nkeystroke "v" using control down\nend tell',
      'tell application "System Events"\nkeystroke "c" using {command down, shift down}\nend tell',
      'tell application "System Events"\nkeystroke "c" using command down\nkeystroke "v" using command down',
    ];
    for (const text of refused) {
      const r = script(text);
      assert.equal(r.status, 1, text);
      assert.match(r.stderr, /^execution error: /, text);
    }
    await sleep(200);
    assert.deepEqual(keys(w), []);
    assert.equal(readSelection('primary'), 'selected');
    assert.equal(readSelection('clipboard'), 'kept');
  });

  test('arguments other than "-e SCRIPT" are a usage error', () => {
    for (const args of [[], ['-e'], [FRONT], ['-e', FRONT, '-e', FRONT], ['-x', FRONT]]) {
      const r = run(osascript, args);
      assert.equal(r.status, 1, JSON.stringify(args));
      assert.match(r.stderr, /usage/);
    }
  });

  test('without a reachable X display, X actions fail clearly; the rest still works', () => {
    const env = { ...process.env, PATH: `${standIns}:${process.env.PATH}` };
    delete env.DISPLAY;
    for (const text of [FRONT, copyScript('Gedit'), TERMINAL_REPLACE]) {
      const r = spawnSync(osascript, ['-e', text], { encoding: 'utf8', env, timeout: 30000 });
      assert.equal(r.status, 1);
      assert.match(r.stderr, /DISPLAY is not set/);
    }
    const r = spawnSync(osascript, ['-e', 'delay 0.01'], { encoding: 'utf8', env, timeout: 30000 });
    assert.equal(r.status, 0, r.stderr);
    const cases = [...QUERIES.map(([, queryEnv]) => [FRONT, queryEnv]), [copyScript('Gedit'), {}], [FRONT_COPY, {}]];
    for (const [text, extra] of cases) {
      const gone = spawnSync(osascript, ['-e', text], { encoding: 'utf8', env: { ...env, ...extra, DISPLAY: ':4097' }, timeout: 30000 });
      assert.equal(gone.status, 1);
      assert.equal(gone.stdout, '');
      assert.match(gone.stderr, /cannot open the X display ":4097"/);
    }
  });
});

describe('sounds', () => {
  // A sound theme and a player of our own: the player notes what it was
  // given and then stays, as a real one would while it plays.
  const data = join(scratch, 'data');
  const stereo = join(data, 'sounds/freedesktop/stereo');
  const bin = join(scratch, 'bin');
  mkdirSync(stereo, { recursive: true });
  mkdirSync(bin, { recursive: true });
  for (const n of ['message', 'complete', 'dialog-warning', 'bell']) writeFileSync(join(stereo, `${n}.oga`), '');
  const record = join(scratch, 'played');
  writeFileSync(
    join(bin, 'paplay'),
    `#!/bin/sh\nprintf '%s %s\\n' "$$" "$*" >> '${record}'\nexec sleep "\${FAKE_PLAYER_SECONDS:-0}"\n`,
  );
  chmodSync(join(bin, 'paplay'), 0o755);

  test('each of the four sounds starts a player in the background and returns at once', async () => {
    const cases = [
      ['Tink', 'message.oga'],
      ['Glass', 'complete.oga'],
      ['Basso', 'dialog-warning.oga'],
      ['Pop', 'bell.oga'],
    ];
    const env = {
      PATH: `${bin}:${standIns}:${process.env.PATH}`,
      XDG_DATA_HOME: join(scratch, 'none'),
      XDG_DATA_DIRS: data,
      FAKE_PLAYER_SECONDS: '120',
    };
    const pids = [];
    try {
      for (const [name, file] of cases) {
        // The player never ends by itself: returning at all shows it was left behind.
        const r = script(soundScript(name), env);
        assert.equal(r.status, 0, r.stderr);
        assert.equal(r.stdout + r.stderr, '');
        const line = await waitFor(`the player for ${name}`, () =>
          existsSync(record) && readFileSync(record, 'utf8').split('\n').find((l) => l.endsWith(`/${file}`)),
        );
        pids.push(Number(line.split(' ')[0]));
        assert.equal(line.split(' ').slice(1).join(' '), `-- ${join(stereo, file)}`);
      }
    } finally {
      for (const pid of pids) {
        try {
          process.kill(pid);
        } catch {}
      }
    }
  });

  test('with no player or no sound file, the script still succeeds quietly', () => {
    const empty = join(scratch, 'empty-bin');
    mkdirSync(empty, { recursive: true });
    const noPlayer = spawnSync('/bin/bash', [osascript, '-e', soundScript('Tink')], {
      encoding: 'utf8',
      env: { PATH: empty },
      timeout: 30000,
    });
    assert.equal(noPlayer.status, 0, noPlayer.stderr);
    assert.equal(noPlayer.stdout + noPlayer.stderr, '');
    const noFile = script(soundScript('Glass'), {
      PATH: `${bin}:${standIns}:${process.env.PATH}`,
      XDG_DATA_HOME: join(scratch, 'none'),
      XDG_DATA_DIRS: join(scratch, 'none'),
    });
    assert.equal(noFile.status, 0, noFile.stderr);
    assert.equal(noFile.stdout + noFile.stderr, '');
  });

  test('afplay on its own plays the file it is given and reports what it cannot play', () => {
    const own = join(scratch, 'my sound.wav');
    writeFileSync(own, '');
    const env = { PATH: `${bin}:${standIns}:${process.env.PATH}`, XDG_DATA_HOME: join(scratch, 'none'), XDG_DATA_DIRS: data };
    const played = run(join(standIns, 'afplay'), [own], env);
    assert.equal(played.status, 0, played.stderr);
    assert.ok(readFileSync(record, 'utf8').split('\n').some((l) => l.endsWith(` -- ${own}`)));

    const empty = join(scratch, 'empty-bin');
    mkdirSync(empty, { recursive: true });
    const cases = [
      [[join(scratch, 'missing.wav')], env, /No such file/],
      [['/System/Library/Sounds/Tink.aiff'], { ...env, XDG_DATA_DIRS: join(scratch, 'none') }, /no freedesktop sound/],
      [['/System/Library/Sounds/Tink.aiff'], { PATH: empty }, /no sound player/],
      [[], env, /usage/],
    ];
    for (const [args, caseEnv, message] of cases) {
      const r = spawnSync('/bin/bash', [join(standIns, 'afplay'), ...args], { encoding: 'utf8', env: caseEnv, timeout: 30000 });
      assert.equal(r.status, 1, JSON.stringify(args));
      assert.match(r.stderr, message);
    }
  });
});

describe('open', () => {
  const bin = join(scratch, 'open-bin');
  const record = join(scratch, 'xdg-open-args');
  mkdirSync(bin, { recursive: true });
  writeFileSync(join(bin, 'xdg-open'), `#!/bin/sh\nfor a in "$@"; do printf '[%s]' "$a"; done > '${record}'\n`);
  chmodSync(join(bin, 'xdg-open'), 0o755);
  const env = { PATH: `${bin}:${standIns}:${process.env.PATH}` };

  test('the Accessibility pane address gets a one-line hint', () => {
    const r = run(open, ['x-apple.systempreferences:com.apple.preference.security?Privacy_Accessibility'], env);
    assert.equal(r.status, 0, r.stderr);
    assert.match(r.stdout, /^[^\n]*Accessibility[^\n]*\n$/);
    assert.equal(existsSync(record), false);
  });

  test('any other address goes to xdg-open as one argument', () => {
    const address = 'https://example.test/a b?q=1;touch x&y=$(z)';
    const r = run(open, [address], env);
    assert.equal(r.status, 0, r.stderr);
    assert.equal(readFileSync(record, 'utf8'), `[${address}]`);
  });

  test('no address, several, or an option are refused', () => {
    for (const args of [[], ['a', 'b'], [''], ['--manual']]) {
      const r = run(open, args, env);
      assert.equal(r.status, 1, JSON.stringify(args));
      assert.notEqual(r.stderr, '');
    }
  });
});
