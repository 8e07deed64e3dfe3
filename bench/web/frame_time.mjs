// Main-thread time per frame of the browser game with the CPU slowed 4x, and its
// memory. Each animation frame's callback (the game's frame: input, update,
// drawing) is timed in the page, on the menu at rest and at the table while
// hands are dealt and drawn with the keyboard (bench/web/table_play.mjs); beside
// it the page's whole main-thread task time (DevTools' TaskDuration) over the
// same frames. Memory: the wasm heap (reserved, and what the game holds) and the
// page's JS heap. bench/web/slow_frames.mjs shows what the slow frames do.
//   node bench/web/frame_time.mjs PORT [HANDS]   (a vantorel-server with --web-root)
import { launch } from "../../tests/console/browser.mjs";
import { enterTable, openMenu, pause, playHands } from "./table_play.mjs";

const port = process.argv[2];
const hands = Number(process.argv[3] || 10);
const limitMs = 2;
const browser = await launch();
const context = await browser.createBrowserContext();
const page = await context.newPage();
const cdp = await page.createCDPSession();
await cdp.send("Performance.enable");
await cdp.send("Emulation.setCPUThrottlingRate", { rate: 4 });
await page.setViewport({ width: 1280, height: 720 });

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
  const over = frames.filter((f) => f > limitMs).length;
  console.log(`${name.padEnd(26)} ${frames.length} frames: game's frame mean ${mean.toFixed(2)} ms, ` +
    `p95 ${at(0.95).toFixed(2)}, p99 ${at(0.99).toFixed(2)}, max ${sorted[sorted.length - 1].toFixed(2)}, ` +
    `${over} over ${limitMs} ms; all main-thread tasks ${(((task1 - task0) * 1000) / frames.length).toFixed(2)} ms a frame`);
}

const lines = await openMenu(page, port);
await measure("menu, at rest (5 s)", () => pause(5000));
await enterTable(page);
await measure(`table, ${hands} hands`, () => playHands(page, lines, hands));
const memory = await page.evaluate(() => ({ reserved: Module.HEAPU8.length, held: Module._vantorel_heap_in_use() }));
const js = await cdp.send("Runtime.getHeapUsage");
const mb = (b) => (b / 1048576).toFixed(1) + " MiB";
console.log(`memory: wasm heap ${mb(memory.held)} held of ${mb(memory.reserved)} reserved; JS heap ${mb(js.usedSize)} used of ${mb(js.totalSize)}`);
await browser.close();
