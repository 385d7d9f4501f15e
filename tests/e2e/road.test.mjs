// The whole road of a job on an X11 desktop: the real program with the X11
// stand-ins for osascript and afplay, a notification daemon, a target
// application of real Qt widgets and a mock of the maker's translation
// service. A shortcut pressed with xdotool copies the target's selection
// out over the X11 clipboard, has it translated and pastes it back or shows
// it in the popup; a key entered for Groq is stored encrypted and used
// after a restart.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { Program, waitFor, sleep } from './support/program.mjs';
import { roadHelpers, serviceAnswers } from './support/road.mjs';
import { MockServer, NotificationDaemon, TextTarget } from './support/desktop.mjs';

// The test build's host table: the maker's service and Groq on loopback.
const SERVICE_PORT = 18805;
const GROQ_PORT = 18801;
const STAND_INS = process.env.TOLKIVA_X11_STAND_INS;

let daemon;
let service;
let groq;
let program;
let settings;
let target;

const { waitOnRoad, logged } = roadHelpers(() => ({ program, settings }));

const translationRequests = () => service.requests.filter((r) => r.path === '/api/translate').map((r) => r.body);

const jobStarts = () => settings.consoleLines.filter((l) => l.includes('====== START ======')).length;

/**
 * Presses `keys` until a job starts; gives the console line the first press
 * counts from. A press while the last job still holds its flag (2 s after a
 * paste) is only logged as skipped; a user would press again.
 */
async function pressUntilStarted(keys) {
  const first = settings.consoleLines.length;
  const started = () => settings.consoleLines.slice(first).some((l) => l.includes('Clipboard BEFORE'));
  await waitOnRoad(`a job to start on ${keys}`, async () => {
    const from = settings.consoleLines.length;
    execFileSync('xdotool', ['key', keys]);
    const outcome = await waitFor(`the press of ${keys} to reach the page`, () => {
      // A slow start of an earlier press counts too: pressing again then
      // could start a second job once the first has ended.
      if (started()) return 'started';
      if (settings.consoleLines.slice(from).some((l) => l.includes('skipping'))) return 'skipped';
      return null;
    }, 15000, 50).catch(() => 'lost');
    if (outcome !== 'started') await sleep(500);
    return outcome === 'started';
  }, 90000);
  return first;
}

/** A fresh target holding `text`, all selected, with the input focus, known to the tracker as the last application. */
async function targetWith(text) {
  await target?.stop();
  target = await TextTarget.start(text);
  await target.focus();
  await waitOnRoad('the tracker to note the target', async () => {
    const r = await settings.invoke('capture_foreground_hwnd');
    return r.ok && r.value === 'TextTarget';
  });
  return target;
}


/** The program (again, on `home`), its settings page, and its shortcuts registered. */
async function startProgram(home) {
  program = await Program.start({ onPath: STAND_INS, home });
  settings = await program.page('/index.html');
  await settings.recordConsole();
  // The page registers its shortcuts once it has loaded its settings.
  for (const shortcut of ['CommandOrControl+Alt+T', 'CommandOrControl+Alt+P']) {
    await waitOnRoad(`${shortcut} to be registered`, async () => {
      const r = await settings.invoke('shell.shortcut.is_registered', { shortcut });
      return r.ok && r.value === true;
    });
  }
}

before(async () => {
  daemon = await NotificationDaemon.start();
  service = await MockServer.start(SERVICE_PORT);
  service.answer = serviceAnswers(() => ({ status: 500, json: { error: 'no answer set' } }));
  groq = await MockServer.start(GROQ_PORT);
  await startProgram();
});

after(async () => {
  settings?.close();
  await target?.stop();
  await program?.stop();
  await service?.stop();
  await groq?.stop();
  await daemon?.stop();
});

test('replace mode: the selection is translated by the service and pasted over itself', async () => {
  service.requests = [];
  service.answer = serviceAnswers(() => ({ status: 200, json: { translatedText: 'Good morning, world', provider: 'mock' } }));
  await targetWith('Selamat pagi, dunia');
  const starts = jobStarts();
  const job = await pressUntilStarted('ctrl+alt+t');

  await waitOnRoad('the translation in the target', () => target.text === 'Good morning, world');
  assert.deepEqual(translationRequests(), [
    { text: 'Selamat pagi, dunia', sourceLang: 'auto', targetLang: 'en', enhance: false, model: 'llama-3.3-70b-versatile' },
  ]);
  await waitOnRoad('the job to end', logged('REPLACE SUCCESS', job));
  // The paste replaced the selection in one step: no text in between.
  assert.deepEqual(target.texts, ['Good morning, world']);
  assert.equal((await settings.invoke('shell.clipboard.read_text')).value, 'Good morning, world');
  assert.equal(jobStarts(), starts + 1);
});

