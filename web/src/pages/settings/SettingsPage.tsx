// The settings window's page: top bar with its own menus and the save state,
// the four tabs, the console panel and the status bar.

import { useCallback, useEffect, useRef, useState } from 'react';
import toast, { Toaster } from 'react-hot-toast';
import { BookOpen, Key, Keyboard, Volume2 } from 'lucide-react';
import { useI18n, type UiTextKey } from '../../i18n';
import { useServerModels } from '../../server';
import { useSettings } from '../../settings';
import { getVersion, invoke } from '../../shell';
import { useAppStore } from '../../store';
import { PROVIDERS, type ModelEntry } from '../../tables';
import { useAutoSave, type SaveStatus } from './auto-save';
import { ConsolePanel } from './ConsolePanel';
import { FeedbackTab } from './FeedbackTab';
import { formatShortcut } from './format';
import { GeneralTab } from './GeneralTab';
import { useKeyTest } from './key-test';
import { menuBar, type MenuAction } from './menu';
import { MenuBar } from './MenuBar';
import { useShortcutRecorder, type RecordingTarget } from './recorder';
import { ShortcutsTab } from './ShortcutsTab';
import { StatusBar } from './StatusBar';
import { TutorialTab } from './TutorialTab';
import { writeClipboardText } from './ui';
import { useConsoleLines } from './use-console-lines';

export { formatShortcut };

export type SettingsTab = 'general' | 'shortcuts' | 'feedback' | 'tutorial';

const TABS: readonly { id: SettingsTab; label: UiTextKey; icon: typeof Key }[] = [
  { id: 'general', label: 'tabGeneral', icon: Key },
  { id: 'shortcuts', label: 'tabShortcuts', icon: Keyboard },
  { id: 'feedback', label: 'tabFeedback', icon: Volume2 },
  { id: 'tutorial', label: 'tabTutorial', icon: BookOpen },
];

const SUCCESS_TOAST_MS = 2000;
const PLAIN_TOAST_MS = 4000;

function useAppVersion(): string {
  const [version, setVersion] = useState('1.0.0');
  const asked = useRef(false);
  useEffect(() => {
    // Once per page, also when a development build runs effects twice.
    if (asked.current) return;
    asked.current = true;
    getVersion().then(
      (v) => {
        if (typeof v === 'string') setVersion(v);
      },
      () => undefined,
    );
  }, []);
  return version;
}

// The service's default model replaces a chosen model that its list lacks.
function useServerDefaultModel(serverModels: readonly ModelEntry[], defaultModel: string, serverAvailable: boolean) {
  const provider = useAppStore((s) => s.provider);
  const model = useAppStore((s) => s.model);
  const setModel = useAppStore((s) => s.setModel);
  useEffect(() => {
    if (provider !== 'builtin' || !serverAvailable || !defaultModel) return;
    if (model && serverModels.some((m) => m.id === model)) return;
    console.log('[Settings] Auto-selecting server default model:', defaultModel);
    setModel(defaultModel);
  }, [provider, serverAvailable, defaultModel, serverModels, model, setModel]);
}

const RECORDED_SETTER = {
  translate: 'setShortcut',
  popup: 'setPopupShortcut',
  terminal: 'setTerminalShortcut',
} as const satisfies Record<RecordingTarget, string>;

function SaveState({ status }: { status: SaveStatus }) {
  if (status === 'saving') return <span className="text-[11px] text-white/40">Saving...</span>;
  if (status === 'saved') return <span className="text-[11px] text-green-400">✓ Saved</span>;
  return null;
}

