// The shortcuts tab: the recorder rows of the three registered accelerators
// and the enhance switch.

import { Sparkles } from 'lucide-react';
import { useI18n } from '../../i18n';
import { useAppStore } from '../../store';
import { Toggle } from '../../widgets/Toggle';
import { formatShortcut } from './format';
import type { RecordingTarget, ShortcutRecorder } from './recorder';
import { Card, CardColumn } from './ui';

// One hue per accelerator kind, as everywhere on the page.
const ROW_LOOK: Record<RecordingTarget, { recording: string; stored: string; button: string }> = {
  translate: {
    recording: 'border-[#0078d4] bg-[#0078d4]/20',
    stored: 'bg-[#3c3c3c] text-white',
    button: 'bg-[#0078d4] hover:bg-[#0078d4]/80',
  },
  popup: {
    recording: 'border-green-500 bg-green-500/20',
    stored: 'border border-green-500/30 bg-green-500/10 text-green-300',
    button: 'bg-green-600 hover:bg-green-600/80',
  },
  terminal: {
    recording: 'border-amber-500 bg-amber-500/20',
    stored: 'border border-amber-500/30 bg-amber-500/10 text-amber-300',
    button: 'bg-amber-600 hover:bg-amber-600/80',
  },
};

function RecorderRow({ target, accelerator, recorder }: { target: RecordingTarget; accelerator: string; recorder: ShortcutRecorder }) {
  const { t } = useI18n();
  const look = ROW_LOOK[target];
  if (recorder.recordingTarget === target) {
    return (
      <div className="mt-2 flex gap-2">
        <div
          role="status"
          className={`flex-1 animate-pulse rounded border-2 px-3 py-1.5 text-center text-[13px] font-medium text-white ${look.recording}`}
        >
          {recorder.recordedKeys.length > 0 ? formatShortcut(recorder.recordedKeys.join('+')) : t('pressKeys')}
        </div>
        <button
          type="button"
          onClick={recorder.cancel}
          className="rounded bg-[#3c3c3c] px-3 text-[12px] text-white transition-colors hover:bg-[#454545]"
        >
          {t('cancel')}
        </button>
      </div>
    );
  }
  return (
    <div className="mt-2 flex gap-2">
      <div className={`flex-1 rounded px-3 py-1.5 font-mono text-[13px] ${look.stored}`}>{formatShortcut(accelerator)}</div>
      <button
        type="button"
        onClick={() => recorder.start(target)}
        className={`rounded px-3 text-[12px] text-white transition-colors ${look.button}`}
      >
        {t('record')}
      </button>
    </div>
  );
}

function RecorderCard({
  title,
  titleColour,
  description,
  target,
  accelerator,
  recorder,
}: {
  title: string;
  titleColour: string;
  description: string;
  target: RecordingTarget;
  accelerator: string;
  recorder: ShortcutRecorder;
}) {
  return (
    <Card dense label={title}>
      <div className="flex items-baseline justify-between gap-2">
        <span className={`text-[13px] font-medium ${titleColour}`}>{title}</span>
        <span className="text-[11px] text-white/40">{description}</span>
      </div>
      <RecorderRow target={target} accelerator={accelerator} recorder={recorder} />
    </Card>
  );
}

export function ShortcutsTab({ recorder }: { recorder: ShortcutRecorder }) {
  const { t } = useI18n();
  const shortcut = useAppStore((s) => s.shortcut);
  const popupShortcut = useAppStore((s) => s.popupShortcut);
  const terminalShortcut = useAppStore((s) => s.terminalShortcut);
  const enhanceEnabled = useAppStore((s) => s.enhanceEnabled);
  const setEnhanceEnabled = useAppStore((s) => s.setEnhanceEnabled);

  return (
    <CardColumn dense>
      <RecorderCard
        title={t('translateReplace')}
        titleColour="text-white/80"
        description={t('translateReplaceDesc')}
        target="translate"
        accelerator={shortcut}
        recorder={recorder}
      />
      <RecorderCard
        title={t('translatePopup')}
        titleColour="text-green-300"
        description={t('translatePopupDesc')}
        target="popup"
        accelerator={popupShortcut}
        recorder={recorder}
      />
      <RecorderCard
        title={t('terminalMode')}
        titleColour="text-amber-300"
        description={t('terminalModeDesc')}
        target="terminal"
        accelerator={terminalShortcut}
        recorder={recorder}
      />
      <Card dense label={t('enhanceMode')}>
        <div className="flex items-center justify-between">
          <span className="flex items-center gap-2 text-[13px] font-medium text-purple-300">
            <Sparkles size={14} aria-hidden="true" className="text-purple-400" />
            {t('enhanceMode')}
          </span>
          <Toggle
            size="sm"
            label={t('enhanceMode')}
            enabled={enhanceEnabled}
            onChange={(value) => {
              console.log('[Settings] Enhance:', value);
              setEnhanceEnabled(value);
            }}
          />
        </div>
        <p className="mt-1.5 text-[11px] text-white/40">{enhanceEnabled ? `✓ ${t('enhanceModeOn')}` : t('enhanceModeOff')}</p>
      </Card>
    </CardColumn>
  );
}
