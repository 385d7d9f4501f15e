// The root of every window's page: picks the page by the URL fragment, loads
// the settings into this window's store, and in the settings window wires the
// global accelerators to the translation job.

import { useEffect } from 'react';
import { LoadingPage } from './pages/LoadingPage';
import { PopupPage } from './pages/PopupPage';
import { SettingsPage } from './pages/settings/SettingsPage';
import { useSettings } from './settings';
import { listen } from './shell';
import { useGlobalShortcut } from './shortcuts';
import { useAppStore } from './store';
import { useTranslator } from './translator';

const POPUP_ROUTE = '#/popup';
const LOADING_ROUTE = '#/loading';
const CANCEL_EVENT = 'translation-cancel';

export function AppRoot() {
  const shortcut = useAppStore((s) => s.shortcut);
  const popupShortcut = useAppStore((s) => s.popupShortcut);
  const terminalShortcut = useAppStore((s) => s.terminalShortcut);
  const enhanceEnabled = useAppStore((s) => s.enhanceEnabled);
  const appEnabled = useAppStore((s) => s.appEnabled);
  const cancelTranslation = useAppStore((s) => s.cancelTranslation);

  // Every window has a job; only the settings window's accelerators start it.
  const translator = useTranslator();

  // The page never changes its own fragment, so the window keeps its page.
  const route = window.location.hash;
  const isSettingsWindow = route !== POPUP_ROUTE && route !== LOADING_ROUTE;

  // Each window reads the settings file for its own store; nothing waits for it.
  useSettings();

  // The popup and loading windows share the settings but must never take the
  // accelerators away from the settings window.
  const enabled = isSettingsWindow && appEnabled;
  useGlobalShortcut({
    shortcut,
    onTrigger: enhanceEnabled ? () => translator.enhance() : () => translator.translate(),
    enabled,
  });
  useGlobalShortcut({
    shortcut: popupShortcut,
    onTrigger: enhanceEnabled ? () => translator.enhancePopup() : () => translator.translatePopup(),
    enabled,
  });
  useGlobalShortcut({
    shortcut: terminalShortcut,
    onTrigger: enhanceEnabled ? () => translator.enhanceTerminal() : () => translator.translateTerminal(),
    enabled,
  });

  useEffect(() => {
    let stopped = false;
    let unlisten: (() => void) | null = null;
    listen(CANCEL_EVENT, () => {
      console.log('[App] Cancel event received');
      cancelTranslation();
    }).then(
      (stop) => {
        // Gone before the shell answered: let go of the listener at once.
        if (stopped) stop();
        else unlisten = stop;
      },
      (error: unknown) => {
        console.error('[App] Could not listen for cancel:', error);
      },
    );
    return () => {
      stopped = true;
      unlisten?.();
    };
  }, [cancelTranslation]);

  if (route === POPUP_ROUTE) return <PopupPage />;
  if (route === LOADING_ROUTE) return <LoadingPage />;
  return <SettingsPage />;
}
