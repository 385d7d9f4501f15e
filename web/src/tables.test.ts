import { readFileSync } from 'node:fs';
import { resolve } from 'node:path';
import { describe, expect, it } from 'vitest';
import {
  APP_CONFIG,
  LANGUAGE_NAMES,
  LANGUAGE_TABLE,
  PROVIDERS,
  PROVIDER_KEYS,
  isProviderKey,
  languageName,
} from './tables';

const PATHS = { openai: '/v1', openrouter: '/api/v1', groq: '/openai/v1', gemini: '/v1beta/openai' } as const;

describe('PROVIDERS', () => {
  it('lists the five providers in drop-down order, with the status-bar word first', () => {
    expect(Object.keys(PROVIDERS)).toEqual([...PROVIDER_KEYS]);
    const names = PROVIDER_KEYS.map((k) => PROVIDERS[k].name);
    expect(names).toEqual(['Free (Built-in)', 'OpenAI', 'OpenRouter (Free)', 'Groq (Free & Fast)', 'Google Gemini']);
    expect(names.map((n) => n.split(' ')[0])).toEqual(['Free', 'OpenAI', 'OpenRouter', 'Groq', 'Google']);
  });

  it("each default model is the first of the provider's models", () => {
    for (const key of PROVIDER_KEYS) expect(PROVIDERS[key].defaultModel, key).toBe(PROVIDERS[key].models[0].id);
  });

  it('only the built-in provider goes to the service, with no address and no key field', () => {
    expect(PROVIDERS.builtin).toMatchObject({ baseURL: '', serverOnly: true });
    expect(PROVIDERS.builtin.keyPlaceholder).toBeUndefined();
    for (const key of ['openai', 'openrouter', 'groq', 'gemini'] as const) {
      const p = PROVIDERS[key];
      expect(p.serverOnly, key).toBeUndefined();
      expect(p.baseURL.endsWith(PATHS[key]), p.baseURL).toBe(true);
      expect(p.keyPlaceholder, key).toMatch(/^[A-Za-z]+[-_A-Za-z]*\.\.\.$/);
    }
  });

  it('knows only its own keys', () => {
    expect(PROVIDER_KEYS.every(isProviderKey)).toBe(true);
    for (const bad of ['mistral', 'toString', 'constructor', '', null, 3]) expect(isProviderKey(bad)).toBe(false);
  });
});

describe('the hosts the program is built with', () => {
  it('are HTTPS origins with no path and no trailing slash; the domain is a bare host', () => {
    const hosts = JSON.parse(readFileSync(resolve(__dirname, '../../config/hosts.json'), 'utf8')) as Record<
      string,
      string
    >;
    for (const key of ['openai', 'openrouter', 'groq', 'gemini', 'service']) {
      const url = new URL(hosts[key]);
      expect(url.protocol, key).toBe('https:');
      expect(hosts[key], key).toBe(url.origin);
    }
    expect(hosts.domain).toMatch(/^[a-z0-9.-]+$/);
    expect(APP_CONFIG.API_URL.endsWith('/')).toBe(false);
  });
});

describe('languages', () => {
  it('has automatic detection and eleven languages, Indonesian first', () => {
    expect(LANGUAGE_TABLE).toHaveLength(12);
    expect(LANGUAGE_TABLE[0]).toEqual({ code: 'auto', name: 'Auto-detect' });
    const targets = LANGUAGE_TABLE.filter((l) => l.code !== 'auto');
    expect(targets.map((l) => l.code)).toEqual(['id', 'en', 'zh', 'ja', 'ko', 'es', 'fr', 'de', 'ru', 'ar', 'pt']);
    expect(targets[0].name).toBe('Indonesian');
  });

  it('looks names up by code and falls back to the code itself', () => {
    expect(LANGUAGE_NAMES.auto).toBe('Auto-detect');
    expect(LANGUAGE_NAMES.xx).toBeUndefined();
    expect(languageName('ja')).toBe('Japanese');
    expect(languageName('xx')).toBe('xx');
    expect(languageName('constructor')).toBe('constructor');
  });
});
