// Starts the real program for an end-to-end test and talks to its pages
// over the web view's remote-debugging protocol.
import { spawn, execFileSync } from 'node:child_process';
import { mkdtempSync, rmSync, mkdirSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { createServer } from 'node:net';

export const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

export async function waitFor(what, fn, timeoutMs = 60000, stepMs = 100) {
  const deadline = Date.now() + timeoutMs;
  let last;
  while (Date.now() < deadline) {
    try {
      const v = await fn();
      if (v) return v;
    } catch (e) {
      last = e;
    }
    await sleep(stepMs);
  }
  throw new Error(`timed out waiting for ${what}${last ? `: ${last.message}` : ''}`);
}

async function freePort() {
  return new Promise((resolve, reject) => {
    const s = createServer();
    s.listen(0, '127.0.0.1', () => {
      const { port } = s.address();
      s.close(() => resolve(port));
    });
    s.on('error', reject);
  });
}

class Page {
  constructor(target) {
    this.target = target;
    this.nextId = 1;
    this.pending = new Map();
  }

  async connect() {
    this.ws = new WebSocket(this.target.webSocketDebuggerUrl);
    await new Promise((resolve, reject) => {
      this.ws.onopen = resolve;
      this.ws.onerror = () => reject(new Error('cannot connect to the page'));
    });
    this.ws.onmessage = (m) => {
      const msg = JSON.parse(m.data);
      if (msg.method === 'Runtime.consoleAPICalled') {
        const args = msg.params.args.map((a) => (a.value !== undefined ? String(a.value) : a.description ?? ''));
        this.consoleLines?.push(`${msg.params.type}: ${args.join(' ')}`);
        return;
      }
      const p = this.pending.get(msg.id);
      if (!p) return;
      this.pending.delete(msg.id);
      if (msg.error) p.reject(new Error(msg.error.message));
      else p.resolve(msg.result);
    };
    return this;
  }

  send(method, params = {}) {
    const id = this.nextId++;
    this.ws.send(JSON.stringify({ id, method, params }));
    return new Promise((resolve, reject) => this.pending.set(id, { resolve, reject }));
  }

  /** Evaluates an expression in the page; awaits promises; returns the value or throws the page's error. */
  async eval(expression) {
    const r = await this.send('Runtime.evaluate', { expression, awaitPromise: true, returnByValue: true });
    if (r.exceptionDetails) {
      const ex = r.exceptionDetails.exception;
      const err = new Error(ex?.value !== undefined ? String(ex.value) : ex?.description ?? r.exceptionDetails.text);
      err.pageValue = ex?.value;
      throw err;
    }
    return r.result.value;
  }

  /** Calls a shell command from the page: {ok, value} or {ok:false, error}. */
  invoke(cmd, args = {}) {
    return this.eval(
      `window.__SHELL_INTERNALS__.invoke(${JSON.stringify(cmd)}, ${JSON.stringify(args)})` +
        `.then(v => ({ ok: true, value: v }), e => ({ ok: false, error: e }))`,
    );
  }

  /** From now on, collects the page's console output in `consoleLines` ("log: text", "error: text"). */
  async recordConsole() {
    this.consoleLines ??= [];
    await this.send('Runtime.enable');
  }

  close() {
    this.ws?.close();
  }
}

export class Program {
  /**
   * `onPath` is put first on PATH: the recording fakes by default, or the
   * X11 stand-ins (TOLKIVA_X11_STAND_INS) for the real road. `home` starts
   * the program again on the home (settings and all) of one stopped with
   * `keepHome`.
   */
  static async start({ env = {}, cwd, onPath = process.env.TOLKIVA_FAKES_DIR, home } = {}) {
    const p = new Program();
    p.home = home ?? mkdtempSync(join(tmpdir(), 'tolkiva-e2e-'));
    p.fakeDir = join(p.home, 'fake-osascript');
    p.fakeOpenDir = join(p.home, 'fake-open');
    mkdirSync(p.fakeDir, { recursive: true });
    mkdirSync(p.fakeOpenDir, { recursive: true });
    p.port = await freePort();
    p.output = '';
    p.exit = null;
    const binary = process.env.TOLKIVA_BINARY;
    if (!binary) throw new Error('TOLKIVA_BINARY is not set');
    p.child = spawn(binary, [], {
      cwd: cwd ?? p.home,
      env: {
        ...process.env,
        HOME: p.home,
        XDG_DATA_HOME: join(p.home, 'data'),
        XDG_CONFIG_HOME: join(p.home, 'config'),
        XDG_CACHE_HOME: join(p.home, 'cache'),
        PATH: `${onPath}:${process.env.PATH}`,
        FAKE_OSASCRIPT_DIR: p.fakeDir,
        FAKE_OPEN_DIR: p.fakeOpenDir,
        QTWEBENGINE_REMOTE_DEBUGGING: `127.0.0.1:${p.port}`,
        QTWEBENGINE_DISABLE_SANDBOX: '1',
        ...env,
      },
      stdio: ['ignore', 'pipe', 'pipe'],
      // Its own process group, so that stop() also ends the osascript
      // processes the tracker has running; left over, they would go on
      // writing into the home directory while it is removed.
      detached: true,
    });
    p.child.stdout.on('data', (d) => (p.output += d));
    p.child.stderr.on('data', (d) => (p.output += d));
    p.exited = new Promise((resolve) =>
      p.child.on('exit', (code, signal) => {
        p.exit = { code, signal };
        resolve(p.exit);
      }),
    );
    return p;
  }

  async targets() {
    const r = await fetch(`http://127.0.0.1:${this.port}/json/list`);
    return (await r.json()).filter((t) => t.type === 'page');
  }

  /** The page whose address ends with `suffix` (e.g. "index.html", "#/popup"), once it has loaded. */
  async page(suffix, timeoutMs = 90000) {
    const target = await waitFor(
      `a page ending in ${suffix}`,
      async () => {
        if (this.exit) throw new Error(`program ended: ${JSON.stringify(this.exit)}\n${this.output}`);
        return (await this.targets()).find((t) => t.url.endsWith(suffix));
      },
      timeoutMs,
      250,
    );
    const page = await new Page(target).connect();
    await waitFor('the page and its channel', () => page.eval(`document.readyState === 'complete' && !!window.__SHELL_INTERNALS__`), timeoutMs);
    return page;
  }

  /** X11 windows of the program whose name is exactly `name`. */
  windowsNamed(name) {
    try {
      return execFileSync('xdotool', ['search', '--onlyvisible', '--name', `^${name}$`], { encoding: 'utf8' })
        .split('\n')
        .filter(Boolean);
    } catch {
      return [];
    }
  }

  /**
   * Asks the window named `name` to close as a window manager does, until it
   * is no longer shown. A message that arrives while Qt is still setting the
   * new window up can go unanswered, so it is sent again, as a user would
   * click again.
   */
  async closeWindow(name, timeoutMs = 30000) {
    await waitFor(`the window ${name} to close`, async () => {
      const ids = this.windowsNamed(name);
      if (ids.length === 0) return true;
      for (const id of ids) execFileSync(process.env.TOLKIVA_X11_CLOSE, [id]);
      await sleep(400);
      return this.windowsNamed(name).length === 0;
    }, timeoutMs, 0);
  }

  async stop({ keepHome = false } = {}) {
    if (!this.exit) {
      try {
        process.kill(-this.child.pid, 'SIGKILL');
      } catch {
        this.child.kill('SIGKILL');
      }
      await this.exited;
    }
    // The group's other members may outlive the program for a moment.
    try {
      process.kill(-this.child.pid, 'SIGKILL');
    } catch {
      // none left
    }
    if (!keepHome) rmSync(this.home, { recursive: true, force: true, maxRetries: 10, retryDelay: 100 });
  }
}
