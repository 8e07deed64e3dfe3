// Main-thread time per frame of the browser game with the CPU slowed 4x, and its
// memory. Each animation frame's callback (the game's frame: input, update,
// drawing) is timed in the page, on the menu at rest and at the table while
// hands are dealt and drawn with the keyboard; beside it the page's whole
// main-thread task time (DevTools' TaskDuration) over the same frames. Memory:
// the wasm heap (reserved, and what the game holds) and the page's JS heap.
//   node bench/web/frame_time.mjs PORT [HANDS]   (a vantorel-server with --web-root)
import { launch } from "../../tests/console/browser.mjs";

const port = process.argv[2];
const hands = Number(process.argv[3] || 10);
const browser = await launch();
const context = await browser.createBrowserContext();
const page = await context.newPage();
const cdp = await page.createCDPSession();
await cdp.send("Performance.enable");
await cdp.send("Emulation.setCPUThrottlingRate", { rate: 4 });
await page.setViewport({ width: 1280, height: 720 });
const lines = [];
page.on("console", (m) => lines.push(m.text()));
await page.evaluateOnNewDocument(() => {
  const raf = self.requestAnimationFrame.bind(self);
  self.vantorelFrames = [];
  self.requestAnimationFrame = (callback) => raf((t) => {
    const t0 = performance.now();
    try { callback(t); } finally { self.vantorelFrames.push(performance.now() - t0); }
  });
});
const pause = (ms) => new Promise((r) => setTimeout(r, ms));
async function line(pattern, from, ms = 30000) {
  for (const end = Date.now() + ms; Date.now() < end; await pause(50)) if (lines.slice(from).some((l) => pattern.test(l))) return;
  throw new Error(`no log line ${pattern}`);
}
async function taskSeconds() {
  const { metrics } = await cdp.send("Performance.getMetrics");
  return metrics.find((m) => m.name === "TaskDuration").value;
}
// Frames from now until `during` ends: the callbacks' times and the page's task time per frame.
async function measure(name, during) {
  await page.evaluate(() => { self.vantorelFrames = []; });
  const task0 = await taskSeconds();
  await during();
  const task1 = await taskSeconds();
  const frames = await page.evaluate(() => self.vantorelFrames);
  const sorted = [...frames].sort((a, b) => a - b);
  const at = (q) => sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))];
  const mean = frames.reduce((a, b) => a + b, 0) / frames.length;
  console.log(`${name.padEnd(26)} ${frames.length} frames: game's frame mean ${mean.toFixed(2)} ms, ` +
    `p95 ${at(0.95).toFixed(2)}, p99 ${at(0.99).toFixed(2)}, max ${sorted[sorted.length - 1].toFixed(2)}; ` +
    `all main-thread tasks ${(((task1 - task0) * 1000) / frames.length).toFixed(2)} ms a frame`);
}

const from = lines.length;
await page.goto(`http://127.0.0.1:${port}/play/`);
await line(/first frame shown/, from, 60000);
await pause(3000);  // the login, remote values and the deck settle
await measure("menu, at rest (5 s)", () => pause(5000));
await page.mouse.click(780, 430);  // the banner shown at start: CLOSE
await pause(500);
await page.mouse.click(640, 284);  // Practice
await pause(1500);
await measure(`table, ${hands} hands`, async () => {
  for (let i = 0; i < hands; i++) {
    const at = lines.length;
    await page.keyboard.press("Space");  // deal
    await line(/PLIM: Waiting for draw/, at);
    const drawAt = lines.length;
    await page.keyboard.press("Space");  // draw (a tip shown first takes a second press)
    for (const end = Date.now() + 30000; Date.now() < end; await pause(50)) {
      const l = lines.slice(drawAt);
      if (l.some((x) => /On Finish Draw Deal State: Deal/.test(x))) break;
      if (l.some((x) => /Showing tip/.test(x)) && !l.some((x) => /Tip is already shown/.test(x))) {
        await page.keyboard.press("Space");
        await line(/Tip is already shown/, drawAt);
      }
    }
    await pause(300);
  }
});
const memory = await page.evaluate(() => ({ reserved: Module.HEAPU8.length, held: Module._vantorel_heap_in_use() }));
const js = await cdp.send("Runtime.getHeapUsage");
const mb = (b) => (b / 1048576).toFixed(1) + " MiB";
console.log(`memory: wasm heap ${mb(memory.held)} held of ${mb(memory.reserved)} reserved; JS heap ${mb(js.usedSize)} used of ${mb(js.totalSize)}`);
await browser.close();
