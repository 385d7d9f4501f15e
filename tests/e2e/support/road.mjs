// What the road tests share: waiting with the page's and the program's last
// words in the failure, looking for a mark in the page's console, and the
// answers of a mock of the maker's service.
import { waitFor } from './program.mjs';

function tail(text, lines) {
  return text.split('\n').slice(-lines).join('\n');
}

/**
 * Helpers bound to the running program and its settings page, which
 * `current()` gives as `{ program, settings }` (tests start the program anew).
 */
export function roadHelpers(current) {
  /** waitFor, with what the page and the program said last when it times out. */
  async function waitOnRoad(what, fn, timeoutMs = 60000) {
    try {
      return await waitFor(what, fn, timeoutMs, 100);
    } catch (e) {
      const { program, settings } = current();
      e.message +=
        `\n--- page console ---\n${(settings?.consoleLines ?? []).slice(-40).join('\n')}` +
        `\n--- program output ---\n${tail(program?.output ?? '', 40)}`;
      throw e;
    }
  }
  /** Whether the page has logged `mark` since console line `from`. */
  const logged = (mark, from) => () => current().settings.consoleLines.slice(from).some((l) => l.includes(mark));
  return { waitOnRoad, logged };
}

/** Answers of the maker's service: its status, and `translate(body)` for each translation. */
export function serviceAnswers(translate) {
  return ({ method, path, body }) => {
    if (method === 'GET' && path === '/api/translate/status') {
      return {
        status: 200,
        json: {
          fallbackEnabled: true,
          models: [{ id: 'llama-3.3-70b-versatile', name: 'Llama 3.3 70B' }],
          defaultModel: 'llama-3.3-70b-versatile',
        },
      };
    }
    if (method === 'POST' && path === '/api/translate') return translate(body);
    return undefined;
  };
}
