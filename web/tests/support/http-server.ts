// A scripted HTTP server on loopback that records every request it gets.

import { createServer, type IncomingHttpHeaders, type ServerResponse } from 'node:http';
import type { AddressInfo } from 'node:net';
import { performance } from 'node:perf_hooks';

export interface RecordedRequest {
  method: string;
  url: string;
  headers: IncomingHttpHeaders;
  body: string;
  /** performance.now() when the whole request had arrived. */
  at: number;
  /** Resolves when the client dropped the connection before the reply ended. */
  aborted: Promise<void>;
}

export type Handler = (request: RecordedRequest, response: ServerResponse) => void | Promise<void>;

export interface TestServer {
  origin: string;
  requests: RecordedRequest[];
  /** Requests whose bearer token is `key`; lets concurrent tests share one server. */
  requestsWithKey(key: string): RecordedRequest[];
  /** Resolves with the request that arrives as number `count` (1-based). */
  waitForRequests(count: number, filter?: (r: RecordedRequest) => boolean): Promise<RecordedRequest>;
  close(): Promise<void>;
}

export async function startServer(handler: Handler): Promise<TestServer> {
  const requests: RecordedRequest[] = [];
  let waiters: { count: number; filter: (r: RecordedRequest) => boolean; resolve: (r: RecordedRequest) => void }[] =
    [];

  const server = createServer((req, res) => {
    const chunks: Buffer[] = [];
    let abortedResolve!: () => void;
    const aborted = new Promise<void>((resolve) => (abortedResolve = resolve));
    res.on('close', () => {
      if (!res.writableFinished) abortedResolve();
    });
    req.on('data', (chunk: Buffer) => chunks.push(chunk));
    req.on('end', () => {
      const recorded: RecordedRequest = {
        method: req.method ?? '',
        url: req.url ?? '',
        headers: req.headers,
        body: Buffer.concat(chunks).toString('utf8'),
        at: performance.now(),
        aborted,
      };
      requests.push(recorded);
      waiters = waiters.filter((w) => {
        const matching = requests.filter(w.filter);
        if (matching.length < w.count) return true;
        w.resolve(matching[w.count - 1]);
        return false;
      });
      void Promise.resolve(handler(recorded, res)).catch((error: unknown) => {
        if (!res.headersSent) res.writeHead(599);
        res.end(String(error));
      });
    });
  });

  await new Promise<void>((resolve) => server.listen(0, '127.0.0.1', resolve));
  const { port } = server.address() as AddressInfo;

  return {
    origin: `http://127.0.0.1:${port}`,
    requests,
    requestsWithKey: (key) => requests.filter((r) => bearerOf(r) === key),
    waitForRequests: (count, filter = () => true) => {
      const matching = requests.filter(filter);
      if (matching.length >= count) return Promise.resolve(matching[count - 1]);
      return new Promise((resolve) => waiters.push({ count, filter, resolve }));
    },
    close: () =>
      new Promise<void>((resolve) => {
        server.closeAllConnections();
        server.close(() => resolve());
      }),
  };
}

export function bearerOf(request: RecordedRequest): string | undefined {
  const value = request.headers.authorization;
  return value?.startsWith('Bearer ') ? value.slice('Bearer '.length) : undefined;
}

export function sendJson(
  response: ServerResponse,
  status: number,
  body: unknown,
  headers: Record<string, string> = {},
): void {
  response.writeHead(status, { 'Content-Type': 'application/json', ...headers });
  response.end(JSON.stringify(body));
}

/** An origin on loopback where nothing listens, so connections are refused. */
export async function refusedOrigin(): Promise<string> {
  const server = await startServer(() => undefined);
  const { origin } = server;
  await server.close();
  return origin;
}

/** A chat-completion reply carrying `content` as its first choice. */
export function completion(content: unknown, finishReason = 'stop') {
  return {
    id: 'chatcmpl-test',
    object: 'chat.completion',
    created: 1,
    model: 'test-model',
    choices: [{ index: 0, message: { role: 'assistant', content }, finish_reason: finishReason }],
  };
}
