// The settings page's hook for the service's model list, in a page-like
// environment.

import { StrictMode } from 'react';
import { renderHook, waitFor } from '@testing-library/react';
import { afterAll, afterEach, beforeAll, beforeEach, expect, it, vi } from 'vitest';
import { useServerModels } from '../src/server';
import { createProviderClient } from '../src/providers';
import { hostOverrides } from './support/hosts';
import { sendJson, startServer, type TestServer } from './support/http-server';

vi.mock('../src/tables', async (importOriginal) =>
  (await import('./support/hosts')).withHostOverrides(await importOriginal()),
);

const models = [
  { id: 'm1', name: 'Model One' },
  { id: 'm2', name: 'Model Two' },
];
let server: TestServer;
let status: unknown;

beforeAll(async () => {
  server = await startServer((_request, response) => sendJson(response, 200, status));
  hostOverrides.service = server.origin;
});

afterAll(async () => {
  await server.close();
});

beforeEach(() => {
  vi.spyOn(console, 'log').mockImplementation(() => undefined);
  server.requests.length = 0;
});

afterEach(() => {
  vi.restoreAllMocks();
});

const EMPTY = { serverModels: [], defaultModel: '', serverAvailable: false };

it('starts empty and takes a usable reply', async () => {
  status = { fallbackEnabled: true, models, defaultModel: 'm2' };
  const { result } = renderHook(() => useServerModels());
  expect(result.current).toEqual(EMPTY);
  await waitFor(() => expect(result.current.serverAvailable).toBe(true), { timeout: 10_000 });
  expect(result.current).toEqual({ serverModels: models, defaultModel: 'm2', serverAvailable: true });
});

it('asks once per mount, also in development mode and across re-renders', async () => {
  status = { fallbackEnabled: false, models: [], defaultModel: '' };
  const fetchSpy = vi.spyOn(globalThis, 'fetch');

  const first = renderHook(() => useServerModels(), { wrapper: StrictMode });
  first.rerender();
  first.rerender();
  expect(fetchSpy).toHaveBeenCalledTimes(1);
  await server.waitForRequests(1);
  expect(first.result.current).toEqual(EMPTY);
  first.unmount();

  // A page mounted anew asks again, even after an unusable reply.
  renderHook(() => useServerModels());
  expect(fetchSpy).toHaveBeenCalledTimes(2);
  await server.waitForRequests(2);
});

it('the chat-completion client may run inside the page', () => {
  expect(() => createProviderClient('key', 'groq')).not.toThrow();
});
