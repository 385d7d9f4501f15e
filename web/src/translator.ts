// The translation job: copy the selection out of the application in front,
// have it translated (or enhanced), and put the result back by pasting it,
// by the terminal keystrokes or in the popup window.

import { useMemo } from 'react';
import { classifyTargetApp, type AppClassification } from './classify';
import { useClipboard, type ClipboardAccess } from './clipboard';
import { captureForegroundApp, debugTerminalInfo, useNativeCommands, type NativeCommands } from './native';
import { notifyUser, sleep } from './notify';
import { enhanceText, translateText } from './providers';
import { emit, invoke } from './shell';
import { useAppStore } from './store';
import { MAX_TEXT_LENGTH, PROVIDERS, isProviderKey } from './tables';
import type { TranslationResult } from './translation-types';

export interface TranslationPayload {
  original: string;
  translated: string;
  sourceLang: string;
  targetLang: string;
}

export interface Translator {
  translate(popup?: boolean, terminal?: boolean): Promise<void>;
  translatePopup(): Promise<void>;
  translateTerminal(): Promise<void>;
  enhance(popup?: boolean, terminal?: boolean): Promise<void>;
  enhancePopup(): Promise<void>;
  enhanceTerminal(): Promise<void>;
}

const PLATFORM = 'macOS';
const RESULT_EVENT = 'translation-result';

// Delays, in milliseconds. The clipboard and the target need time to catch
// up with a synthesised keystroke; the popup page needs time to mount before
// it can hear the result, so the result is sent twice.
const CLIPBOARD_WAIT_MS = 300;
const PASTE_DELAY_MS = 150;
const BROWSER_RECOPY_DELAY_MS = 400;
const POPUP_FIRST_EMIT_MS = 300;
const POPUP_SECOND_EMIT_MS = 200;
// Presses right after a success would copy the freshly pasted result again.
const FLAG_HOLD_MS = 2000;

type Kind = 'translate' | 'enhance';
type Mode = 'replace' | 'popup' | 'terminal';

/** What a job takes from the store when it starts; later changes count from the next job. */
interface JobSettings {
  provider: string;
  apiKey: string;
  model: string;
  sourceLang: string;
  targetLang: string;
  soundEnabled: boolean;
  loadingEnabled: boolean;
  serverOnly: true | undefined;
}

interface Deps {
  clipboard: ClipboardAccess;
  native: NativeCommands;
}

interface KindTexts {
  tag: string;
  busy: string;
  popupHint: string;
  writeStep: string;
  written: string;
  terminalStep: string;
  failedTitle: string;
  noResult: string;
}

const TEXTS: Record<Kind, KindTexts> = {
  translate: {
    tag: '[Translate]',
    busy: 'Already translating, skipping...',
    popupHint: 'Ctrl+Alt+P',
    writeStep: 'Step 4: Write translated text to clipboard...',
    written: 'Clipboard updated with translation',
    terminalStep: 'Step 5: Terminal mode - Escape + Ctrl+V...',
    failedTitle: 'Translation Failed',
    noResult: 'No translation received',
  },
  enhance: {
    tag: '[Enhance]',
    busy: 'Already processing, skipping...',
    popupHint: 'Ctrl+Alt+Shift+E',
    writeStep: 'Step 4: Write enhanced text to clipboard...',
    written: 'Clipboard updated with enhanced text',
    terminalStep: 'Step 5: Terminal mode - Ctrl+A then paste...',
    failedTitle: 'Enhance Failed',
    noResult: 'No enhanced text received',
  },
};

// Runs are numbered as they take the job flag. After a cancel a new job can
// start while the cancelled one finishes; only the newest run may clear the
// flag, so a finishing run cannot let a third job in beside the new one.
let newestRun = 0;

function messageOf(error: unknown): string {
  if (typeof error === 'string') return error;
  if (error instanceof Error) return error.message;
  return String(error);
}

function quoted(text: string, length: number): string {
  return `"${text === '' ? '(empty)' : text.slice(0, length)}"`;
}

function takeSettings(): JobSettings {
  const s = useAppStore.getState();
  return {
    provider: s.provider,
    apiKey: s.apiKeys?.[s.provider] ?? '',
    model: s.model,
    sourceLang: s.sourceLang,
    targetLang: s.targetLang,
    soundEnabled: s.soundEnabled,
    loadingEnabled: s.loadingEnabled,
    serverOnly: isProviderKey(s.provider) ? PROVIDERS[s.provider].serverOnly : undefined,
  };
}

class Run {
  private readonly t: KindTexts;
  private readonly controller = new AbortController();
  private readonly id: number;
  /** The new popup-mode run, when this one handed the job over to it. */
  restarted: Promise<void> | undefined;

