// The general tab: provider, model and key, languages, the accelerators at a
// glance, the on/off switch, start at login, interface language and the
// Accessibility card.

import { CircleCheck, CircleX, Globe, Keyboard, Languages, LoaderCircle, Power, Shield } from 'lucide-react';
import { useI18n, UI_LANGUAGES } from '../../i18n';
import { invoke } from '../../shell';
import { useAppStore } from '../../store';
import { LANGUAGE_TABLE, MAX_TEXT_LENGTH, PROVIDERS, PROVIDER_KEYS, type ModelEntry, type ProviderKey } from '../../tables';
import { Dropdown } from '../../widgets/Dropdown';
import { Toggle } from '../../widgets/Toggle';
import { formatShortcut } from './format';
import { openKeyPage } from './key-pages';
import type { KeyTestStatus } from './key-test';
import { Card, CardColumn, KeyBox } from './ui';

const PROVIDER_OPTIONS = PROVIDER_KEYS.map((key) => ({ value: key, label: PROVIDERS[key].name }));
const SOURCE_OPTIONS = LANGUAGE_TABLE.map((l) => ({ value: l.code, label: l.name }));
const TARGET_OPTIONS = SOURCE_OPTIONS.filter((o) => o.value !== 'auto');
const UI_LANGUAGE_OPTIONS = UI_LANGUAGES.map((l) => ({ value: l.code, label: l.nativeName }));

export interface GeneralTabProps {
  modelOptions: readonly ModelEntry[];
  keyTestStatus: KeyTestStatus;
  showApiKey: boolean;
  onToggleShowApiKey: () => void;
}

const KEY_FIELD_BORDER: Record<KeyTestStatus, string> = {
  idle: 'border-[#454545] focus:border-[#0078d4]',
  testing: 'border-[#454545] focus:border-[#0078d4]',
  valid: 'border-green-500',
  invalid: 'border-red-500',
};

function KeyTestMark({ status }: { status: KeyTestStatus }) {
  switch (status) {
    case 'testing':
      return <LoaderCircle size={14} aria-label="Testing key" className="animate-spin text-blue-400" />;
    case 'valid':
      return <CircleCheck size={14} aria-label="Key valid" className="text-green-400" />;
    case 'invalid':
      return <CircleX size={14} aria-label="Key invalid" className="text-red-400" />;
    default:
      return null;
  }
}

function ProviderCard({ modelOptions, keyTestStatus, showApiKey, onToggleShowApiKey }: GeneralTabProps) {
  const provider = useAppStore((s) => s.provider);
  const model = useAppStore((s) => s.model);
  const apiKey = useAppStore((s) => s.apiKeys[s.provider]);
  const setProvider = useAppStore((s) => s.setProvider);
  const setModel = useAppStore((s) => s.setModel);
  const setApiKey = useAppStore((s) => s.setApiKey);
  const entry = PROVIDERS[provider];

  return (
    <Card label="Provider">
      <div className="flex gap-3">
        <Dropdown
          label="Provider"
          value={provider}
          options={PROVIDER_OPTIONS}
          maxHeight={200}
          onChange={(value) => {
            console.log('[Settings] Provider:', value);
            setProvider(value as ProviderKey);
          }}
        />
        <Dropdown
          label="Model"
          className="flex-1"
          value={model}
          options={modelOptions.map((m) => ({ value: m.id, label: m.name }))}
          maxHeight={180}
          onChange={(value) => {
            console.log('[Settings] Model:', value);
            setModel(value);
          }}
        />
      </div>
      {entry.serverOnly ? (
        <div className="mt-3">
          <div className="flex items-center gap-2 rounded border border-green-500/30 bg-green-500/10 px-3 py-2">
            <CircleCheck size={14} className="shrink-0 text-green-400" aria-hidden="true" />
            <span className="text-[13px] text-green-300">Ready to use - No API key needed!</span>
          </div>
          <p className="mt-1.5 text-[11px] text-white/50">Using built-in API key with shared rate limits</p>
        </div>
      ) : (
        <div className="mt-3">
          <div className="flex gap-2">
            <div className="relative flex-1">
              <input
                aria-label="API key"
                type={showApiKey ? 'text' : 'password'}
                value={apiKey ?? ''}
                placeholder={entry.keyPlaceholder}
                autoComplete="off"
                spellCheck={false}
                onChange={(e) => setApiKey(e.target.value)}
                className={`w-full rounded border bg-[#3c3c3c] py-1.5 pl-3 pr-8 text-[13px] text-white placeholder-white/30 focus:outline-none ${KEY_FIELD_BORDER[keyTestStatus]}`}
              />
              <span className="absolute right-2 top-1/2 flex -translate-y-1/2">
                <KeyTestMark status={keyTestStatus} />
              </span>
            </div>
            <button
              type="button"
              onClick={onToggleShowApiKey}
              className="rounded bg-[#3c3c3c] px-3 text-[12px] text-white/80 transition-colors hover:bg-[#454545]"
            >
              {showApiKey ? 'Hide' : 'Show'}
            </button>
          </div>
          <div className="mt-1.5 flex items-center">
            {provider !== 'openai' && <span className="text-[11px] text-green-400">✓ Free tier</span>}
            <button
              type="button"
              onClick={() => void openKeyPage(provider)}
              className="ml-auto text-[11px] text-blue-400 transition-colors hover:text-blue-300 hover:underline"
            >
              Get API Key →
            </button>
          </div>
        </div>
      )}
    </Card>
  );
}

