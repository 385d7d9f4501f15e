// The settings page's four tabs: what each control changes and logs, the key
// test against a loopback provider, the service's model list and the
// accelerator recorder.

import { act, fireEvent, screen, waitFor, within } from '@testing-library/react';
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { bearerOf, completion, sendJson, startServer, type TestServer } from '../../../tests/support/http-server';
import { loggedTexts, mountSettingsPage, settle, unmountSettingsPage, type MountedPage } from './testing/harness';

vi.mock('../../tables', async (importOriginal) =>
  (await import('../../../tests/support/hosts')).withHostOverrides(await importOriginal()),
);

let provider: TestServer;
let service: TestServer;
let providerReply: { status: number; body: unknown };
let serviceStatus: unknown;

beforeAll(async () => {
  provider = await startServer((_request, response) => sendJson(response, providerReply.status, providerReply.body));
  service = await startServer((_request, response) => sendJson(response, 200, serviceStatus));
});

// Each page gets fresh modules, so the fresh overrides are pointed at the servers.
async function pointHosts(): Promise<void> {
  const { hostOverrides } = await import('../../../tests/support/hosts');
  Object.assign(hostOverrides, { groq: provider.origin, openrouter: provider.origin, service: service.origin });
}

function mountPage(options: Parameters<typeof mountSettingsPage>[0] = {}): Promise<MountedPage> {
  return mountSettingsPage({ afterReset: pointHosts, ...options });
}

afterAll(async () => {
  await provider.close();
  await service.close();
});

beforeEach(() => {
  provider.requests.length = 0;
  service.requests.length = 0;
  providerReply = { status: 200, body: completion('Halo') };
  serviceStatus = { fallbackEnabled: false, models: [], defaultModel: '' };
});

// Shared machines are slow; the page's start-up does real key derivations.
vi.setConfig({ testTimeout: 30_000 });

afterEach(unmountSettingsPage);

function dropdown(name: string): HTMLElement {
  return screen.getByRole('button', { name });
}

function choose(name: string, option: string): void {
  fireEvent.click(dropdown(name));
  fireEvent.click(within(screen.getByRole('listbox', { name })).getByRole('option', { name: option }));
}

function optionsOf(name: string): string[] {
  fireEvent.click(dropdown(name));
  const labels = within(screen.getByRole('listbox', { name }))
    .getAllByRole('option')
    .map((o) => o.textContent ?? '');
  fireEvent.click(dropdown(name));
  return labels;
}

function keyField(): HTMLInputElement {
  return screen.getByLabelText('API key') as HTMLInputElement;
}

function lines(page: MountedPage): string[] {
  return loggedTexts(page);
}

async function loadedPage(options: Parameters<typeof mountSettingsPage>[0] = {}): Promise<MountedPage> {
  const page = await mountPage(options);
  await waitFor(() => expect(lines(page)).toContain('[AutoSave] Settings saved'), { timeout: 10_000 });
  return page;
}

