// The settings page's texts in the interface languages, and their lookup.

import { useCallback } from 'react';
import { useAppStore } from './store';
import { APP_CONFIG } from './tables';

const EN = {
  tabGeneral: 'General',
  tabShortcuts: 'Shortcuts',
  tabFeedback: 'Feedback',
  tabTutorial: 'Tutorial',
  translationActive: 'Translation Active',
  shortcutsEnabled: 'Shortcuts are enabled',
  shortcutsDisabled: 'Shortcuts are disabled',
  startAtLogin: 'Start at Login',
  language: 'Language',
  languages: 'Languages',
  fromLang: 'From',
  toLang: 'To',
  translateReplace: 'Translate & Replace',
  translateReplaceDesc: 'Select text → Replace with translation',
  translatePopup: 'Translate & Popup',
  translatePopupDesc: 'Show in popup window',
  terminalMode: 'Terminal Mode',
  terminalModeDesc: 'PowerShell/CMD/Terminal',
  enhanceMode: 'Enhance Mode',
  enhanceModeOn: 'All shortcuts will improve text clarity & grammar instead of translate',
  enhanceModeOff: 'Enable to improve text clarity & grammar instead of translate',
  record: 'Record',
  cancel: 'Cancel',
  pressKeys: 'Press keys...',
  soundFeedback: 'Sound Feedback',
  soundFeedbackDesc: 'Play sounds on start/complete',
  loadingIndicator: 'Loading Indicator',
  loadingIndicatorDesc: 'Show loading window',
  loadingWarning: 'May not work in fullscreen',
  recommendation: 'Recommendation:',
  soundOn: 'Sound ON',
  soundOnDesc: 'Works everywhere',
  loadingOn: 'Loading ON',
  loadingOnDesc: 'Visual feedback',
  quickStart: 'Quick Start',
  quickStart1: 'Make sure Translation Active is ON',
  quickStart2: 'Set your API key (or use Built-in Free)',
  quickStart3: 'Select target language',
  quickStart4: 'Select any text in any app',
  quickStart5: 'Press shortcut to translate!',
  appControl: 'App Control',
  appControlActive: 'Translation Active (ON/OFF)',
  appControlActiveDesc: "Toggle to enable/disable all translation shortcuts. When OFF, shortcuts won't trigger.",
  appControlTray: 'Minimize to Tray',
  appControlTrayDesc: 'Closing this window hides it to system tray. App keeps running in background.',
  appControlStartup: 'Start at Login',
  appControlStartupDesc: `Enable to auto-start ${APP_CONFIG.APP_NAME} when you log in to your computer.`,
  shortcuts: 'Shortcuts',
  shortcutReplaceDesc: 'Select text → Press shortcut → Text replaced with translation',
  shortcutPopupDesc: 'Select text → Press shortcut → Shows popup with translation (no replace)',
  shortcutTerminalDesc: 'For PowerShell/CMD/Terminal - uses special copy/paste method',
  enhanceModeActive: 'Enhance Mode Active',
  enhanceModeActiveDesc: 'All shortcuts above will improve text clarity & grammar instead of translate',
  tips: 'Tips',
  tipAlwaysRunning: 'Always Running:',
  tipAlwaysRunningDesc: 'Close window to minimize to tray. Use tray icon to open settings again.',
  tipTerminal: 'Terminal Mode:',
  tipTerminalDesc: 'Use dedicated shortcut for PowerShell, CMD, or Terminal apps.',
  tipBuiltinFree: 'Built-in Free:',
  tipBuiltinFreeDesc: 'Works instantly! But has shared rate limits.',
  tipOwnApiKey: 'Own API Key:',
  tipOwnApiKeyDesc: 'For better speed & limits, get free key from Groq or OpenRouter.',
  tipAutoDetect: 'Auto-detect:',
  tipAutoDetectDesc: 'Source language is auto-detected, just set target language.',
  tipPopupMode: 'Popup mode:',
  tipPopupModeDesc: "Use when you don't want to replace the original text.",
  tipMessagingApps: 'Messaging Apps:',
  tipMessagingAppsDesc: 'WhatsApp, Telegram, etc. auto-switch to Popup mode.',
  howItWorks: 'How It Works',
  howItWorks1: 'Select',
  howItWorks1Desc: 'text in any application',
  howItWorks2: 'Copy',
  howItWorks2Desc: 'text to clipboard (automatic)',
  howItWorks3: 'Translate',
  howItWorks3Desc: 'via AI API',
  howItWorks4: 'Paste',
  howItWorks4Desc: 'result (replace) or show popup',
  statusBarNote: 'Status bar at bottom shows current state (ON/OFF) and active shortcuts.',
  note: 'Note:',
  macAccessibility: 'macOS Accessibility',
  macAccessibilityDesc: 'This app requires Accessibility permission to simulate keyboard shortcuts.',
  macAccessibilityHelp: 'If shortcuts not working, try removing and re-adding the app in Accessibility settings.',
  openAccessibilitySettings: 'Open Accessibility Settings',
  maxCharsInfo: 'Max {max} characters per translation',
};