test('popup mode: the popup shows the translation and the target keeps its text', async () => {
  service.requests = [];
  service.answer = serviceAnswers(() => ({ status: 200, json: { translatedText: 'Good day, how are you?', provider: 'mock' } }));
  await targetWith('Buenos días, ¿qué tal?');
  const before = daemon.received().length;
  const job = await pressUntilStarted('ctrl+alt+p');

  await waitOnRoad('the job to end', logged('POPUP SUCCESS', job));
  await waitOnRoad('the popup window', () => program.windowsNamed('Translation').length === 1);
  const popup = await program.page('/index.html#/popup');
  try {
    const shown = await waitOnRoad('the popup to show the translation', async () => {
      const text = await popup.eval('document.body.innerText');
      return text.includes('Good day, how are you?') ? text : null;
    });
    assert.ok(shown.includes('Buenos días, ¿qué tal?'), shown);
  } finally {
    popup.close();
  }
  assert.deepEqual(translationRequests().map((r) => r.text), ['Buenos días, ¿qué tal?']);
  assert.deepEqual(target.texts, []);
  assert.equal((await settings.invoke('shell.clipboard.read_text')).value, 'Good day, how are you?');
  assert.deepEqual(daemon.received().slice(before), []);
  assert.deepEqual(await settings.invoke('hide_popup'), { ok: true, value: null });
  await waitOnRoad('the popup to hide', () => program.windowsNamed('Translation').length === 0);
});

test('a failing service: the user is notified and the target keeps its text', async () => {
  service.requests = [];
  service.answer = serviceAnswers(() => ({ status: 500, json: { error: 'upstream down' } }));
  await targetWith('Guten Tag');
  const before = daemon.received().length;
  await pressUntilStarted('ctrl+alt+t');

  const failed = await waitOnRoad('the failure notification', () =>
    daemon.received().slice(before).find((n) => n.summary === 'Tolkiva: Translation Failed'),
  );
  assert.equal(failed.body, 'Translation server unavailable. Please try again or use your own API key.');
  assert.equal(translationRequests().length, 1);
  assert.deepEqual(target.texts, []);
});

test('an empty selection: "No Text Detected", and nothing is sent', async () => {
  service.requests = [];
  service.answer = serviceAnswers(() => ({ status: 200, json: { translatedText: 'must not be asked', provider: 'mock' } }));
  // Nothing selected copies nothing, so the clipboard must not still hold
  // the text of an earlier case.
  assert.equal((await settings.invoke('shell.clipboard.write_text', { text: '' })).ok, true);
  await targetWith('');
  const before = daemon.received().length;
  await pressUntilStarted('ctrl+alt+t');

  const received = await waitOnRoad('both notifications', () => {
    const news = daemon.received().slice(before);
    return news.length >= 2 ? news : null;
  });
  assert.deepEqual(
    received.map((n) => [n.summary, n.body]),
    [
      ['Tolkiva: No Text Detected', 'Please select some text before pressing the shortcut.'],
      ['Tolkiva: Translation Failed', 'No text selected'],
    ],
  );
  assert.deepEqual(translationRequests(), []);
  assert.deepEqual(target.texts, []);
});

test('own key: a Groq key typed on the settings page is stored encrypted and used after a restart', async () => {
  const key = 'gsk_road_test_not_a_real_key';
  groq.requests = [];
  groq.answer = ({ method, path, body }) => {
    if (method !== 'POST' || path !== '/openai/v1/chat/completions') return undefined;
    // The page also tries the key with a short text of its own.
    const asked = body.messages?.[1]?.content ?? '';
    return { status: 200, json: { choices: [{ message: { role: 'assistant', content: asked.endsWith('Selamat malam') ? 'Good evening' : 'Hai' } }] } };
  };

  // As a user would: choose the provider, then type the key.
  await settings.eval(`document.querySelector('button[aria-haspopup="listbox"][aria-label="Provider"]').click()`);
  await waitOnRoad('the provider list', () =>
    settings.eval(`(() => {
      const o = [...document.querySelectorAll('[role="option"]')].find((b) => b.title === 'Groq (Free & Fast)');
      if (!o) return false;
      o.click();
      return true;
    })()`),
  );
  await waitOnRoad('the key field to take the focus', () =>
    settings.eval(`(() => {
      const field = document.querySelector('input[aria-label="API key"]');
      field?.focus();
      return !!field && document.activeElement === field;
    })()`),
  );
  await settings.send('Input.insertText', { text: key });

  const file = join(program.home, 'data', 'app.tolkiva.desktop', 'settings.json');
  const stored = await waitOnRoad('the key in the settings file', () => {
    try {
      const text = readFileSync(file, 'utf8');
      const s = JSON.parse(text).settings;
      return s?.provider === 'groq' && typeof s.apiKeys?.groq === 'string' ? text : null;
    } catch {
      return null;
    }
  });
  assert.equal(stored.includes(key), false, 'the key is stored only encrypted');

  const home = program.home;
  settings.close();
  await program.stop({ keepHome: true });
  await startProgram(home);
  await waitOnRoad('the stored provider on the settings page', () =>
    settings.eval(`document.querySelector('button[aria-label="Provider"]')?.textContent === 'Groq (Free & Fast)'`),
  );

  service.requests = [];
  await targetWith('Selamat malam');
  await pressUntilStarted('ctrl+alt+t');
  await waitOnRoad('the translation in the target', () => target.text === 'Good evening');

  const jobRequests = groq.requests.filter((r) => r.body?.messages?.[1]?.content?.endsWith('Selamat malam'));
  assert.equal(jobRequests.length, 1);
  const [asked] = jobRequests;
  assert.equal(asked.headers.authorization, `Bearer ${key}`);
  assert.equal(asked.body.model, 'llama-3.3-70b-versatile');
  assert.deepEqual(asked.body.messages.map((m) => m.role), ['system', 'user']);
  assert.equal(asked.body.messages[1].content, 'Translate the following text from the detected language to English:\n\nSelamat malam');
  assert.deepEqual(translationRequests(), []);
});