  constructor(
    private readonly deps: Deps,
    private readonly kind: Kind,
    private readonly mode: Mode,
    private readonly settings: JobSettings,
  ) {
    this.t = TEXTS[kind];
    this.id = ++newestRun;
  }

  private log(text: string): void {
    console.log(`${this.t.tag} ${text}`);
  }

  private emoji(mark: string, text: string): void {
    console.log(`${mark} ${this.t.tag} ${text}`);
  }

  private clearFlag(): void {
    if (newestRun === this.id) useAppStore.getState().reset();
  }

  private async native(cmd: string, args: Record<string, unknown>, warning: string): Promise<void> {
    try {
      await invoke(cmd, args);
    } catch (error) {
      console.warn(`${this.t.tag} ${warning}`, error);
    }
  }

  private async playSound(soundType: 'start' | 'success' | 'error'): Promise<void> {
    if (this.settings.soundEnabled) await this.native('play_sound', { soundType }, 'Could not play sound:');
  }

  private async hideLoading(): Promise<void> {
    await this.native('hide_loading', {}, 'Could not hide loading:');
  }

  /** Takes the flag and runs the job to its end; the start lines and the two checks are done already. */
  async execute(): Promise<void> {
    const store = useAppStore.getState();
    store.setAbortController(this.controller);
    store.setTranslating(true);

    try {
      await this.playSound('start');
      await this.road();
    } catch (error) {
      await this.fail(messageOf(error));
    }

    // End steps, after every run.
    if (useAppStore.getState().abortController === this.controller) {
      useAppStore.getState().setAbortController(null);
    }
    if (this.settings.loadingEnabled) await this.hideLoading();
    if (this.mode === 'popup' && this.kind === 'translate') this.clearFlag();
  }

  private async fail(message: string): Promise<void> {
    const { tag } = this.t;
    if (message.includes('cancelled') || message.includes('Cancelled') || this.controller.signal.aborted) {
      console.log(`⚠️ ${tag} ====== CANCELLED BY USER ======`);
    } else {
      console.error(`❌ ${tag} ====== FAILED ======`);
      console.error(`❌ ${tag} Error: ${message}`);
      await notifyUser(this.t.failedTitle, message.slice(0, 100));
      await this.playSound('error');
    }
    this.clearFlag();
  }