describe('general tab: provider card', () => {
  it('resets the model with every provider choice, also of the chosen provider', async () => {
    const page = await loadedPage();
    choose('Provider', 'Groq (Free & Fast)');
    expect(page.store.getState()).toMatchObject({ provider: 'groq', model: 'llama-3.3-70b-versatile' });
    choose('Model', 'Mixtral 8x7B');
    expect(page.store.getState().model).toBe('mixtral-8x7b-32768');
    choose('Provider', 'Groq (Free & Fast)');
    expect(page.store.getState().model).toBe('llama-3.3-70b-versatile');
    expect(lines(page)).toEqual(
      expect.arrayContaining([
        '[Settings] Provider: groq',
        '[Settings] Model: mixtral-8x7b-32768',
      ]),
    );
    expect(optionsOf('Provider')).toEqual([
      'Free (Built-in)',
      'OpenAI',
      'OpenRouter (Free)',
      'Groq (Free & Fast)',
      'Google Gemini',
    ]);
  });

  it.each([
    ['openai', 'OpenAI', 'sk-...', false],
    ['openrouter', 'OpenRouter (Free)', 'sk-or-...', true],
    ['groq', 'Groq (Free & Fast)', 'gsk_...', true],
    ['gemini', 'Google Gemini', 'AIza...', true],
  ])('shows the key field for %s, with its placeholder and free-tier note', async (_key, name, placeholder, free) => {
    await loadedPage();
    expect(screen.getByText('Ready to use - No API key needed!')).toBeTruthy();
    expect(screen.queryByLabelText('API key')).toBeNull();
    choose('Provider', name);
    expect(keyField().placeholder).toBe(placeholder);
    expect(screen.queryByText('✓ Free tier') !== null).toBe(free);
    expect(screen.queryByText('Ready to use - No API key needed!')).toBeNull();
  });

  it('files the typed key under the chosen provider, never logs it, and shows it only on request', async () => {
    const secret = 'gsk_typed_secret_123';
    const page = await loadedPage();
    choose('Provider', 'Groq (Free & Fast)');
    expect(keyField().type).toBe('password');
    fireEvent.change(keyField(), { target: { value: secret } });
    expect(page.store.getState().apiKeys).toMatchObject({ groq: secret, openai: null, builtin: null });

    fireEvent.click(screen.getByRole('button', { name: 'Show' }));
    expect(keyField().type).toBe('text');
    // The choice outlives a provider change and a tab switch.
    choose('Provider', 'OpenRouter (Free)');
    expect(keyField().value).toBe('');
    fireEvent.click(screen.getByRole('tab', { name: 'Tutorial' }));
    fireEvent.click(screen.getByRole('tab', { name: 'General' }));
    expect(keyField().type).toBe('text');
    fireEvent.click(screen.getByRole('button', { name: 'Hide' }));
    expect(keyField().type).toBe('password');

    await waitFor(() => expect(lines(page).filter((l) => l === '[AutoSave] Settings saved').length).toBeGreaterThan(1), {
      timeout: 10_000,
    });
    expect(lines(page).join('\n')).not.toContain(secret);
    expect(screen.getByTestId('console-body').textContent).not.toContain(secret);
  });

  it('opens the key page through the opener, and nothing for the built-in provider', async () => {
    const page = await loadedPage();
    expect(screen.queryByRole('button', { name: 'Get API Key →' })).toBeNull();
    choose('Provider', 'Groq (Free & Fast)');
    fireEvent.click(screen.getByRole('button', { name: 'Get API Key →' }));
    await waitFor(() =>
      expect(page.shell.callsOf('shell.opener.open')).toEqual([{ path: 'https://console.groq.com/keys', with: null }]),
    );
  });
});

describe('general tab: key test', () => {
  it('tests a stored key with "Hi" into Indonesian after the settings are applied, and marks it valid', async () => {
    const key = 'gsk_stored_key_0001';
    const page = await mountPage({
      stored: { provider: 'groq', model: 'llama-3.1-8b-instant', apiKeys: { groq: key } as never },
    });
    const request = await provider.waitForRequests(1);
    expect(bearerOf(request)).toBe(key);
    const body = JSON.parse(request.body) as { model: string; messages: { content: string }[] };
    expect(body.model).toBe('llama-3.1-8b-instant');
    expect(body.messages[1].content).toBe('Translate the following text from English to Indonesian:\n\nHi');

    await screen.findByLabelText('Key valid');
    expect(keyField().className).toContain('border-green-500');
    expect(lines(page)).toContain('[API Test] Valid!');
    expect(provider.requests).toHaveLength(1);
  });

  it('marks a refused key invalid with an error line, and keeps the key', async () => {
    providerReply = { status: 401, body: { error: { message: 'bad key' } } };
    const key = 'sk-or-refused-key-01';
    const page = await mountPage({ stored: { provider: 'openrouter', apiKeys: { openrouter: key } as never } });
    await screen.findByLabelText('Key invalid', undefined, { timeout: 10_000 });
    expect(keyField().className).toContain('border-red-500');
    expect(page.logged.some((l) => l.level === 'error' && l.values[0] === '[API Test] Invalid:')).toBe(true);
    expect(page.store.getState().apiKeys.openrouter).toBe(key);

    // Another provider without a key clears the mark.
    choose('Provider', 'Groq (Free & Fast)');
    expect(screen.queryByLabelText('Key invalid')).toBeNull();
    expect(keyField().className).not.toContain('border-red-500');
  });
});

