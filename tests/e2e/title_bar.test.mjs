// The settings window's top bar under a window manager, driven by real
// pointer events: a double press on the bar maximises and restores the
// window, a press and move does not drag it, and the menu titles in the
// bar stay buttons.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { Program, waitFor, sleep } from './support/program.mjs';
import { WindowManager } from './support/desktop.mjs';

let wm;
let program;
let page;
let window;

const xdotool = (...args) => execFileSync('xdotool', args.map(String), { encoding: 'utf8' });
const netState = () => {
  if (program.exit) throw new Error(`the program ended: ${JSON.stringify(program.exit)}\n${program.output}`);
  return execFileSync('xprop', ['-id', window, '_NET_WM_STATE'], { encoding: 'utf8' });
};
const maximised = () => /_NET_WM_STATE_MAXIMIZED_VERT/.test(netState()) && /_NET_WM_STATE_MAXIMIZED_HORZ/.test(netState());
const position = () => xdotool('getwindowgeometry', window).match(/Position: (-?\d+),(-?\d+)/).slice(1).map(Number);

// Points in the page's own coordinates, which are the window's.
const points = () => {
  // A page whose program has ended would never answer.
  if (program.exit) throw new Error(`the program ended: ${JSON.stringify(program.exit)}\n${program.output}`);
  return page.eval(`(() => {
    const header = document.querySelector('header');
    const stretch = header.querySelector(':scope > [data-shell-drag-region]');
    const title = (label) => [...header.querySelectorAll('nav button')].find((b) => b.textContent === label);
    const centre = (el) => { const r = el.getBoundingClientRect(); return { x: Math.round(r.x + r.width / 2), y: Math.round(r.y + r.height / 2) }; };
    // A point of the bar itself, not of anything inside it.
    let bar = null;
    for (let x = header.clientWidth - 1; x > 0 && !bar; x--)
      if (document.elementFromPoint(x, 2) === header) bar = { x, y: 2 };
    return { stretch: centre(stretch), file: centre(title('File')), edit: centre(title('Edit')), bar };
  })()`);
};

async function pointAt({ x, y }) {
  xdotool('mousemove', '--window', window, '--sync', x, y);
}

// Presses far enough apart in time that the page does not count them as one
// double press.
const apart = () => sleep(1000);

before(async () => {
  wm = await WindowManager.start();
  program = await Program.start();
  page = await program.page('/index.html');
  await waitFor('the top bar', () => page.eval(`!!document.querySelector('header nav button')`));
  window = await waitFor('the settings window', () => program.windowsNamed('Tolkiva')[0]);
  // Openbox sets the frame extents once it has taken the window on.
  await waitFor('the window manager to manage the window', () =>
    /_NET_FRAME_EXTENTS\(CARDINAL\) =/.test(execFileSync('xprop', ['-id', window, '_NET_FRAME_EXTENTS'], { encoding: 'utf8' })),
  30000);
});

after(async () => {
  page?.close();
  await program?.stop();
  await wm?.stop();
});

test('pressing on the empty stretch and moving does not move the window', async () => {
  const { stretch } = await points();
  const before = position();
  await page.eval(`window.sawRelease = new Promise((r) => document.addEventListener('mouseup', r, { once: true })), true`);
  await pointAt(stretch);
  xdotool('mousedown', 1);
  for (let i = 1; i <= 5; i++) xdotool('mousemove_relative', '--sync', 20, 15);
  xdotool('mouseup', 1);
  await page.eval('window.sawRelease.then(() => true)');
  // Served after whatever the press asked for, since page calls keep their order.
  assert.deepEqual(await page.invoke('shell.window.is_maximized'), { ok: true, value: false });
  assert.deepEqual(position(), before);
  assert.equal(maximised(), false);
  await apart();
});

test('a double press on the bar toggles maximisation, on the stretch and on the bar itself', async () => {
  const { stretch } = await points();
  await pointAt(stretch);
  xdotool('click', '--repeat', 2, '--delay', 80, 1);
  await waitFor('the window to be maximised', maximised, 30000);
  await apart();

  const { bar } = await points();
  assert.ok(bar, 'the bar has a point of its own');
  await pointAt(bar);
  xdotool('click', '--repeat', 2, '--delay', 80, 1);
  await waitFor('the window to be restored', () => !maximised(), 30000);
  await apart();
});

test('the menu titles in the bar stay buttons: a click opens a menu, a double press does not maximise', async () => {
  const openMenu = () => page.eval(`document.querySelector('[role="menu"]')?.getAttribute('aria-label') ?? null`);
  const { file, edit } = await points();
  await pointAt(file);
  xdotool('click', 1);
  await waitFor('the File menu', async () => (await openMenu()) === 'File', 30000);
  await apart();

  // The first press switches to Edit, the second closes it again.
  await pointAt(edit);
  xdotool('click', '--repeat', 2, '--delay', 80, 1);
  await waitFor('the menus to close', async () => (await openMenu()) === null, 30000);
  // Page calls are served in order, so a toggle asked for by those presses
  // would have been served before this question.
  assert.deepEqual(await page.invoke('shell.window.is_maximized'), { ok: true, value: false });
  assert.equal(maximised(), false);
});