  private async road(): Promise<void> {
    const { clipboard, native } = this.deps;
    const { tag } = this.t;
    const { settings, kind, mode } = this;
    const replacing = mode !== 'popup';

    // Capture and classify.
    const before = await clipboard.read();
    this.emoji('▶️', `Clipboard BEFORE: ${quoted(before, 50)}`);
    this.emoji('▶️', 'Step 0: Capture foreground HWND...');
    let targetName = '';
    try {
      const answer = await captureForegroundApp();
      targetName = typeof answer === 'string' ? answer : '';
      this.emoji('✅', `Captured foreground: "${targetName}"`);
    } catch (error) {
      console.warn(`${tag} Could not capture foreground:`, error);
    }
    const classification: AppClassification = targetName
      ? classifyTargetApp(targetName)
      : { type: 'replaceable', reason: '' };

    if (replacing && targetName) {
      if (classification.type === 'non_replaceable' || classification.type === 'browser_readonly') {
        console.warn(`⚠️ ${tag} Non-replaceable app detected: ${targetName}`);
        if (kind === 'translate') console.warn(`⚠️ ${tag} Reason: ${classification.reason}`);
        await notifyUser('Replace Mode Not Supported', classification.reason);
        if (kind === 'translate') this.log('Switching to Popup mode...');
        this.restarted = startRun(this.deps, kind, 'popup', settings, true);
        return;
      }
      if (classification.type === 'browser_editable') {
        this.log(`Browser editable detected: ${targetName} - will try replace with fallback`);
      }
    }

    if (mode === 'terminal') {
      this.log('Terminal mode ENABLED (forced: true, detected: false)');
      if (kind === 'translate') {
        try {
          const info = await debugTerminalInfo();
          this.log(`DEBUG TERMINAL:\n${String(info)}`);
        } catch (error) {
          console.warn(`${tag} Debug info failed:`, error);
        }
      }
    }

    // Copy.
    this.emoji('▶️', 'Step 1: Simulate copy (Ctrl+C)...');
    // Whatever the clipboard held before the job is still there when the
    // copy brings nothing; only the count of its changes tells the two apart.
    const changesBefore = await clipboard.changeCount();
    try {
      await native.simulateCopy();
    } catch (error) {
      const text = messageOf(error);
      console.error(`❌ ${tag} Copy FAILED: ${text}`);
      throw new Error(`Copy failed: ${text}`);
    }
    this.emoji('✅', 'Copy command sent OK');
    this.log(`Waiting ${CLIPBOARD_WAIT_MS}ms for clipboard...`);
    await sleep(CLIPBOARD_WAIT_MS);
    this.emoji('▶️', 'Step 2: Read clipboard...');
    // The count first: a text read after it is at least as new as the change it shows.
    const changesAfter = await clipboard.changeCount();
    const onClipboard = await clipboard.read();
    this.log(`Clipboard AFTER: ${quoted(onClipboard, 80)}`);
    this.log(`Text length: ${onClipboard.length} chars`);
    const copiedNothing = changesBefore !== null && changesAfter !== null && changesAfter === changesBefore;
    if (copiedNothing && onClipboard !== '') {
      console.warn(`⚠️ ${tag} Copy brought nothing new: the clipboard still holds what it held before`);
    }
    // Never the text that was there before: that is not what the user selected.
    const text = copiedNothing ? '' : onClipboard;

    if (settings.loadingEnabled) await this.native('show_loading', { x: null, y: null }, 'Could not show loading:');

    // Check the text.
    if (text.trim() === '') {
      console.error(`❌ ${tag} ERROR: Clipboard is empty! Nothing was copied.`);
      const recheck = targetName ? classifyTargetApp(targetName).type : 'replaceable';
      const body =
        recheck === 'non_replaceable' || recheck === 'browser_readonly'
          ? `Text selection not detected. This app may not support copy. Try using Popup mode (${this.t.popupHint}).`
          : 'Please select some text before pressing the shortcut.';
      await notifyUser('No Text Detected', body);
      throw new Error('No text selected');
    }
    if (text.length > MAX_TEXT_LENGTH) {
      console.error(`❌ ${tag} ERROR: Text too long! ${text.length} > ${MAX_TEXT_LENGTH}`);
      await notifyUser(
        'Text Too Long',
        `Maximum ${MAX_TEXT_LENGTH} characters. Your text has ${text.length} characters.`,
      );
      throw new Error(`Text too long (${text.length}/${MAX_TEXT_LENGTH} chars)`);
    }

    // Request and result.
    this.emoji('▶️', 'Step 3: API call...');
    const common = {
      text,
      targetLang: settings.targetLang,
      apiKey: settings.apiKey,
      provider: settings.provider,
      model: settings.model,
      signal: this.controller.signal,
    };
    let answer: TranslationResult;
    if (kind === 'translate') {
      answer = await translateText({ ...common, sourceLang: settings.sourceLang });
    } else {
      this.log(`Target language: ${settings.targetLang}`);
      answer = await enhanceText(common);
    }
    // The maker's service may answer without a text; pasting "undefined"
    // over the user's selection would be worse than failing.
    if (typeof answer?.translatedText !== 'string') throw new Error(this.t.noResult);
    const result = answer.translatedText;
    this.emoji('✅', `API Result: "${result.slice(0, 50)}"`);

    let resultSource = 'auto';
    if (kind === 'translate') {
      resultSource = answer.detectedLang || settings.sourceLang;
      if (resultSource === settings.targetLang || (resultSource === 'auto' && result === text)) {
        console.warn(`⚠️ ${tag} Same language detected: ${resultSource} → ${settings.targetLang}`);
        await notifyUser(
          'Already in Target Language',
          `Text is already in ${settings.targetLang.toUpperCase()}. No translation needed, or change target language in Settings.`,
        );
      }
    } else if (result.trim() === text.trim()) {
      console.warn(`⚠️ ${tag} Text unchanged after enhancement`);
      await notifyUser('No Changes', 'Text is already well-written. No enhancement needed.');
    }

    this.emoji('▶️', this.t.writeStep);
    await clipboard.write(result);
    this.emoji('✅', this.t.written);

    const payload: TranslationPayload = {
      original: text,
      translated: result,
      sourceLang: resultSource,
      targetLang: settings.targetLang,
    };

    // Put the result back, by mode.
    if (mode === 'terminal') {
      this.emoji('▶️', this.t.terminalStep);
      if (settings.loadingEnabled) {
        if (kind === 'translate') this.log('Hiding loading before terminal replace...');
        await this.hideLoading();
      }
      await sleep(PASTE_DELAY_MS);
      try {
        await invoke('simulate_terminal_replace');
      } catch (error) {
        const t = messageOf(error);
        console.error(`❌ ${tag} Terminal replace FAILED: ${t}`);
        throw new Error(`Terminal replace failed: ${t}`);
      }
      this.emoji('✅', 'Terminal replace OK');
    } else if (mode === 'replace') {
      this.emoji('▶️', 'Step 5: Simulate paste (Ctrl+V)...');
      await sleep(PASTE_DELAY_MS);
      try {
        await native.simulatePaste();
        this.emoji('✅', 'Paste OK');
        if (classification.type === 'browser_editable' && (await this.browserCheck(result, payload))) return;
      } catch (error) {
        const t = messageOf(error);
        console.error(`❌ ${tag} Paste FAILED: ${t}`);
        throw new Error(`Paste failed: ${t}`);
      }
    }

    if (replacing) {
      this.emoji('✅', '====== REPLACE SUCCESS ======');
      this.holdFlag();
    } else if (kind === 'translate') {
      this.emoji('▶️', 'Step 5: Showing popup window...');
      await invoke('show_popup');
      await this.sendToPopup(payload);
      this.emoji('✅', '====== POPUP SUCCESS ======');
    } else {
      try {
        await invoke('show_popup');
        await this.sendToPopup(payload);
      } catch (error) {
        console.error(`❌ ${tag} Could not show popup:`, error);
      }
      this.emoji('✅', 'Popup shown');
      this.holdFlag();
    }

    await this.playSound('success');
  }