describe('general tab: service models', () => {
  it('lists the service models for the built-in provider and picks its default for a model it lacks', async () => {
    serviceStatus = {
      fallbackEnabled: true,
      models: [
        { id: 'svc-small', name: 'Service Small' },
        { id: 'svc-large', name: 'Service Large' },
      ],
      defaultModel: 'svc-large',
    };
    const page = await mountPage();
    await waitFor(() => expect(page.store.getState().model).toBe('svc-large'), { timeout: 10_000 });
    expect(lines(page)).toContain('[Settings] Auto-selecting server default model: svc-large');
    expect(dropdown('Model').textContent).toBe('Service Large');
    expect(optionsOf('Model')).toEqual(['Service Small', 'Service Large']);

    choose('Model', 'Service Small');
    expect(page.store.getState().model).toBe('svc-small');
    await settle();
    expect(lines(page).filter((l) => l.startsWith('[Settings] Auto-selecting')).length).toBe(1);

    choose('Provider', 'OpenAI');
    expect(optionsOf('Model')).toEqual(['GPT-4o Mini', 'GPT-4o', 'GPT-4 Turbo']);
  });

  it('shows "Select..." for a service model while the service cannot be reached', async () => {
    await loadedPage({ stored: { model: 'svc-large' } });
    expect(dropdown('Model').textContent).toBe('Select...');
    expect(optionsOf('Model')).toEqual(['Llama 3.3 70B', 'Llama 3.1 8B (Fast)']);
  });
});

describe('general tab: other cards', () => {
  it('chooses languages, swaps them unless the source is automatic', async () => {
    const page = await loadedPage();
    expect(screen.getByText('Max 5000 characters per translation')).toBeTruthy();
    expect(optionsOf('Source language')).toHaveLength(12);
    expect(optionsOf('Target language')).not.toContain('Auto-detect');
    expect(optionsOf('Target language')).toHaveLength(11);

    const swap = screen.getByRole('button', { name: 'Swap languages' }) as HTMLButtonElement;
    expect(swap.disabled).toBe(true);
    choose('Source language', 'German');
    expect(swap.disabled).toBe(false);
    fireEvent.click(swap);
    expect(page.store.getState()).toMatchObject({ sourceLang: 'en', targetLang: 'de' });
    choose('Target language', 'Japanese');
    expect(lines(page)).toEqual(
      expect.arrayContaining(['[Settings] Source Lang: de', '[Settings] Target Lang: ja']),
    );
  });

  it('switches translation, start at login and the interface language, with their lines', async () => {
    const page = await loadedPage();
    expect(screen.getByText('Shortcuts are enabled')).toBeTruthy();
    fireEvent.click(screen.getByRole('switch', { name: 'Translation Active' }));
    expect(page.store.getState().appEnabled).toBe(false);
    expect(screen.getByText('Shortcuts are disabled')).toBeTruthy();

    fireEvent.click(screen.getByRole('switch', { name: 'Start at Login' }));
    expect(page.store.getState().autoStart).toBe(true);

    choose('Interface language', 'Bahasa Indonesia');
    expect(page.store.getState().uiLanguage).toBe('id');
    expect(screen.getByText('Terjemahan Aktif')).toBeTruthy();
    expect(screen.getByRole('tab', { name: 'Umum' })).toBeTruthy();
    expect(screen.getByText('Buka Pengaturan Aksesibilitas')).toBeTruthy();
    // The provider card stays in English.
    expect(screen.getByText('Ready to use - No API key needed!')).toBeTruthy();

    expect(lines(page)).toEqual(
      expect.arrayContaining([
        '[Settings] App Enabled: false',
        '[Settings] Auto Start: true',
        '[Settings] UI Language: id',
      ]),
    );
  });

  it('opens the Accessibility settings and logs a failure', async () => {
    const page = await loadedPage({ prepare: (shell) => shell.failOnce('open_accessibility_settings', 'no pane') });
    const button = screen.getByRole('button', { name: 'Open Accessibility Settings' });
    fireEvent.click(button);
    await waitFor(() => expect(lines(page)).toContain('Failed to open accessibility settings: no pane'));
    fireEvent.click(button);
    await waitFor(() => expect(page.shell.callsOf('open_accessibility_settings')).toEqual([{}, {}]));
  });

  it('labels the shortcut summary after the enhance switch', async () => {
    const page = await loadedPage();
    const summary = screen.getByRole('region', { name: 'Shortcut summary' });
    expect(within(summary).getByText('Replace')).toBeTruthy();
    expect(within(summary).getByText('Cmd + Option + Shift + T')).toBeTruthy();
    expect(within(summary).queryByText('ENHANCE')).toBeNull();
    act(() => page.store.getState().setEnhanceEnabled(true));
    for (const label of ['Enhance & Replace', 'Enhance & Popup', 'Enhance & Terminal', 'ENHANCE']) {
      expect(within(summary).getByText(label)).toBeTruthy();
    }
  });
});

