/// <reference types="vite/client" />

// Build-time settings (vite.config.ts).
declare const __TOLKIVA_HOSTS__: {
  groq: string;
  openai: string;
  openrouter: string;
  gemini: string;
  service: string;
  domain: string;
};
declare const __KEY_DERIVATION_PASSWORD__: string;
