// The settings page's on/off switch. It shows `enabled` and reports the
// opposite; the caller stores it.

export interface ToggleProps {
  enabled: boolean;
  onChange: (value: boolean) => void;
  size?: 'sm' | 'md';
  /** Names the switch for assistive technology and tests. */
  label?: string;
}

const SIZES = {
  md: { track: 'h-6 w-11', knob: 'h-5 w-5', on: 'translate-x-5' },
  sm: { track: 'h-4 w-8', knob: 'h-3 w-3', on: 'translate-x-4' },
} as const;

export function Toggle({ enabled, onChange, size = 'md', label }: ToggleProps) {
  const s = SIZES[size];
  return (
    <button
      type="button"
      role="switch"
      aria-checked={enabled}
      aria-label={label}
      onClick={() => onChange(!enabled)}
      className={`relative inline-flex shrink-0 cursor-pointer rounded-full transition-colors duration-200 ease-in-out focus:outline-none focus:ring-2 focus:ring-[#0078d4] focus:ring-offset-2 focus:ring-offset-[#1e1e1e] ${s.track} ${
        enabled ? 'bg-[#0078d4]' : 'bg-[#454545]'
      }`}
    >
      <span
        aria-hidden="true"
        className={`pointer-events-none absolute left-0.5 top-0.5 inline-block transform rounded-full bg-white shadow transition duration-200 ease-in-out ${s.knob} ${
          enabled ? s.on : 'translate-x-0'
        }`}
      />
    </button>
  );
}
