// The status bar: on/off, the accelerators, provider, sound and version.

import { useAppStore } from '../../store';
import { PROVIDERS } from '../../tables';
import { formatShortcut } from './format';

export function StatusBar({ appVersion }: { appVersion: string }) {
  const appEnabled = useAppStore((s) => s.appEnabled);
  const enhanceEnabled = useAppStore((s) => s.enhanceEnabled);
  const provider = useAppStore((s) => s.provider);
  const soundEnabled = useAppStore((s) => s.soundEnabled);
  const shortcut = useAppStore((s) => s.shortcut);
  const popupShortcut = useAppStore((s) => s.popupShortcut);
  const terminalShortcut = useAppStore((s) => s.terminalShortcut);

  return (
    <footer
      role="contentinfo"
      data-state={appEnabled ? 'on' : 'off'}
      className={`flex h-6 shrink-0 items-center justify-between px-3 text-[10px] ${
        appEnabled ? 'bg-[#007acc]' : 'bg-[#6c6c6c]'
      }`}
    >
      <div className="flex items-center gap-3">
        {appEnabled ? <span className="text-green-200">● ON</span> : <span className="text-red-200">○ OFF</span>}
        {appEnabled && (
          <>
            {enhanceEnabled && <span className="text-purple-200">ENHANCE</span>}
            <span className="text-white">{formatShortcut(shortcut)}</span>
            <span className="text-green-200">{formatShortcut(popupShortcut)}</span>
            <span className="text-amber-200">{formatShortcut(terminalShortcut)}</span>
          </>
        )}
      </div>
      <div className="flex items-center gap-3">
        <span className="text-yellow-200">{PROVIDERS[provider].name.split(' ')[0]}</span>
        <span>{soundEnabled ? '🔊' : '🔇'}</span>
        <span>{`v${appVersion}`}</span>
      </div>
    </footer>
  );
}
