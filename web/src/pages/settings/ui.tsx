// Small building blocks shared by the settings page's tabs.

import type { ReactNode } from 'react';

/** A tab's column of cards. */
export function CardColumn({ children, dense = false }: { children: ReactNode; dense?: boolean }) {
  return <div className={`flex max-w-lg flex-col ${dense ? 'gap-3' : 'gap-4'}`}>{children}</div>;
}

export function Card({
  children,
  dense = false,
  className = 'bg-[#252526]',
  label,
}: {
  children: ReactNode;
  dense?: boolean;
  /** Background and border; the plain card colour when not given. */
  className?: string;
  label?: string;
}) {
  return (
    <section aria-label={label} className={`rounded-lg ${dense ? 'p-3' : 'p-4'} ${className}`}>
      {children}
    </section>
  );
}

/** An accelerator's display form in a small code box tinted with its hue. */
export function KeyBox({ children, className }: { children: ReactNode; className: string }) {
  return <code className={`rounded border px-1.5 py-0.5 font-mono text-[10px] ${className}`}>{children}</code>;
}

/** The web view's own clipboard writer; not waited for, a failure is not reported. */
export function writeClipboardText(text: string): void {
  try {
    void navigator.clipboard.writeText(text).catch(() => undefined);
  } catch {
    // No clipboard writer in this web view.
  }
}
