// Where the settings page's time goes between its navigation and its first
// contentful paint, beside the floor's page: a trace of the renderer's main
// thread over the remote-debugging protocol during the program's start,
// summed by kind of work (self time of the trace's events).
// Usage (bench/run.sh sets the variables):
//   TOLKIVA_BINARY=... TOLKIVA_FLOOR=... TOLKIVA_FAKES_DIR=... \
//   tests/e2e/run-under-xvfb.sh node --experimental-websocket bench/program/paint_trace.mjs [RUNS]
import { writeFileSync } from 'node:fs';
import { basename, join } from 'node:path';
import { waitFor, sleep } from '../../tests/e2e/support/program.mjs';
import { median, ms } from '../common.mjs';
import { pageFast, paintedAt, startBinary } from './support.mjs';

const runs = Number(process.argv[2] ?? 3);
// With TOLKIVA_BENCH_TRACE_DIR set, each trace is kept there (with the
// script profiler's samples), for the Performance panel of DevTools.
const keepDir = process.env.TOLKIVA_BENCH_TRACE_DIR;

// Trace event names by the kind of work they are. A moment of the thread
// counts for the innermost event of a kind around it: a lazy compile inside
// a function call is compile, a layout forced by a script is layout.
const KINDS = [
  ['script compile', /^(v8\.compile|v8\.compileModule|V8\.Compile|V8\.ParseProgram|V8\.ParseFunction|v8\.parseOnBackground)/],
  ['script run', /^(EvaluateScript|v8\.evaluateModule|FunctionCall|v8\.callFunction|v8\.run|TimerFire|FireAnimationFrame|EventDispatch|RunMicrotasks|V8\.RunMicrotasks)$/],
  ['garbage collection', /^(MinorGC|MajorGC|V8\.GC|BlinkGC\.)/],
  ['style', /^(UpdateLayoutTree|Document::updateStyle|ParseAuthorStyleSheet)$/],
  ['layout', /^(Layout|LocalFrameView::layout|LocalFrameView::performLayout|UpdateLayerTree)$/],
  ['paint', /^(Paint|PrePaint|Layerize|CompositeLayers|LocalFrameView::RunPaintLifecyclePhase)$/],
  ['HTML parse', /^ParseHTML$/],
];
const kindOf = (name) => KINDS.find(([, re]) => re.test(name))?.[0];

class Connection {
  constructor(url) {
    this.url = url;
    this.next = 1;
    this.pending = new Map();
    this.events = [];
    this.onEvent = () => {};
  }

  async open() {
    this.ws = new WebSocket(this.url);
    await new Promise((resolve, reject) => {
      this.ws.onopen = resolve;
      this.ws.onerror = () => reject(new Error(`cannot connect to ${this.url}`));
    });
    this.ws.onmessage = (m) => {
      const msg = JSON.parse(m.data);
      if (msg.id === undefined) return this.onEvent(msg);
      const p = this.pending.get(msg.id);
      this.pending.delete(msg.id);
      if (msg.error) p?.reject(new Error(msg.error.message));
      else p?.resolve(msg.result);
    };
    return this;
  }

  send(method, params = {}) {
    const id = this.next++;
    this.ws.send(JSON.stringify({ id, method, params }));
    return new Promise((resolve, reject) => this.pending.set(id, { resolve, reject }));
  }

  close() {
    this.ws.close();
  }
}