export type UiTextKey = keyof typeof EN;

const ID: Record<UiTextKey, string> = {
  tabGeneral: 'Umum',
  tabShortcuts: 'Pintasan',
  tabFeedback: 'Umpan Balik',
  tabTutorial: 'Tutorial',
  translationActive: 'Terjemahan Aktif',
  shortcutsEnabled: 'Pintasan diaktifkan',
  shortcutsDisabled: 'Pintasan dinonaktifkan',
  startAtLogin: 'Mulai Saat Login',
  language: 'Bahasa',
  languages: 'Bahasa',
  fromLang: 'Dari',
  toLang: 'Ke',
  translateReplace: 'Terjemah & Ganti',
  translateReplaceDesc: 'Pilih teks → Ganti dengan terjemahan',
  translatePopup: 'Terjemah & Popup',
  translatePopupDesc: 'Tampilkan di jendela popup',
  terminalMode: 'Mode Terminal',
  terminalModeDesc: 'PowerShell/CMD/Terminal',
  enhanceMode: 'Mode Perbaikan',
  enhanceModeOn: 'Semua pintasan akan memperbaiki kejelasan & tata bahasa',
  enhanceModeOff: 'Aktifkan untuk memperbaiki kejelasan & tata bahasa',
  record: 'Rekam',
  cancel: 'Batal',
  pressKeys: 'Tekan tombol...',
  soundFeedback: 'Umpan Balik Suara',
  soundFeedbackDesc: 'Mainkan suara saat mulai/selesai',
  loadingIndicator: 'Indikator Loading',
  loadingIndicatorDesc: 'Tampilkan jendela loading',
  loadingWarning: 'Mungkin tidak berfungsi di fullscreen',
  recommendation: 'Rekomendasi:',
  soundOn: 'Suara ON',
  soundOnDesc: 'Berfungsi di mana saja',
  loadingOn: 'Loading ON',
  loadingOnDesc: 'Umpan balik visual',
  quickStart: 'Mulai Cepat',
  quickStart1: 'Pastikan Terjemahan Aktif dalam keadaan ON',
  quickStart2: 'Atur API key (atau gunakan Bawaan Gratis)',
  quickStart3: 'Pilih bahasa target',
  quickStart4: 'Pilih teks di aplikasi mana saja',
  quickStart5: 'Tekan pintasan untuk menerjemahkan!',
  appControl: 'Kontrol Aplikasi',
  appControlActive: 'Terjemahan Aktif (ON/OFF)',
  appControlActiveDesc: 'Toggle untuk mengaktifkan/menonaktifkan semua pintasan. Saat OFF, pintasan tidak akan aktif.',
  appControlTray: 'Minimize ke Tray',
  appControlTrayDesc: 'Menutup jendela ini akan menyembunyikan ke system tray. Aplikasi tetap berjalan di background.',
  appControlStartup: 'Mulai Saat Login',
  appControlStartupDesc: `Aktifkan untuk menjalankan ${APP_CONFIG.APP_NAME} otomatis saat login ke komputer.`,
  shortcuts: 'Pintasan',
  shortcutReplaceDesc: 'Pilih teks → Tekan pintasan → Teks diganti dengan terjemahan',
  shortcutPopupDesc: 'Pilih teks → Tekan pintasan → Tampilkan popup dengan terjemahan (tidak mengganti)',
  shortcutTerminalDesc: 'Untuk PowerShell/CMD/Terminal - menggunakan metode copy/paste khusus',
  enhanceModeActive: 'Mode Perbaikan Aktif',
  enhanceModeActiveDesc: 'Semua pintasan di atas akan memperbaiki kejelasan & tata bahasa',
  tips: 'Tips',
  tipAlwaysRunning: 'Selalu Berjalan:',
  tipAlwaysRunningDesc: 'Tutup jendela untuk minimize ke tray. Gunakan ikon tray untuk membuka pengaturan lagi.',
  tipTerminal: 'Mode Terminal:',
  tipTerminalDesc: 'Gunakan pintasan khusus untuk PowerShell, CMD, atau aplikasi Terminal.',
  tipBuiltinFree: 'Bawaan Gratis:',
  tipBuiltinFreeDesc: 'Langsung berfungsi! Tapi memiliki batas bersama.',
  tipOwnApiKey: 'API Key Sendiri:',
  tipOwnApiKeyDesc: 'Untuk kecepatan & batas lebih baik, dapatkan key gratis dari Groq atau OpenRouter.',
  tipAutoDetect: 'Deteksi Otomatis:',
  tipAutoDetectDesc: 'Bahasa sumber terdeteksi otomatis, cukup atur bahasa target.',
  tipPopupMode: 'Mode Popup:',
  tipPopupModeDesc: 'Gunakan saat tidak ingin mengganti teks asli.',
  tipMessagingApps: 'Aplikasi Pesan:',
  tipMessagingAppsDesc: 'WhatsApp, Telegram, dll. otomatis beralih ke mode Popup.',
  howItWorks: 'Cara Kerja',
  howItWorks1: 'Pilih',
  howItWorks1Desc: 'teks di aplikasi mana saja',
  howItWorks2: 'Salin',
  howItWorks2Desc: 'teks ke clipboard (otomatis)',
  howItWorks3: 'Terjemahkan',
  howItWorks3Desc: 'melalui API AI',
  howItWorks4: 'Tempel',
  howItWorks4Desc: 'hasil (ganti) atau tampilkan popup',
  statusBarNote: 'Status bar di bawah menunjukkan status (ON/OFF) dan pintasan aktif.',
  note: 'Catatan:',
  macAccessibility: 'Aksesibilitas macOS',
  macAccessibilityDesc: 'Aplikasi ini memerlukan izin Aksesibilitas untuk mensimulasikan pintasan keyboard.',
  macAccessibilityHelp:
    'Jika pintasan tidak berfungsi, coba hapus dan tambahkan kembali aplikasi di pengaturan Aksesibilitas.',
  openAccessibilitySettings: 'Buka Pengaturan Aksesibilitas',
  maxCharsInfo: 'Maks {max} karakter per terjemahan',
};

