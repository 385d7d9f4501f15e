// The feedback tab: sound and loading-window switches.

import { Loader, Volume2 } from 'lucide-react';
import { useI18n } from '../../i18n';
import { useAppStore } from '../../store';
import { Toggle } from '../../widgets/Toggle';
import { Card, CardColumn } from './ui';

export function FeedbackTab() {
  const { t } = useI18n();
  const soundEnabled = useAppStore((s) => s.soundEnabled);
  const loadingEnabled = useAppStore((s) => s.loadingEnabled);
  const setSoundEnabled = useAppStore((s) => s.setSoundEnabled);
  const setLoadingEnabled = useAppStore((s) => s.setLoadingEnabled);

  return (
    <CardColumn>
      <Card label={t('soundFeedback')}>
        <div className="flex items-center gap-3">
          <div className="flex h-9 w-9 items-center justify-center rounded-lg bg-blue-500/20 text-blue-400">
            <Volume2 size={18} aria-hidden="true" />
          </div>
          <div className="flex-1">
            <div className="text-[13px] font-medium text-white">{t('soundFeedback')}</div>
            <div className="text-[11px] text-white/50">{t('soundFeedbackDesc')}</div>
          </div>
          <Toggle
            label={t('soundFeedback')}
            enabled={soundEnabled}
            onChange={(value) => {
              console.log('[Settings] Sound:', value);
              setSoundEnabled(value);
            }}
          />
        </div>
      </Card>
      <Card label={t('loadingIndicator')}>
        <div className="flex items-center gap-3">
          <div className="flex h-9 w-9 items-center justify-center rounded-lg bg-purple-500/20 text-purple-400">
            <Loader size={18} aria-hidden="true" />
          </div>
          <div className="flex-1">
            <div className="text-[13px] font-medium text-white">{t('loadingIndicator')}</div>
            <div className="text-[11px] text-white/50">{t('loadingIndicatorDesc')}</div>
            <div className="text-[11px] text-amber-400">{`⚠️ ${t('loadingWarning')}`}</div>
          </div>
          <Toggle
            label={t('loadingIndicator')}
            enabled={loadingEnabled}
            onChange={(value) => {
              console.log('[Settings] Loading:', value);
              setLoadingEnabled(value);
            }}
          />
        </div>
      </Card>
      <Card label={t('recommendation')}>
        <div className="text-[12px] text-white/50">
          <p>{t('recommendation')}</p>
          <ul className="mt-1 list-disc pl-5">
            <li>
              <b>{t('soundOn')}</b>
              {` - ${t('soundOnDesc')}`}
            </li>
            <li>
              <b>{t('loadingOn')}</b>
              {` - ${t('loadingOnDesc')}`}
            </li>
          </ul>
        </div>
      </Card>
    </CardColumn>
  );
}
