// The tutorial tab: help texts only.

import { BookOpen, Keyboard, MessageSquare, MousePointer, Power, Sparkles } from 'lucide-react';
import type { ReactNode } from 'react';
import { useI18n, type UiTextKey } from '../../i18n';
import { useAppStore } from '../../store';
import { formatShortcut } from './format';
import { Card, CardColumn } from './ui';

function Title({ icon, children }: { icon?: ReactNode; children: ReactNode }) {
  return (
    <h3 className="mb-3 flex items-center gap-2 text-[14px] font-semibold text-white">
      {icon}
      {children}
    </h3>
  );
}

const APP_CONTROL: readonly [UiTextKey, UiTextKey, string][] = [
  ['appControlActive', 'appControlActiveDesc', 'text-green-400'],
  ['appControlTray', 'appControlTrayDesc', 'text-blue-400'],
  ['appControlStartup', 'appControlStartupDesc', 'text-amber-400'],
];

const TIPS: readonly UiTextKey[] = [
  'tipAlwaysRunning',
  'tipTerminal',
  'tipBuiltinFree',
  'tipOwnApiKey',
  'tipAutoDetect',
  'tipPopupMode',
  'tipMessagingApps',
];

const STEPS = [1, 2, 3, 4] as const;

export function TutorialTab() {
  const { t } = useI18n();
  const shortcut = useAppStore((s) => s.shortcut);
  const popupShortcut = useAppStore((s) => s.popupShortcut);
  const terminalShortcut = useAppStore((s) => s.terminalShortcut);
  const enhanceEnabled = useAppStore((s) => s.enhanceEnabled);

  const shortcutRows = [
    {
      icon: <MousePointer size={14} aria-hidden="true" />,
      tint: 'bg-blue-500/20 text-blue-400',
      title: t('translateReplace'),
      accelerator: shortcut,
      description: t('shortcutReplaceDesc'),
    },
    {
      icon: <MessageSquare size={14} aria-hidden="true" />,
      tint: 'bg-green-500/20 text-green-400',
      title: t('translatePopup'),
      accelerator: popupShortcut,
      description: t('shortcutPopupDesc'),
    },
    {
      icon: <Keyboard size={14} aria-hidden="true" />,
      tint: 'bg-amber-500/20 text-amber-400',
      title: t('terminalMode'),
      accelerator: terminalShortcut,
      description: t('shortcutTerminalDesc'),
    },
  ];

  return (
    <CardColumn>
      <Card label={t('quickStart')}>
        <Title icon={<BookOpen size={14} aria-hidden="true" className="text-blue-400" />}>{t('quickStart')}</Title>
        <ol className="flex flex-col gap-1.5 text-[12px] text-white/70">
          {([1, 2, 3, 4, 5] as const).map((n) => (
            <li key={n} className="flex gap-2">
              <span className="font-mono text-[#0078d4]">{`${n}.`}</span>
              <span>{t(`quickStart${n}`)}</span>
            </li>
          ))}
        </ol>
      </Card>

      <Card label={t('appControl')} className="border border-[#454545] bg-gradient-to-r from-[#252526] to-[#2a2a2c]">
        <Title icon={<Power size={14} aria-hidden="true" className="text-green-400" />}>{t('appControl')}</Title>
        <div className="flex flex-col gap-3">
          {APP_CONTROL.map(([title, body, bullet]) => (
            <div key={title} className="flex gap-2">
              <span className={`text-[10px] leading-5 ${bullet}`}>●</span>
              <div>
                <b className="text-[12px] text-white">{t(title)}</b>
                <p className="text-[11px] text-white/50">{t(body)}</p>
              </div>
            </div>
          ))}
        </div>
      </Card>

      <Card label={t('shortcuts')}>
        <Title icon={<Keyboard size={14} aria-hidden="true" className="text-blue-400" />}>{t('shortcuts')}</Title>
        <div className="flex flex-col gap-2">
          {shortcutRows.map((row) => (
            <div key={row.title} className="flex items-start gap-3 rounded bg-[#1e1e1e] p-2.5">
              <div className={`flex h-7 w-7 shrink-0 items-center justify-center rounded ${row.tint}`}>{row.icon}</div>
              <div className="flex-1">
                <div className="flex items-center justify-between gap-2">
                  <span className="text-[12px] font-medium text-white">{row.title}</span>
                  <code className="rounded bg-[#3c3c3c] px-1.5 py-0.5 font-mono text-[11px] text-white/80">
                    {formatShortcut(row.accelerator)}
                  </code>
                </div>
                <p className="mt-0.5 text-[11px] text-white/50">{row.description}</p>
              </div>
            </div>
          ))}
          {enhanceEnabled && (
            <div className="flex items-start gap-3 rounded border border-purple-500/30 bg-purple-500/10 p-2.5">
              <div className="flex h-7 w-7 shrink-0 items-center justify-center rounded bg-purple-500/20 text-purple-400">
                <Sparkles size={14} aria-hidden="true" />
              </div>
              <div className="flex-1">
                <span className="text-[12px] font-medium text-purple-300">{t('enhanceModeActive')}</span>
                <p className="mt-0.5 text-[11px] text-white/50">{t('enhanceModeActiveDesc')}</p>
              </div>
            </div>
          )}
        </div>
      </Card>

      <Card label={t('tips')}>
        <Title icon={<BookOpen size={14} aria-hidden="true" className="text-amber-400" />}>{t('tips')}</Title>
        <ul className="flex flex-col gap-1.5 text-[11px] text-white/60">
          {TIPS.map((tip, i) => (
            <li key={tip} className="flex gap-2">
              <span className={i === 0 ? 'text-green-400' : 'text-amber-400'}>•</span>
              <span>
                <b className="text-white/80">{t(tip)}</b>
                {` ${t(`${tip}Desc`)}`}
              </span>
            </li>
          ))}
        </ul>
      </Card>

      <Card label={t('howItWorks')}>
        <Title>{t('howItWorks')}</Title>
        <div className="flex flex-col gap-1 text-[12px] text-white/50">
          {STEPS.map((n) => (
            <div key={n}>
              {`${n}. `}
              <span className="text-white/80">{t(`howItWorks${n}`)}</span>
              {` ${t(`howItWorks${n}Desc`)}`}
            </div>
          ))}
        </div>
        <div className="mt-3 rounded bg-[#1e1e1e] p-2 text-[11px] text-white/40">
          <b>{t('note')}</b>
          {` ${t('statusBarNote')}`}
        </div>
      </Card>
    </CardColumn>
  );
}