function LanguagesCard() {
  const { t } = useI18n();
  const sourceLang = useAppStore((s) => s.sourceLang);
  const targetLang = useAppStore((s) => s.targetLang);
  const setSourceLang = useAppStore((s) => s.setSourceLang);
  const setTargetLang = useAppStore((s) => s.setTargetLang);
  const swapLanguages = useAppStore((s) => s.swapLanguages);

  return (
    <Card label="Languages">
      <div className="mb-3 flex items-center justify-between">
        <h3 className="flex items-center gap-1.5 text-[13px] font-medium text-white/80">
          <Languages size={14} aria-hidden="true" className="text-blue-400" />
          {' '}
          {t('languages')}
        </h3>
        <span className="text-[10px] text-white/40">{t('maxCharsInfo').replace('{max}', String(MAX_TEXT_LENGTH))}</span>
      </div>
      <div className="flex items-end gap-2">
        <div className="flex flex-1 flex-col gap-1">
          <span className="text-[11px] text-white/50">{t('fromLang')}</span>
          <Dropdown
            label="Source language"
            value={sourceLang}
            options={SOURCE_OPTIONS}
            maxHeight={200}
            minWidth={140}
            onChange={(value) => {
              console.log('[Settings] Source Lang:', value);
              setSourceLang(value);
            }}
          />
        </div>
        <button
          type="button"
          aria-label="Swap languages"
          disabled={sourceLang === 'auto'}
          onClick={swapLanguages}
          className="mb-0.5 rounded px-2 py-1 text-[16px] text-white/80 transition-colors hover:bg-white/10 disabled:cursor-not-allowed disabled:opacity-30 disabled:hover:bg-transparent"
        >
          ⇄
        </button>
        <div className="flex flex-1 flex-col gap-1">
          <span className="text-[11px] text-white/50">{t('toLang')}</span>
          <Dropdown
            label="Target language"
            value={targetLang}
            options={TARGET_OPTIONS}
            maxHeight={200}
            minWidth={140}
            onChange={(value) => {
              console.log('[Settings] Target Lang:', value);
              setTargetLang(value);
            }}
          />
        </div>
      </div>
    </Card>
  );
}

const SUMMARY_ROWS = [
  { off: 'Replace', on: 'Enhance & Replace', field: 'shortcut', box: 'border-blue-500/30 bg-blue-500/20 text-blue-300' },
  { off: 'Popup', on: 'Enhance & Popup', field: 'popupShortcut', box: 'border-green-500/30 bg-green-500/20 text-green-300' },
  {
    off: 'Terminal',
    on: 'Enhance & Terminal',
    field: 'terminalShortcut',
    box: 'border-amber-500/30 bg-amber-500/20 text-amber-300',
  },
] as const;

function ShortcutSummaryCard() {
  const enhanceEnabled = useAppStore((s) => s.enhanceEnabled);
  const accelerators = {
    shortcut: useAppStore((s) => s.shortcut),
    popupShortcut: useAppStore((s) => s.popupShortcut),
    terminalShortcut: useAppStore((s) => s.terminalShortcut),
  };
  return (
    <Card label="Shortcut summary" className="border border-[#454545] bg-gradient-to-r from-[#252526] to-[#2d2d30]">
      <h3 className="mb-2 flex items-center gap-1.5 text-[13px] font-medium text-white/80">
        <Keyboard size={14} aria-hidden="true" className="text-blue-400" />
        {' Shortcuts'}
        {enhanceEnabled && (
          <span className="ml-2 rounded bg-purple-500/30 px-1.5 py-0.5 text-[9px] font-semibold text-purple-300">
            ENHANCE
          </span>
        )}
      </h3>
      <div className="flex flex-col gap-1.5">
        {SUMMARY_ROWS.map((row) => (
          <div key={row.field} className="flex items-center justify-between text-[12px]">
            <span className="text-white/60">{enhanceEnabled ? row.on : row.off}</span>
            <KeyBox className={row.box}>{formatShortcut(accelerators[row.field])}</KeyBox>
          </div>
        ))}
      </div>
      <div className="mt-3 border-t border-[#454545] pt-2 text-[11px] text-white/40">Customize in Shortcuts tab</div>
    </Card>
  );
}