/** Each interface language's texts by key. */
export const UI_STRINGS: Readonly<Record<string, Readonly<Record<string, string>>>> = {
  en: EN,
  id: ID,
};

export interface UiLanguageEntry {
  code: string;
  nativeName: string;
}

/** The languages the settings page's interface can be shown in, in the order offered. */
export const UI_LANGUAGES: readonly UiLanguageEntry[] = [
  { code: 'en', nativeName: 'English' },
  { code: 'id', nativeName: 'Bahasa Indonesia' },
];

const own = (o: object, key: string): boolean => Object.prototype.hasOwnProperty.call(o, key);

// Own members only, so a key such as "constructor" cannot reach the prototype.
function textIn(language: string, key: string): string | undefined {
  if (!own(UI_STRINGS, language)) return undefined;
  const table = UI_STRINGS[language];
  if (!own(table, key)) return undefined;
  const text = table[key];
  return typeof text === 'string' && text !== '' ? text : undefined;
}

/** The text of `key` in `language`, else in English, else the key itself. */
export function lookupText(language: string, key: string): string {
  return textIn(language, key) ?? textIn('en', key) ?? key;
}

export interface I18n {
  t: (key: UiTextKey | (string & {})) => string;
}

/** The text lookup for the store's current interface language. */
export function useI18n(): I18n {
  const uiLanguage = useAppStore((s) => s.uiLanguage);
  const t = useCallback((key: string) => lookupText(uiLanguage, key), [uiLanguage]);
  return { t };
}
