// The rest of the desktop for the end-to-end road: a notification daemon,
// a target application to copy from and paste into, and a mock of the
// maker's translation service.
import { spawn, execFileSync } from 'node:child_process';
import { createServer } from 'node:http';
import { waitFor } from './program.mjs';

function commandSucceeds(program, args) {
  try {
    execFileSync(program, args, { stdio: 'ignore' });
    return true;
  } catch {
    return false;
  }
}

/** dunst on the session bus; notifications are read back with dunstctl. */
export class NotificationDaemon {
  static async start() {
    const d = new NotificationDaemon();
    d.output = '';
    d.child = spawn('dunst', [], { stdio: ['ignore', 'pipe', 'pipe'] });
    d.child.stdout.on('data', (b) => (d.output += b));
    d.child.stderr.on('data', (b) => (d.output += b));
    d.exited = new Promise((resolve) => d.child.on('exit', resolve));
    await waitFor('the notification daemon', () => {
      if (d.child.exitCode !== null) throw new Error(`dunst ended: ${d.output}`);
      return commandSucceeds('dunstctl', ['count']);
    }, 30000, 200);
    return d;
  }

  /**
   * Every notification the daemon has received: `{ summary, body, appname }`,
   * oldest first. Shown ones are closed first, since only closed ones are
   * in the daemon's history.
   */
  received() {
    execFileSync('dunstctl', ['close-all']);
    const history = JSON.parse(execFileSync('dunstctl', ['history'], { encoding: 'utf8' }));
    const field = (n, k) => n[k]?.data ?? '';
    return (history.data[0] ?? [])
      .map((n) => ({ id: field(n, 'id'), summary: field(n, 'summary'), body: field(n, 'body'), appname: field(n, 'appname') }))
      .sort((a, b) => a.id - b.id);
  }

  async stop() {
    if (this.child.exitCode === null) {
      this.child.kill('SIGTERM');
      await this.exited;
    }
  }
}

/**
 * The target application (text_target.cpp): a line edit holding `text`, all
 * selected. `texts` collects every text the edit has held since.
 */
export class TextTarget {
  static async start(text) {
    const binary = process.env.TOLKIVA_TEXT_TARGET;
    if (!binary) throw new Error('TOLKIVA_TEXT_TARGET is not set');
    const t = new TextTarget();
    t.texts = [];
    t.output = '';
    t.child = spawn(binary, [text], { stdio: ['ignore', 'pipe', 'pipe'] });
    t.exited = new Promise((resolve) => t.child.on('exit', resolve));
    let pending = '';
    t.child.stdout.on('data', (chunk) => {
      pending += chunk;
      let nl;
      while ((nl = pending.indexOf('\n')) >= 0) {
        const line = pending.slice(0, nl);
        pending = pending.slice(nl + 1);
        if (line.startsWith('window ')) t.window = line.slice('window '.length);
        else if (line.startsWith('text ')) t.texts.push(JSON.parse(line.slice('text '.length)));
      }
    });
    t.child.stderr.on('data', (b) => (t.output += b));
    await waitFor('the target window', () => {
      if (t.child.exitCode !== null) throw new Error(`the target ended: ${t.output}`);
      return t.window;
    }, 30000);
    return t;
  }

  /**
   * Gives the target the input focus. WORKAROUND: the virtual display has no
   * window manager, so nothing focuses a new window; a user would click it.
   */
  async focus() {
    await waitFor('the target to take the focus', () => {
      execFileSync('xdotool', ['windowfocus', '--sync', this.window], { stdio: 'ignore', timeout: 5000 });
      return execFileSync('xdotool', ['getwindowfocus'], { encoding: 'utf8' }).trim() === this.window;
    }, 15000, 200);
  }

  get text() {
    return this.texts.at(-1);
  }

  async stop() {
    if (this.child.exitCode === null) {
      this.child.kill('SIGTERM');
      await this.exited;
    }
  }
}

/**
 * An HTTP server on 127.0.0.1:`port` standing in for a translation service.
 * `answer({ method, path, headers, body })` gives `{ status, json }` for each
 * request; `requests` holds them all, bodies parsed. It answers the page's
 * cross-origin checks itself, as the real services do.
 */
export class MockServer {
  static async start(port) {
    const m = new MockServer();
    m.requests = [];
    m.answer = () => ({ status: 500, json: { error: 'no answer set' } });
    m.server = createServer((req, res) => {
      const cors = {
        'Access-Control-Allow-Origin': '*',
        'Access-Control-Allow-Methods': 'GET, POST, OPTIONS',
        'Access-Control-Allow-Headers': req.headers['access-control-request-headers'] ?? 'Content-Type',
        'Access-Control-Allow-Private-Network': 'true',
      };
      if (req.method === 'OPTIONS') {
        res.writeHead(204, cors);
        res.end();
        return;
      }
      let raw = '';
      req.on('data', (c) => (raw += c));
      req.on('end', () => {
        let body = raw;
        try {
          body = raw === '' ? null : JSON.parse(raw);
        } catch {
          // kept as text
        }
        const request = { method: req.method, path: new URL(req.url, 'http://127.0.0.1').pathname, headers: req.headers, body };
        m.requests.push(request);
        const { status, json } = m.answer(request) ?? { status: 404, json: { error: 'not found' } };
        res.writeHead(status, { ...cors, 'Content-Type': 'application/json' });
        res.end(JSON.stringify(json));
      });
    });
    await new Promise((resolve, reject) => {
      m.server.once('error', reject);
      m.server.listen(port, '127.0.0.1', resolve);
    });
    return m;
  }

  stop() {
    this.server.closeAllConnections?.();
    return new Promise((resolve) => this.server.close(resolve));
  }
}

/**
 * A window manager (openbox) on the virtual display, for the cases that
 * depend on one: activation, stacking order, maximisation, hidden windows.
 */
export class WindowManager {
  static async start() {
    const wm = new WindowManager();
    wm.output = '';
    wm.child = spawn('openbox', ['--sm-disable'], { stdio: ['ignore', 'pipe', 'pipe'] });
    wm.child.stdout.on('data', (b) => (wm.output += b));
    wm.child.stderr.on('data', (b) => (wm.output += b));
    wm.exited = new Promise((resolve) => wm.child.on('exit', resolve));
    await waitFor('the window manager', () => {
      if (wm.child.exitCode !== null) throw new Error(`openbox ended: ${wm.output}`);
      const out = execFileSync('xprop', ['-root', '_NET_SUPPORTING_WM_CHECK'], { encoding: 'utf8' });
      return /window id # 0x/.test(out);
    }, 30000, 100);
    return wm;
  }

  async stop() {
    if (this.child.exitCode === null) {
      this.child.kill('SIGTERM');
      await this.exited;
    }
  }
}