function OnOffCard() {
  const { t } = useI18n();
  const appEnabled = useAppStore((s) => s.appEnabled);
  const setAppEnabled = useAppStore((s) => s.setAppEnabled);
  return (
    <Card label="Translation switch" className="border border-[#454545] bg-gradient-to-r from-[#252526] to-[#2a2a2c]">
      <div className="flex items-center gap-3">
        <div
          className={`flex h-9 w-9 items-center justify-center rounded-lg ${
            appEnabled ? 'bg-green-500/20 text-green-400' : 'bg-red-500/20 text-red-400'
          }`}
        >
          <Power size={18} aria-hidden="true" />
        </div>
        <div className="flex-1">
          <div className="text-[13px] font-medium text-white">{t('translationActive')}</div>
          <div className="text-[11px] text-white/50">{appEnabled ? t('shortcutsEnabled') : t('shortcutsDisabled')}</div>
        </div>
        <Toggle
          label={t('translationActive')}
          enabled={appEnabled}
          onChange={(value) => {
            console.log('[Settings] App Enabled:', value);
            setAppEnabled(value);
          }}
        />
      </div>
    </Card>
  );
}

function StartAtLoginCard() {
  const { t } = useI18n();
  const autoStart = useAppStore((s) => s.autoStart);
  const setAutoStart = useAppStore((s) => s.setAutoStart);
  return (
    <Card label="Start at login">
      <div className="flex items-center justify-between">
        <span className="text-[13px] text-white/80">{t('startAtLogin')}</span>
        <Toggle
          size="sm"
          label={t('startAtLogin')}
          enabled={autoStart}
          onChange={(value) => {
            console.log('[Settings] Auto Start:', value);
            setAutoStart(value);
          }}
        />
      </div>
    </Card>
  );
}

function InterfaceLanguageCard() {
  const { t } = useI18n();
  const uiLanguage = useAppStore((s) => s.uiLanguage);
  const setUiLanguage = useAppStore((s) => s.setUiLanguage);
  return (
    <Card label="Interface language">
      <div className="flex items-center justify-between gap-3">
        <span className="flex items-center gap-2 text-[13px] text-white/80">
          <Globe size={14} aria-hidden="true" className="text-blue-400" />
          {t('language')}
        </span>
        <Dropdown
          label="Interface language"
          value={uiLanguage}
          options={UI_LANGUAGE_OPTIONS}
          maxHeight={150}
          onChange={(value) => {
            console.log('[Settings] UI Language:', value);
            setUiLanguage(value);
          }}
        />
      </div>
    </Card>
  );
}

function AccessibilityCard() {
  const { t } = useI18n();
  const open = () => {
    invoke('open_accessibility_settings').catch((error: unknown) => {
      console.error('Failed to open accessibility settings:', error);
    });
  };
  return (
    <Card label="Accessibility">
      <h3 className="mb-2 flex items-center gap-2 text-[13px] font-medium text-white/80">
        <Shield size={14} aria-hidden="true" className="text-amber-400" />
        {t('macAccessibility')}
      </h3>
      <p className="text-[11px] text-white/50">{t('macAccessibilityDesc')}</p>
      <p className="mt-1 text-[11px] text-amber-400/80">{t('macAccessibilityHelp')}</p>
      <button
        type="button"
        onClick={open}
        className="mt-3 w-full rounded bg-amber-600 py-1.5 text-[12px] font-medium text-white transition-colors hover:bg-amber-500"
      >
        {t('openAccessibilitySettings')}
      </button>
    </Card>
  );
}

export function GeneralTab(props: GeneralTabProps) {
  return (
    <CardColumn>
      <ProviderCard {...props} />
      <LanguagesCard />
      <ShortcutSummaryCard />
      <OnOffCard />
      <StartAtLoginCard />
      <InterfaceLanguageCard />
      <AccessibilityCard />
    </CardColumn>
  );
}
