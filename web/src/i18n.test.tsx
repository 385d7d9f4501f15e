import { act, renderHook } from '@testing-library/react';
import { describe, expect, it } from 'vitest';
import { UI_LANGUAGES, UI_STRINGS, lookupText, useI18n } from './i18n';
import { useAppStore } from './store';

describe('lookupText', () => {
  it.each([
    ['a text of the chosen language', 'id', 'tabFeedback', 'Umpan Balik'],
    ['English for a language without a table', 'fr', 'tabFeedback', 'Feedback'],
    ['the key itself when no table holds it', 'id', 'noSuchKey', 'noSuchKey'],
    ['the key itself for a prototype member, not the member', 'en', 'constructor', 'constructor'],
    ['English for a prototype language code', '__proto__', 'tabGeneral', 'General'],
    ['the placeholder left for the caller', 'en', 'maxCharsInfo', 'Max {max} characters per translation'],
  ])('gives %s', (_case, language, key, expected) => {
    expect(lookupText(language, key)).toBe(expected);
  });

  it('keeps keys that share a text apart', () => {
    expect([lookupText('id', 'language'), lookupText('id', 'languages')]).toEqual(['Bahasa', 'Bahasa']);
    expect([lookupText('en', 'language'), lookupText('en', 'languages')]).toEqual(['Language', 'Languages']);
    expect(lookupText('en', 'startAtLogin')).toBe(lookupText('en', 'appControlStartup'));
  });

  it('has an Indonesian text for every English key, and the product name in the start-up help', () => {
    expect(Object.keys(UI_STRINGS.id).sort()).toEqual(Object.keys(UI_STRINGS.en).sort());
    for (const table of Object.values(UI_STRINGS)) for (const text of Object.values(table)) expect(text).not.toBe('');
    expect(UI_STRINGS.en.appControlStartupDesc).toBe('Enable to auto-start Tolkiva when you log in to your computer.');
    expect(UI_STRINGS.id.appControlStartupDesc).toBe('Aktifkan untuk menjalankan Tolkiva otomatis saat login ke komputer.');
  });

  it('offers English and Indonesian, in that order', () => {
    expect(UI_LANGUAGES).toEqual([
      { code: 'en', nativeName: 'English' },
      { code: 'id', nativeName: 'Bahasa Indonesia' },
    ]);
  });
});

describe('useI18n', () => {
  it('follows uiLanguage at once', () => {
    useAppStore.setState({ uiLanguage: 'id' });
    const { result } = renderHook(() => useI18n());
    expect(result.current.t('tabShortcuts')).toBe('Pintasan');
    act(() => useAppStore.getState().setUiLanguage('en'));
    expect(result.current.t('tabShortcuts')).toBe('Shortcuts');
    act(() => useAppStore.getState().setUiLanguage('xx'));
    expect(result.current.t('tabShortcuts')).toBe('Shortcuts');
  });
});
