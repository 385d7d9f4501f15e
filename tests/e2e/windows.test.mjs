// The window commands in the real program: the popup and loading windows
// are created on demand, receive events, hide, and come back anew after a
// close.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { Program, waitFor } from './support/program.mjs';

let program;
let settings;

before(async () => {
  program = await Program.start();
  settings = await program.page('/index.html');
});

after(async () => {
  settings?.close();
  await program?.stop();
});

const innerSize = (page) => page.eval('[window.innerWidth, window.innerHeight]');

test('show_popup creates the popup, which receives results from the settings page', async () => {
  assert.deepEqual(await settings.invoke('show_popup'), { ok: true, value: null });
  const popup = await program.page('/index.html#/popup');
  assert.deepEqual(await waitFor('the popup size', async () => ((await innerSize(popup))[0] ? innerSize(popup) : null)), [420, 450]);
  await waitFor('the popup window', () => program.windowsNamed('Translation').length === 1);
  // The page listens once mounted; keep sending until it shows the result.
  await waitFor('the popup to show the result', async () => {
    await settings.invoke('shell.event.emit', {
      event: 'translation-result',
      payload: { original: 'Selamat pagi', translated: 'Good morning', sourceLang: 'id', targetLang: 'en' },
    });
    return (await popup.eval('document.body.innerText')).includes('Good morning');
  });
  assert.deepEqual(await settings.invoke('hide_popup'), { ok: true, value: null });
  await waitFor('the popup to hide', () => program.windowsNamed('Translation').length === 0);
  // Shown again: the same page, still holding its result.
  assert.deepEqual(await settings.invoke('show_popup'), { ok: true, value: null });
  await waitFor('the popup to show again', () => program.windowsNamed('Translation').length === 1);
  assert.ok((await popup.eval('document.body.innerText')).includes('Good morning'));
  popup.close();
});

test('closing the popup destroys it; the next show creates a fresh one', async () => {
  await program.closeWindow('Translation');
  await waitFor('the popup to go', async () => !(await program.targets()).some((t) => t.url.endsWith('#/popup')));
  assert.equal(program.exit, null);
  assert.deepEqual(await settings.invoke('show_popup'), { ok: true, value: null });
  const popup = await program.page('/index.html#/popup');
  assert.equal((await popup.eval('document.body.innerText')).includes('Good morning'), false);
  popup.close();
});

test('show_loading creates a small undecorated window; hide_loading hides it', async () => {
  assert.deepEqual(await settings.invoke('show_loading', { x: null, y: null }), { ok: true, value: null });
  const loading = await program.page('/index.html#/loading');
  assert.deepEqual(await waitFor('the loading size', async () => ((await innerSize(loading))[0] ? innerSize(loading) : null)), [150, 160]);
  const bad = await settings.invoke('show_loading', { x: 'left' });
  assert.equal(bad.ok, false);
  assert.match(bad.error, /^invalid args `x` for command `show_loading`: /);
  assert.deepEqual(await settings.invoke('hide_loading'), { ok: true, value: null });
  assert.deepEqual(await settings.invoke('hide_settings_window'), { ok: true, value: null });
  await waitFor('the settings window to hide', () => program.windowsNamed('Tolkiva').length === 0);
  assert.deepEqual(await settings.invoke('show_settings_window'), { ok: true, value: null });
  await waitFor('the settings window to show', () => program.windowsNamed('Tolkiva').length === 1);
  loading.close();
});

test('a bad argument type fails that call alone', async () => {
  const r = await settings.invoke('play_sound', { soundType: 5 });
  assert.equal(r.ok, false);
  assert.match(r.error, /^invalid args `soundType` for command `play_sound`: /);
  assert.deepEqual(await settings.invoke('play_sound', { soundType: 'start' }), { ok: true, value: null });
});

test("the engine's context dump is quiet unless the user's logging rules ask for it", async () => {
  const cases = [
    { rules: '', dumped: false },
    { rules: 'qt.webenginecontext.info=true', dumped: true },
  ];
  for (const { rules, dumped } of cases) {
    const p = await Program.start({ env: { QT_LOGGING_RULES: rules } });
    try {
      // The engine prints its context before it opens the debugging port,
      // on the same stream.
      await waitFor('the debugging port', () => p.output.includes('DevTools listening on'));
      assert.equal(p.output.includes('qt.webenginecontext:'), dumped, `rules "${rules}":\n${p.output}`);
    } finally {
      await p.stop();
    }
  }
});

test("the shell's own areas answer page calls by name", async () => {
  const cases = [
    ['shell.app.identifier', {}, { ok: true, value: 'app.tolkiva.desktop' }],
    ['shell.window.title', {}, { ok: true, value: 'Tolkiva' }],
    ['shell.window.is_visible', {}, { ok: true, value: true }],
    ['shell.window.is_decorated', { label: 'settings' }, { ok: true, value: true }],
    ['shell.webview.webview_size', {}, { ok: true, value: { width: 950, height: 500 } }],
    ['shell.window.title', { label: 'nowhere' }, { ok: false, error: 'window `nowhere` not found' }],
    ['shell.window.create', {}, { ok: false, error: 'shell.window.create is not available in this shell' }],
    ['shell.path.join', { paths: ['a', 'b/', '../c'] }, { ok: true, value: 'a/c' }],
    ['shell.path.extname', { path: '/x/notes.txt' }, { ok: true, value: 'txt' }],
    ['shell.resources.close', { rid: 987654 }, { ok: false, error: 'resource 987654 not found' }],
    ['shell.event.unlisten', {}, { ok: false, error: 'invalid args `eventId` for command `shell.event.unlisten`: command shell.event.unlisten missing required key eventId' }],
  ];
  for (const [cmd, args, expected] of cases) assert.deepEqual(await settings.invoke(cmd, args), expected, cmd);
});