export function SettingsPage() {
  // First, so that everything the page's hooks log from here on is mirrored.
  const consoleLines = useConsoleLines();
  const settingsFile = useSettings();
  // Whether the stored record could not be read; given by useSettings once it tells.
  const { loadFailed } = settingsFile;
  const saveStatus = useAutoSave({ save: settingsFile.save, loaded: settingsFile.loaded, loadFailed });
  const appVersion = useAppVersion();
  const { t } = useI18n();

  const [activeTab, setActiveTab] = useState<SettingsTab>('general');
  const [openMenu, setOpenMenu] = useState<string | null>(null);
  const [showConsole, setShowConsole] = useState(true);
  const [showApiKey, setShowApiKey] = useState(false);

  const { serverModels, defaultModel, serverAvailable } = useServerModels();
  useServerDefaultModel(serverModels, defaultModel, serverAvailable);

  const provider = useAppStore((s) => s.provider);
  const model = useAppStore((s) => s.model);
  const apiKey = useAppStore((s) => s.apiKeys[s.provider]);
  const keyTestStatus = useKeyTest(apiKey, provider, model);

  const modelOptions =
    provider === 'builtin' && serverAvailable && serverModels.length > 0 ? serverModels : PROVIDERS[provider].models;

  // Lives here, not in its tab: a recording goes on while other tabs are shown.
  const recorder = useShortcutRecorder((target, accelerator) => {
    useAppStore.getState()[RECORDED_SETTER[target]](accelerator);
    toast.success(`Shortcut set: ${formatShortcut(accelerator)}`, { duration: SUCCESS_TOAST_MS });
  });

  useEffect(() => {
    if (openMenu === null) return;
    const close = () => setOpenMenu(null);
    document.addEventListener('click', close);
    return () => document.removeEventListener('click', close);
  }, [openMenu]);

  const { lines, clear } = consoleLines;
  const copyLines = useCallback(
    (message: string) => {
      writeClipboardText(lines.join('\n'));
      toast.success(message, { duration: SUCCESS_TOAST_MS });
    },
    [lines],
  );

  const handleMenuAction = async (action: MenuAction): Promise<void> => {
    setOpenMenu(null);
    switch (action) {
      case 'quit':
        // Only hides the window; the program and its shortcuts go on.
        await invoke('hide_settings_window').catch(() => undefined);
        break;
      case 'clear-logs':
        clear();
        break;
      case 'copy-logs':
        copyLines('Logs copied!');
        break;
      case 'toggle-console':
        setShowConsole((shown) => !shown);
        break;
      case 'about':
        toast(`Tolkiva v${appVersion}\nParlune with AI`, { icon: '✨', duration: PLAIN_TOAST_MS });
        break;
    }
  };

  return (
    <div className="flex h-screen flex-col overflow-hidden bg-[#1e1e1e] text-white">
      <Toaster position="top-center" />
      <header
        data-shell-drag-region
        className="flex h-8 shrink-0 select-none items-center bg-[#323233]"
      >
        <MenuBar
          menus={menuBar(showConsole)}
          openMenu={openMenu}
          onTitle={(label) => setOpenMenu((open) => (open === label ? null : label))}
          onAction={(action) => void handleMenuAction(action)}
        />
        <div data-shell-drag-region className="h-full flex-1" />
        <div className="flex items-center gap-3 pr-3">
          <SaveState status={saveStatus} />
          <span className="text-[13px] font-medium text-white/80">Tolkiva</span>
        </div>
      </header>

      <div role="tablist" className="flex h-9 shrink-0 border-b border-[#1e1e1e] bg-[#252526]">
        {TABS.map(({ id, label, icon: Icon }) => {
          const active = activeTab === id;
          return (
            <button
              key={id}
              type="button"
              role="tab"
              aria-selected={active}
              onClick={() => setActiveTab(id)}
              className={`flex items-center gap-1.5 border-b-2 px-4 text-[13px] transition-colors ${
                active ? 'border-[#0078d4] bg-[#1e1e1e] text-white' : 'border-transparent text-white/60 hover:text-white/80'
              }`}
            >
              <Icon size={14} aria-hidden="true" />
              {t(label)}
            </button>
          );
        })}
      </div>

      <div className="flex min-h-0 flex-1">
        <main
          role="tabpanel"
          data-tab={activeTab}
          className={`overflow-y-auto bg-[#1e1e1e] p-4 ${showConsole ? 'w-1/2' : 'w-full'}`}
        >
          {activeTab === 'general' && (
            <GeneralTab
              modelOptions={modelOptions}
              keyTestStatus={keyTestStatus}
              showApiKey={showApiKey}
              onToggleShowApiKey={() => setShowApiKey((shown) => !shown)}
            />
          )}
          {activeTab === 'shortcuts' && <ShortcutsTab recorder={recorder} />}
          {activeTab === 'feedback' && <FeedbackTab />}
          {activeTab === 'tutorial' && <TutorialTab />}
        </main>
        {showConsole && <ConsolePanel lines={lines} onCopy={() => copyLines('Copied!')} onClear={clear} />}
      </div>

      <StatusBar appVersion={appVersion} />
    </div>
  );
}
