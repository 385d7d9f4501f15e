import { readFileSync } from 'node:fs';
import { dirname, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { defineConfig } from 'vitest/config';
import react from '@vitejs/plugin-react';

// The origins of the providers and of the service come from the same file
// that the native content policy is built from.
const here = dirname(fileURLToPath(import.meta.url));

// Unit tests talk to servers on loopback, so they default to the test file.
const hostsFile =
  process.env.TOLKIVA_HOSTS_FILE ??
  resolve(here, process.env.VITEST ? '../config/hosts.test.json' : '../config/hosts.json');
const hosts = JSON.parse(readFileSync(hostsFile, 'utf8')) as Record<string, string>;

// The password the stored API keys are derived from; a build may set its own.
const keyPassword = process.env.TOLKIVA_KEY_PASSWORD ?? 'tolkiva-settings-key-2024';

export default defineConfig({
  plugins: [react()],
  base: '/',
  define: {
    __TOLKIVA_HOSTS__: JSON.stringify(hosts),
    __KEY_DERIVATION_PASSWORD__: JSON.stringify(keyPassword),
  },
  build: {
    // The program's web view is Chromium 102.
    target: 'chrome102',
    outDir: process.env.TOLKIVA_WEB_OUT ?? 'dist',
    emptyOutDir: true,
    assetsInlineLimit: 0,
    modulePreload: { polyfill: false },
  },
  test: {
    environment: 'jsdom',
    include: ['src/**/*.test.{ts,tsx}', 'tests/**/*.test.{ts,tsx}'],
    setupFiles: ['./src/test-setup.ts'],
  },
});
