// Points the tables' hosts at servers a test started on ephemeral ports, so
// test files running side by side never compete for one fixed port.
//
// In a test file:
//   vi.mock('../src/tables', async (importOriginal) =>
//     (await import('./support/hosts')).withHostOverrides(await importOriginal()));
// then set `hostOverrides.groq = server.origin` (or `service`, ...).

import type * as Tables from '../../src/tables';

type HostKey = 'groq' | 'openai' | 'openrouter' | 'gemini' | 'service';

export const hostOverrides: Partial<Record<HostKey, string>> = {};

export function withHostOverrides(actual: typeof Tables): typeof Tables {
  const configured = __TOLKIVA_HOSTS__;
  const providers = Object.fromEntries(
    Object.entries(actual.PROVIDERS).map(([key, entry]) => {
      if (entry.baseURL === '') return [key, entry];
      const host = configured[key as HostKey];
      const path = entry.baseURL.slice(host.length);
      const copy = { ...entry };
      Object.defineProperty(copy, 'baseURL', {
        enumerable: true,
        get: () => `${hostOverrides[key as HostKey] ?? host}${path}`,
      });
      return [key, copy];
    }),
  ) as typeof actual.PROVIDERS;
  const appConfig = { ...actual.APP_CONFIG };
  Object.defineProperty(appConfig, 'API_URL', {
    enumerable: true,
    get: () => hostOverrides.service ?? configured.service,
  });
  return { ...actual, PROVIDERS: providers, APP_CONFIG: appConfig };
}