describe('shortcuts tab: recorder', () => {
  function row(title: string): HTMLElement {
    return screen.getByRole('region', { name: title });
  }

  function press(key: string, mods: { metaKey?: boolean; ctrlKey?: boolean; altKey?: boolean; shiftKey?: boolean } = {}) {
    fireEvent.keyDown(window, { key, ...mods });
  }

  function release(key: string) {
    fireEvent.keyUp(window, { key });
  }

  async function recorderPage(): Promise<MountedPage> {
    const page = await loadedPage();
    fireEvent.click(screen.getByRole('tab', { name: 'Shortcuts' }));
    return page;
  }

  it('records Command and T for the replace accelerator', async () => {
    const page = await recorderPage();
    fireEvent.click(within(row('Translate & Replace')).getByRole('button', { name: 'Record' }));
    expect(within(row('Translate & Replace')).getByRole('status').textContent).toBe('Press keys...');
    press('Meta', { metaKey: true });
    expect(within(row('Translate & Replace')).getByRole('status').textContent).toBe('Cmd');
    press('t', { metaKey: true });
    expect(within(row('Translate & Replace')).getByRole('status').textContent).toBe('Cmd + T');
    release('t');
    expect(page.store.getState().shortcut).toBe('CommandOrControl+T');
    expect(within(row('Translate & Replace')).queryByRole('status')).toBeNull();
    expect(within(row('Translate & Replace')).getByText('Cmd + T')).toBeTruthy();
    await screen.findByText('Shortcut set: Cmd + T');
  });

  it('stores two modifiers released without a key', async () => {
    const page = await recorderPage();
    fireEvent.click(within(row('Translate & Popup')).getByRole('button', { name: 'Record' }));
    press('Meta', { metaKey: true });
    press('Shift', { metaKey: true, shiftKey: true });
    release('Shift');
    expect(page.store.getState().popupShortcut).toBe('CommandOrControl+Shift');
  });

  it('ignores a single key, switches rows on Record, and stops on Cancel', async () => {
    const page = await recorderPage();
    const before = page.store.getState();
    fireEvent.click(within(row('Translate & Replace')).getByRole('button', { name: 'Record' }));
    press('t');
    release('t');
    press('Escape');
    release('Escape');
    expect(within(row('Translate & Replace')).getByRole('status').textContent).toBe('Escape');
    expect(page.store.getState().shortcut).toBe(before.shortcut);

    fireEvent.click(within(row('Terminal Mode')).getByRole('button', { name: 'Record' }));
    expect(within(row('Translate & Replace')).queryByRole('status')).toBeNull();
    expect(within(row('Terminal Mode')).getByRole('status').textContent).toBe('Press keys...');

    fireEvent.click(within(row('Terminal Mode')).getByRole('button', { name: 'Cancel' }));
    expect(screen.queryByRole('status')).toBeNull();
    press('k', { ctrlKey: true, shiftKey: true });
    release('k');
    expect(page.store.getState().terminalShortcut).toBe(before.terminalShortcut);
  });

  it('keeps recording on other tabs, where key presses reach no field', async () => {
    const page = await recorderPage();
    fireEvent.click(within(row('Terminal Mode')).getByRole('button', { name: 'Record' }));
    fireEvent.click(screen.getByRole('tab', { name: 'General' }));
    choose('Provider', 'Groq (Free & Fast)');
    const reached = vi.fn();
    keyField().addEventListener('keydown', reached);
    expect(fireEvent.keyDown(keyField(), { key: 'a' })).toBe(false);
    expect(reached).not.toHaveBeenCalled();

    fireEvent.keyDown(keyField(), { key: 'K', ctrlKey: true, shiftKey: true });
    fireEvent.keyUp(keyField(), { key: 'K' });
    expect(page.store.getState().terminalShortcut).toBe('Control+Shift+K');
    expect(fireEvent.keyDown(keyField(), { key: 'a' })).toBe(true);
  });

  it('switches enhance mode with its line and texts', async () => {
    const page = await recorderPage();
    expect(screen.getByText('Enable to improve text clarity & grammar instead of translate')).toBeTruthy();
    fireEvent.click(screen.getByRole('switch', { name: 'Enhance Mode' }));
    expect(page.store.getState().enhanceEnabled).toBe(true);
    expect(screen.getByText('✓ All shortcuts will improve text clarity & grammar instead of translate')).toBeTruthy();
    expect(lines(page)).toContain('[Settings] Enhance: true');
  });
});