// Self time of each kind on the thread that ran the page, from its
// navigation to its first contentful paint.
// `fcpMs` is the paint's time after navigation start as the page's own
// timeline has it; tracing may start a little after the navigation, so the
// trace's first event bounds what it can tell.
function split(trace, fcpMs) {
  const fcp = trace.find((e) => e.name === 'firstContentfulPaint');
  if (!fcp) throw new Error('the trace has no first contentful paint');
  const navTs = fcp.ts - fcpMs * 1000;
  const first = Math.min(...trace.filter((e) => e.ts > 0 && e.pid === fcp.pid).map((e) => e.ts));
  const nav = { ts: Math.max(navTs, first) };
  const thread = (e) => e.pid === fcp.pid && e.tid === fcp.tid;
  const complete = trace
    .filter((e) => thread(e) && e.ph === 'X' && e.dur > 0 && e.ts + e.dur > nav.ts && e.ts < fcp.ts)
    .sort((x, y) => x.ts - y.ts || y.dur - x.dur);
  const out = { total: (fcp.ts - navTs) / 1000, 'before tracing began': (nav.ts - navTs) / 1000 };
  for (const [kind] of KINDS) out[kind] = 0;
  out['other tasks'] = 0;
  // Self time of each event (clipped to the window), given to the kind of
  // the innermost classified event around it, itself included.
  const clip = (e) => Math.max(0, Math.min(e.ts + e.dur, fcp.ts) - Math.max(e.ts, nav.ts));
  const stack = [];
  let busy = 0;
  const close = (f) => {
    out[f.kind ?? 'other tasks'] += f.self / 1000;
  };
  for (const e of complete) {
    while (stack.length && stack.at(-1).end <= e.ts) close(stack.pop());
    const parent = stack.at(-1);
    const f = { end: e.ts + e.dur, self: clip(e), kind: kindOf(e.name) ?? parent?.kind };
    if (parent) parent.self -= clip(e);
    else busy += clip(e);
    stack.push(f);
  }
  while (stack.length) close(stack.pop());
  out.idle = out.total - out['before tracing began'] - busy / 1000;
  // Of the layout: finding the fonts the page names (outermost lookups only).
  let fonts = 0;
  let fontsEnd = 0;
  for (const e of complete) {
    if (e.name !== 'FontCache::GetFontPlatformData' || e.ts < fontsEnd) continue;
    fonts += clip(e);
    fontsEnd = e.ts + e.dur;
  }
  out['  of it: font lookups'] = fonts / 1000;
  return out;
}

async function traceStart(binary) {
  const program = await startBinary(binary);
  let page;
  try {
    const version = await waitFor('the remote-debugging server', async () =>
      (await fetch(`http://127.0.0.1:${program.port}/json/version`)).json(), 60000, 2);
    const browser = await new Connection(version.webSocketDebuggerUrl).open();
    const events = [];
    let done;
    const complete = new Promise((r) => (done = r));
    browser.onEvent = (msg) => {
      if (msg.method === 'Tracing.dataCollected') events.push(...msg.params.value);
      if (msg.method === 'Tracing.tracingComplete') done();
    };
    await browser.send('Tracing.start', {
      categories: ['devtools.timeline', 'v8', 'v8.execute', 'blink', 'loading', 'blink.user_timing',
        'disabled-by-default-devtools.timeline', 'disabled-by-default-v8.compile', 'fonts',
        ...(keepDir ? ['disabled-by-default-v8.cpu_profiler'] : [])].join(','),
      transferMode: 'ReportEvents',
    });
    page = await pageFast(program, '/index.html');
    await paintedAt(page);
    const fcpMs = await page.eval(`performance.getEntriesByName('first-contentful-paint')[0].startTime`);
    await sleep(300);
    await browser.send('Tracing.end');
    await complete;
    browser.close();
    if (keepDir) {
      const file = join(keepDir, `${basename(binary)}-${Date.now()}.json`);
      writeFileSync(file, JSON.stringify({ traceEvents: events, firstContentfulPaintMs: fcpMs }));
      console.error(`trace written to ${file}`);
    }
    return split(events, fcpMs);
  } finally {
    page?.close();
    await program.stop();
  }
}

const results = { program: [], floor: [] };
for (let i = 0; i < runs; i++) {
  results.program.push(await traceStart(process.env.TOLKIVA_BINARY));
  results.floor.push(await traceStart(process.env.TOLKIVA_FLOOR));
  console.error(`trace ${i + 1}/${runs} done`);
}
const names = KINDS.map(([k]) => k);
const kinds = ['total', 'before tracing began', ...names.slice(0, names.indexOf('layout') + 1), '  of it: font lookups',
  ...names.slice(names.indexOf('layout') + 1), 'other tasks', 'idle'];
console.log(`${'navigation → first paint, renderer main thread'.padEnd(52)} ${'program'.padStart(10)} ${'floor'.padStart(10)}`);
for (const k of kinds) {
  const p = median(results.program.map((r) => r[k]));
  const f = median(results.floor.map((r) => r[k]));
  console.log(`  ${k.padEnd(50)} ${ms(p).padStart(10)} ${ms(f).padStart(10)}`);
}
