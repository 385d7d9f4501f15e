// Client of the maker's translation service, which serves the built-in
// provider without an API key.

import { useEffect, useRef, useState } from 'react';
import { APP_CONFIG, type ModelEntry } from './tables';
import type { TranslationResult } from './translation-types';

export interface ServerStatus {
  fallbackEnabled: boolean;
  models: ModelEntry[];
  defaultModel: string;
}

export interface ServerModels {
  serverModels: ModelEntry[];
  defaultModel: string;
  serverAvailable: boolean;
}

function failureText(error: unknown): unknown {
  if (error instanceof Error) return error.message;
  // A DOMException need not inherit from Error everywhere.
  if (typeof DOMException !== 'undefined' && error instanceof DOMException) return error.message;
  return error;
}

/**
 * One request to the service; nothing when it gave no usable reply. Never
 * fails. There is deliberately no time-out: only the caller's cancel ends a
 * request that gets no answer.
 */
export async function translateViaServer(
  text: string,
  sourceLang: string,
  targetLang: string,
  enhance: boolean,
  model: string,
  signal?: AbortSignal,
): Promise<TranslationResult | undefined> {
  try {
    const response = await fetch(`${APP_CONFIG.API_URL}/api/translate`, {
      method: 'POST',
      headers: { 'Content-Type': 'application/json' },
      body: JSON.stringify({ text, sourceLang, targetLang, enhance, model }),
      ...(signal ? { signal } : {}),
    });
    if (!response.ok) {
      console.log('[Server] Not available, falling back to embedded key');
      return undefined;
    }
    const reply = (await response.json()) as { translatedText: string; provider?: unknown };
    console.log('[Server] Translation successful via', reply.provider);
    const result: TranslationResult = { translatedText: reply.translatedText };
    if (sourceLang !== 'auto') result.detectedLang = sourceLang;
    return result;
  } catch (error) {
    console.log('[Server] Error, falling back:', failureText(error));
    return undefined;
  }
}

/** The status request: the service's models when its reply is usable, else nothing. */
export async function fetchServerModels(): Promise<ServerModels | undefined> {
  try {
    const response = await fetch(`${APP_CONFIG.API_URL}/api/translate/status`, {
      method: 'GET',
      headers: { 'Content-Type': 'application/json' },
    });
    if (!response.ok) return undefined;
    const status = (await response.json()) as ServerStatus;
    if (status.fallbackEnabled !== true) return undefined;
    const { models } = status;
    if (!Array.isArray(models)) throw new TypeError('The status reply has no model list');
    if (models.length === 0) return undefined;
    const defaultModel = typeof status.defaultModel === 'string' ? status.defaultModel : '';
    console.log('[ServerModels] Available:', models.length, 'Default:', defaultModel);
    return { serverModels: models, defaultModel, serverAvailable: true };
  } catch {
    console.log('[ServerModels] Server not available');
    return undefined;
  }
}

const UNAVAILABLE: ServerModels = { serverModels: [], defaultModel: '', serverAvailable: false };

/** The service's model list, asked for once per mount of the settings page. */
export function useServerModels(): ServerModels {
  const [models, setModels] = useState<ServerModels>(UNAVAILABLE);
  // Development mode runs effects twice on one mount; the ref survives that,
  // so the service is still asked only once.
  const asked = useRef(false);

  useEffect(() => {
    if (asked.current) return;
    asked.current = true;
    void fetchServerModels().then((result) => {
      if (result) setModels(result);
    });
  }, []);

  return models;
}