  /**
   * Some browser fields ignore a synthesised paste. Copy again: if the
   * selection is still the original text, hand the result to the popup.
   * Answers true when it did.
   */
  private async browserCheck(result: string, payload: TranslationPayload): Promise<boolean> {
    await sleep(BROWSER_RECOPY_DELAY_MS);
    await this.deps.native.simulateCopy();
    await sleep(CLIPBOARD_WAIT_MS);
    const after = await this.deps.clipboard.read();
    if (after === '' || after === result) return false;

    await this.deps.clipboard.write(result);
    await invoke('show_popup');
    await this.sendToPopup(payload);
    this.emoji('✅', 'Fallback to popup');
    this.clearFlag();
    return true;
  }

  private async sendToPopup(payload: TranslationPayload): Promise<void> {
    await sleep(POPUP_FIRST_EMIT_MS);
    await emit(RESULT_EVENT, payload);
    await sleep(POPUP_SECOND_EMIT_MS);
    await emit(RESULT_EVENT, payload);
  }

  private holdFlag(): void {
    void sleep(FLAG_HOLD_MS).then(() => this.clearFlag());
  }
}

/**
 * One run from its first step. A restart is no press: it skips the
 * running-job guard, since the run that restarted it still holds the flag.
 * Completes when the run (and any run it restarted) has ended; never rejects.
 */
async function startRun(deps: Deps, kind: Kind, mode: Mode, settings: JobSettings, restart: boolean): Promise<void> {
  const { tag, busy } = TEXTS[kind];
  console.log(`🚀 ${tag} ====== START ======`);
  console.log(`${tag} Platform: ${PLATFORM} | Mode: ${mode === 'popup' ? 'popup' : 'replace'}`);
  console.log(`${tag} Provider: ${settings.provider} | ServerOnly: ${String(settings.serverOnly)}`);

  if (!settings.apiKey && !settings.serverOnly) {
    console.error(`❌ ${tag} ERROR: No API key!`);
    return;
  }
  if (!restart && useAppStore.getState().isTranslating) {
    console.warn(`${tag} ${busy}`);
    return;
  }

  const run = new Run(deps, kind, mode, settings);
  await run.execute();
  if (run.restarted) await run.restarted;
}

function modeOf(popup: boolean, terminal: boolean): Mode {
  if (popup) return 'popup';
  return terminal ? 'terminal' : 'replace';
}

export function createTranslator(deps: Deps): Translator {
  const start = (kind: Kind, popup: boolean, terminal: boolean) =>
    startRun(deps, kind, modeOf(popup, terminal), takeSettings(), false);
  return {
    translate: (popup = false, terminal = false) => start('translate', popup, terminal),
    translatePopup: () => start('translate', true, false),
    translateTerminal: () => start('translate', false, true),
    enhance: (popup = false, terminal = false) => start('enhance', popup, terminal),
    enhancePopup: () => start('enhance', true, false),
    enhanceTerminal: () => start('enhance', false, true),
  };
}

/** The page's translation job; the entry points are stable for the page's life. */
export function useTranslator(): Translator {
  const clipboard = useClipboard();
  const { simulateCopy, simulatePaste } = useNativeCommands();
  return useMemo(
    () => createTranslator({ clipboard, native: { simulateCopy, simulatePaste } }),
    [clipboard, simulateCopy, simulatePaste],
  );
}
