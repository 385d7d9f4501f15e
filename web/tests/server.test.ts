// @vitest-environment node
// The client of the maker's translation service against a local server.

import type { ServerResponse } from 'node:http';
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it, vi, type MockInstance } from 'vitest';
import { fetchServerModels, translateViaServer } from '../src/server';
import { hostOverrides } from './support/hosts';
import { refusedOrigin, sendJson, startServer, type RecordedRequest, type TestServer } from './support/http-server';

vi.mock('../src/tables', async (importOriginal) =>
  (await import('./support/hosts')).withHostOverrides(await importOriginal()),
);

type Reply = (response: ServerResponse) => void;

let server: TestServer;
let answer: Reply;
let log: MockInstance<typeof console.log>;

const json =
  (status: number, body: unknown): Reply =>
  (response) =>
    sendJson(response, status, body);
const raw =
  (status: number, body: string, type = 'application/json'): Reply =>
  (response) => {
    response.writeHead(status, { 'Content-Type': type });
    response.end(body);
  };

beforeAll(async () => {
  server = await startServer((_request, response) => answer(response));
});

afterAll(async () => {
  await server.close();
});

beforeEach(() => {
  hostOverrides.service = server.origin;
  server.requests.length = 0;
  log = vi.spyOn(console, 'log').mockImplementation(() => undefined);
});

afterEach(() => {
  vi.restoreAllMocks();
});

describe('translateViaServer', () => {
  it('sends one compact POST without any key and hands the text on untouched', async () => {
    answer = json(200, { translatedText: '  Hello\n world \n', provider: 'backend-a' });
    const result = await translateViaServer('  Halo\n dunia ', 'id', 'en', false, 'llama-3.1-8b-instant');

    expect(result).toEqual({ translatedText: '  Hello\n world \n', detectedLang: 'id' });
    const [sent] = server.requests;
    expect(sent.method).toBe('POST');
    expect(sent.url).toBe('/api/translate');
    expect(sent.body).toBe(
      '{"text":"  Halo\\n dunia ","sourceLang":"id","targetLang":"en","enhance":false,"model":"llama-3.1-8b-instant"}',
    );
    expect(sent.headers['content-type']).toBe('application/json');
    expect(sent.headers).not.toHaveProperty('authorization');
    expect(log.mock.calls).toEqual([['[Server] Translation successful via', 'backend-a']]);
  });

  it('reports no detected language for "auto"', async () => {
    answer = json(200, { translatedText: 'Hi', provider: 'b' });
    const result = await translateViaServer('Hai', 'auto', 'en', true, 'm');
    expect(result).toEqual({ translatedText: 'Hi' });
    expect(result).not.toHaveProperty('detectedLang');
  });

  it.each([
    ['404', json(404, { translatedText: 'x' })],
    ['500', json(500, { error: 'down' })],
    ['503 without body', raw(503, '')],
  ])('status %s gives nothing after one request', async (_name, reply) => {
    answer = reply;
    await expect(translateViaServer('Halo', 'id', 'en', false, 'm')).resolves.toBeUndefined();
    expect(server.requests).toHaveLength(1);
    expect(log.mock.calls).toEqual([['[Server] Not available, falling back to embedded key']]);
  });

  it('a 200 reply that is not JSON gives nothing', async () => {
    answer = raw(200, '<html>maintenance</html>', 'text/html');
    await expect(translateViaServer('Halo', 'id', 'en', false, 'm')).resolves.toBeUndefined();
    expect(log.mock.calls).toEqual([['[Server] Error, falling back:', expect.stringMatching(/JSON/)]]);
  });

  it('a refused connection gives nothing after one attempt', async () => {
    hostOverrides.service = await refusedOrigin();
    await expect(translateViaServer('Halo', 'id', 'en', false, 'm')).resolves.toBeUndefined();
    expect(log).toHaveBeenCalledTimes(1);
    expect(log.mock.calls[0]).toEqual(['[Server] Error, falling back:', expect.any(String)]);
  });

  it('waits without limit until the cancel handle fires, then gives nothing', async () => {
    answer = () => undefined; // accepts and never answers
    const controller = new AbortController();
    const pending = translateViaServer('Halo', 'id', 'en', false, 'm', controller.signal);
    const sent: RecordedRequest = await server.waitForRequests(1);
    controller.abort();

    await expect(pending).resolves.toBeUndefined();
    await sent.aborted;
    expect(log.mock.calls).toEqual([['[Server] Error, falling back:', expect.any(String)]]);
  });
});

describe('fetchServerModels', () => {
  const models = [
    { id: 'm1', name: 'Model One' },
    { id: 'm2', name: 'Model Two' },
  ];

  it('a usable reply gives the models, the default and availability', async () => {
    answer = json(200, { fallbackEnabled: true, models, defaultModel: 'm2' });
    await expect(fetchServerModels()).resolves.toEqual({
      serverModels: models,
      defaultModel: 'm2',
      serverAvailable: true,
    });
    const [sent] = server.requests;
    expect([sent.method, sent.url, sent.body]).toEqual(['GET', '/api/translate/status', '']);
    expect(sent.headers['content-type']).toBe('application/json');
    expect(log.mock.calls).toEqual([['[ServerModels] Available:', 2, 'Default:', 'm2']]);
  });

  it.each([
    ['fallback switched off', json(200, { fallbackEnabled: false, models, defaultModel: 'm1' })],
    ['no models', json(200, { fallbackEnabled: true, models: [], defaultModel: 'm1' })],
    ['a status outside 200', json(503, { fallbackEnabled: true, models, defaultModel: 'm1' })],
    ['no models while switched off', json(200, { fallbackEnabled: false })],
  ])('%s: nothing, silently', async (_name, reply) => {
    answer = reply;
    await expect(fetchServerModels()).resolves.toBeUndefined();
    expect(log).not.toHaveBeenCalled();
  });

  it.each([
    ['a body that is not JSON', raw(200, 'oops', 'text/plain')],
    ['models missing while switched on', json(200, { fallbackEnabled: true, defaultModel: 'm1' })],
    ['a JSON null', raw(200, 'null')],
  ])('%s: nothing, logged', async (_name, reply) => {
    answer = reply;
    await expect(fetchServerModels()).resolves.toBeUndefined();
    expect(log.mock.calls).toEqual([['[ServerModels] Server not available']]);
  });

  it('no connection: nothing, logged', async () => {
    hostOverrides.service = await refusedOrigin();
    await expect(fetchServerModels()).resolves.toBeUndefined();
    expect(log.mock.calls).toEqual([['[ServerModels] Server not available']]);
  });
});
