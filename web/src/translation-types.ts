// The argument and the result of one translation or enhancement request,
// shared by the chat-completion client, the service client and the job. They
// live apart from both clients so that neither has to import the other for
// its types.

export interface TranslationRequest {
  text: string;
  /** Translations only: a language code or "auto". */
  sourceLang?: string;
  targetLang: string;
  /** Plain text; empty when none is stored. */
  apiKey: string;
  provider: string;
  /** Empty means the provider's default model. */
  model: string;
  signal?: AbortSignal;
}

export interface TranslationResult {
  translatedText: string;
  /** The caller's source language when it was not "auto"; nothing is detected. */
  detectedLang?: string;
}