describe('feedback and tutorial tabs', () => {
  it('switches sound and the loading window', async () => {
    const page = await loadedPage();
    fireEvent.click(screen.getByRole('tab', { name: 'Feedback' }));
    expect(screen.getByText('⚠️ May not work in fullscreen')).toBeTruthy();
    fireEvent.click(screen.getByRole('switch', { name: 'Sound Feedback' }));
    fireEvent.click(screen.getByRole('switch', { name: 'Loading Indicator' }));
    expect(page.store.getState()).toMatchObject({ soundEnabled: false, loadingEnabled: false });
    expect(lines(page)).toEqual(expect.arrayContaining(['[Settings] Sound: false', '[Settings] Loading: false']));
  });

  it('shows the accelerators in the tutorial and the enhance row while enhance is on', async () => {
    const page = await loadedPage();
    fireEvent.click(screen.getByRole('tab', { name: 'Tutorial' }));
    const shortcuts = screen.getByRole('region', { name: 'Shortcuts' });
    expect(within(shortcuts).getByText('Cmd + Option + P')).toBeTruthy();
    expect(within(shortcuts).queryByText('Enhance Mode Active')).toBeNull();
    act(() => page.store.getState().setEnhanceEnabled(true));
    expect(within(shortcuts).getByText('Enhance Mode Active')).toBeTruthy();
    const tips = screen.getByRole('region', { name: 'Tips' });
    expect(within(tips).getAllByRole('listitem')).toHaveLength(7);
    expect(tips.textContent).toContain('Messaging Apps: WhatsApp, Telegram, etc. auto-switch to Popup mode.');
  });
});
