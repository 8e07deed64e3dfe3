// What the main thread does in the browser game's slow frames at 4x CPU: plays
// the table as frame_time.mjs does under the browser's tracing (with its
// sampling profiler), then lists each frame over the limit and each other
// main-thread task over it, with the functions that took its time. For a site
// built with function names (emcc --profiling-funcs) the wasm frames are named.
//   node bench/web/slow_frames.mjs PORT|- [HANDS] [LIMIT_MS] [TRACE_FILE]
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { launch } from "../../tests/console/browser.mjs";
import { openTable, playHands } from "./table_play.mjs";

const port = process.argv[2];
const hands = Number(process.argv[3] || 10);
const limitMs = Number(process.argv[4] || 2);
const traceFile = process.argv[5] || path.join(os.tmpdir(), `vantorel-trace-${process.pid}.json`);
// PORT "-" reads a trace written before.
if (port !== "-") {
  const browser = await launch();
  const page = await (await browser.createBrowserContext()).newPage();
  const cdp = await page.createCDPSession();
  await cdp.send("Emulation.setCPUThrottlingRate", { rate: 4 });
  await page.setViewport({ width: 1280, height: 720 });
  const lines = await openTable(page, port);
  await page.tracing.start({
    path: traceFile,
    categories: ["devtools.timeline", "disabled-by-default-devtools.timeline", "disabled-by-default-v8.cpu_profiler", "v8.execute", "v8", "blink.console"],
  });
  await cdp.send("Profiler.setSamplingInterval", { interval: 100 }).catch(() => {});
  await playHands(page, lines, hands);
  await page.tracing.stop();
  await browser.close();
}

// The trace: the renderer's main thread, its tasks, animation frames and the profiler's samples.
const events = JSON.parse(fs.readFileSync(traceFile, "utf8")).traceEvents ?? [];
if (!process.argv[5] && port !== "-") fs.rmSync(traceFile, { force: true });
const main = events.find((e) => e.name === "thread_name" && e.args?.name === "CrRendererMain" &&
  events.some((f) => f.pid === e.pid && f.name === "FireAnimationFrame"));
if (!main) throw new Error("no renderer main thread with animation frames in the trace");
const onMain = events.filter((e) => e.pid === main.pid && e.tid === main.tid);
const frames = onMain.filter((e) => e.name === "FireAnimationFrame" && e.ph === "X");
const tasks = onMain.filter((e) => e.name === "RunTask" && e.ph === "X");

// Samples: node tree and (time, node) pairs from the profile chunks of the main thread.
const nodes = new Map();
const samples = [];
const profile = events.find((e) => e.name === "Profile" && e.pid === main.pid && e.tid === main.tid);
if (!profile) throw new Error("no profile of the renderer main thread in the trace");
let clock = profile.args.data.startTime;
for (const e of events.filter((x) => x.name === "ProfileChunk" && x.pid === main.pid && x.id === profile.id)) {
  const d = e.args.data.cpuProfile ?? {};
  for (const n of d.nodes ?? []) nodes.set(n.id, n);
  const deltas = e.args.data.timeDeltas ?? [];
  (d.samples ?? []).forEach((id, i) => { clock += deltas[i] ?? 0; samples.push([clock, id]); });
}
samples.sort((a, b) => a[0] - b[0]);
const nameOf = (n) => n.callFrame.functionName || `(${n.callFrame.url ? path.basename(n.callFrame.url) : "program"})`;
function stack(id) {
  const out = [];
  for (let n = nodes.get(id); n; n = nodes.get(n.parent)) out.push(nameOf(n));
  return out;  // leaf first
}
function describe(t0, t1) {
  const self = new Map();
  const total = new Map();
  let count = 0;
  for (let i = lowerBound(t0); i < samples.length && samples[i][0] < t1; i++) {
    const s = stack(samples[i][1]);
    count++;
    self.set(s[0], (self.get(s[0]) ?? 0) + 1);
    for (const f of new Set(s)) total.set(f, (total.get(f) ?? 0) + 1);
  }
  const top = (m, k) => [...m].sort((a, b) => b[1] - a[1]).slice(0, k).map(([f, c]) => `${f} ${Math.round((100 * c) / count)}%`);
  return count ? `  self: ${top(self, 6).join(", ")}\n    inclusive: ${top(total, 14).join(", ")}` : "  (no samples)";
}
function lowerBound(t) {
  let lo = 0, hi = samples.length;
  while (lo < hi) { const mid = (lo + hi) >> 1; if (samples[mid][0] < t) lo = mid + 1; else hi = mid; }
  return lo;
}

const slow = frames.filter((f) => f.dur / 1000 > limitMs);
console.log(`${frames.length} animation frames, ${slow.length} over ${limitMs} ms; ${samples.length} samples`);
for (const f of slow) console.log(`frame at ${((f.ts - frames[0].ts) / 1e6).toFixed(2)} s: ${(f.dur / 1000).toFixed(2)} ms\n  ${describe(f.ts, f.ts + f.dur)}`);
const within = (t) => frames.some((f) => f.ts <= t.ts && t.ts < f.ts + f.dur) || frames.some((f) => t.ts <= f.ts && f.ts < t.ts + t.dur);
const other = tasks.filter((t) => t.dur / 1000 > limitMs && !within(t));
console.log(`${other.length} other main-thread tasks over ${limitMs} ms`);
for (const t of other) console.log(`task at ${((t.ts - frames[0].ts) / 1e6).toFixed(2)} s: ${(t.dur / 1000).toFixed(2)} ms\n  ${describe(t.ts, t.ts + t.dur)}`);
