// @vitest-environment node
// The per-attempt time-out of chat-completion requests. The client's
// 10-minute limit is shortened here so that the test runs in seconds; in a
// file of its own, because the shortening applies to every request under way.

import { afterAll, beforeAll, expect, it, vi } from 'vitest';
import { translateText } from '../src/providers';
import { hostOverrides } from './support/hosts';
import { bearerOf, completion, startServer, type TestServer } from './support/http-server';

vi.mock('../src/tables', async (importOriginal) =>
  (await import('./support/hosts')).withHostOverrides(await importOriginal()),
);

const CLIENT_TIMEOUT_MS = 600_000;
// Long enough that a loaded machine still answers the head in time.
const SHORT_TIMEOUT_MS = 1_000;

let server: TestServer;

beforeAll(async () => {
  server = await startServer((recorded, response) => {
    if (bearerOf(recorded) === 'slow-body') {
      response.writeHead(200, { 'Content-Type': 'application/json' });
      const body = JSON.stringify(completion('Hello'));
      response.write(body.slice(0, 10));
      // The rest comes well after the shortened time-out.
      setTimeout(() => response.end(body.slice(10)), SHORT_TIMEOUT_MS * 3);
    }
    // Any other key gets no answer at all.
  });
  hostOverrides.groq = server.origin;

  const realSetTimeout = globalThis.setTimeout;
  vi.spyOn(globalThis, 'setTimeout').mockImplementation(((handler: () => void, ms?: number, ...rest: unknown[]) =>
    realSetTimeout(handler, ms === CLIENT_TIMEOUT_MS ? SHORT_TIMEOUT_MS : ms, ...rest)) as typeof setTimeout);
});

afterAll(async () => {
  vi.restoreAllMocks();
  await server.close();
});

const base = { text: 'Halo', sourceLang: 'id', targetLang: 'en', provider: 'groq', model: '' };

it('no reply head within the time-out, three times, gives "API error: Request timed out."', async () => {
  await expect(translateText({ ...base, apiKey: 'silent' })).rejects.toThrow(new Error('API error: Request timed out.'));
  const sent = server.requestsWithKey('silent');
  expect(sent).toHaveLength(3);
  await Promise.all(sent.map((r) => r.aborted));
}, 30_000);

it('reading the body of a reply that has arrived has no time limit', async () => {
  await expect(translateText({ ...base, apiKey: 'slow-body' })).resolves.toEqual({
    translatedText: 'Hello',
    detectedLang: 'id',
  });
  expect(server.requestsWithKey('slow-body')).toHaveLength(1);
}, 30_000);
