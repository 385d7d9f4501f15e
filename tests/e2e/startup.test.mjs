// The real program on a virtual display: it starts, shows the settings
// window with the page, answers page calls, and hides on close.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { Program, waitFor } from './support/program.mjs';

let program;
let page;

before(async () => {
  program = await Program.start();
  page = await program.page('/index.html');
});

after(async () => {
  page?.close();
  await program?.stop();
});

test('one settings window of 950 x 500 shows the page', async () => {
  const size = await waitFor('the window size', async () => {
    const s = await page.eval('[window.innerWidth, window.innerHeight]');
    return s[0] > 0 ? s : null;
  });
  assert.deepEqual(size, [950, 500]);
  await waitFor('the settings page to render', () => page.eval('document.getElementById("root").childElementCount > 0'));
  // The page's own title differs from the native window's name, which the shell sets.
  assert.equal(await page.eval('document.title'), 'Parlune');
  const windows = await waitFor('the native window', () => {
    const w = program.windowsNamed('Tolkiva');
    return w.length ? w : null;
  });
  assert.equal(windows.length, 1);
  assert.equal((await program.targets()).length, 1);
});

test('Help, About shows the version and the page\'s own line', async () => {
  await page.eval(`(() => {
    const help = [...document.querySelectorAll('button[aria-haspopup="menu"]')].find((b) => b.textContent === 'Help');
    help.click();
  })()`);
  await waitFor('the Help menu', () => page.eval(`!!document.querySelector('[role="menuitem"]')`));
  await page.eval(`[...document.querySelectorAll('[role="menuitem"]')].find((m) => m.textContent === 'About Tolkiva').click()`);
  const text = await waitFor('the About toast', () =>
    page.eval(`[...document.querySelectorAll('[role="status"]')].map((e) => e.textContent).find((t) => t.startsWith('Tolkiva v'))`),
  );
  assert.equal(text, 'Tolkiva v1.0.12\nParlune with AI');
});

test('the global page object carries the six service interfaces', async () => {
  const kinds = await page.eval(
    `['autostart', 'clipboard', 'globalShortcut', 'notification', 'opener', 'store'].map((k) => typeof window.__SHELL__[k])`,
  );
  assert.deepEqual(kinds, Array(6).fill('object'));
  assert.equal(await page.eval('window.__SHELL__.app.getVersion()'), '1.0.12');
});

test('page calls: program command, granted and ungranted service commands', async () => {
  assert.deepEqual(await page.invoke('debug_terminal_info'), {
    ok: true,
    value: 'Debug terminal info only available on Windows',
  });
  assert.deepEqual(await page.invoke('shell.app.version'), { ok: true, value: '1.0.12' });
  assert.deepEqual(await page.invoke('shell.app.name'), { ok: true, value: 'Tolkiva' });
  const refused = await page.invoke('shell.window.start_dragging');
  assert.equal(refused.ok, false);
  assert.match(refused.error, /shell\.window\.start_dragging not allowed/);
  const unknown = await page.invoke('show_Popup');
  assert.deepEqual(unknown, { ok: false, error: 'command show_Popup not found' });
});

test('the settings store keeps a file in the data directory', async () => {
  const rid = (await page.invoke('shell.store.load', { path: 'settings.json' })).value;
  assert.equal(typeof rid, 'number');
  assert.deepEqual(await page.invoke('shell.store.get', { rid, key: 'settings' }), { ok: true, value: [null, false] });
  assert.equal((await page.invoke('shell.store.set', { rid, key: 'settings', value: { a: 1 } })).ok, true);
  assert.equal((await page.invoke('shell.store.save', { rid })).ok, true);
  const file = join(program.home, 'data', 'app.tolkiva.desktop', 'settings.json');
  assert.deepEqual(JSON.parse(readFileSync(file, 'utf8')), { settings: { a: 1 } });
  const outside = await page.invoke('shell.store.load', { path: '../escape.json' });
  assert.equal(outside.ok, false);
});

test('the content policy refuses inline scripts and foreign hosts', async () => {
  const inline = await page.eval(`new Promise((resolve) => {
    document.addEventListener('securitypolicyviolation', (e) => resolve(e.violatedDirective), { once: true });
    const s = document.createElement('script');
    s.textContent = 'window.__inlineRan = true';
    document.head.appendChild(s);
  }).then((d) => [d, window.__inlineRan === true])`);
  assert.deepEqual(inline, ['script-src-elem', false]);
  const fetched = await page.eval(`new Promise((resolve) => {
    document.addEventListener('securitypolicyviolation', (e) => resolve(e.violatedDirective), { once: true });
    fetch('https://example.invalid/').catch(() => {});
  })`);
  assert.equal(fetched, 'connect-src');
});

test('closing the settings window hides it and the process lives on', async () => {
  await program.closeWindow('Tolkiva');
  assert.equal(program.exit, null);
  // The same page answers: it was hidden, not reloaded.
  assert.deepEqual(await page.invoke('shell.window.is_visible'), { ok: true, value: false });
});
