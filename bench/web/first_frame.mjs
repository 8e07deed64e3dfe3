// First frame of the browser game after navigation, read in the page itself
// (performance.now() when the game logs it): a new visit on loopback, with the
// CPU slowed 4x, with 4x plus DevTools' "Fast 4G" network, and a repeat visit
// (served by the service worker). Each is the median of RUNS fresh browser
// contexts (no cache, no service worker). A new visit is checked to have come
// whole over the network as throttled: no answer from the HTTP cache or a
// service worker, and its bytes are counted.
//   node bench/web/first_frame.mjs PORT [RUNS]   (a vantorel-server with --web-root)
import { launch } from "../../tests/console/browser.mjs";

const port = process.argv[2];
const runs = Number(process.argv[3] || 5);
const url = `http://127.0.0.1:${port}/play/`;
// DevTools' "Fast 4G": 9 Mbit/s down and 1.5 up at 90 %, 165 ms of added round trip.
const fast4g = { latency: 165, downloadThroughput: (9e6 / 8) * 0.9, uploadThroughput: (1.5e6 / 8) * 0.9 };
const browser = await launch();

async function visit(context, { cpu = 1, network = null } = {}) {
  const page = await context.newPage();
  const cdp = await page.createCDPSession();
  await cdp.send("Network.enable");
  if (cpu > 1) await cdp.send("Emulation.setCPUThrottlingRate", { rate: cpu });
  if (network) await cdp.send("Network.emulateNetworkConditions", { offline: false, ...network });
  const seen = { bytes: 0, requests: 0, cached: 0, worker: 0 };
  cdp.on("Network.responseReceived", (e) => {
    if (e.response.fromDiskCache || e.response.fromPrefetchCache) seen.cached++;
    if (e.response.fromServiceWorker) seen.worker++;
  });
  cdp.on("Network.loadingFinished", (e) => { seen.bytes += e.encodedDataLength; seen.requests++; });
  await page.setViewport({ width: 1280, height: 720 });
  await page.evaluateOnNewDocument(() => {
    const log = console.log;
    console.log = function (...args) {
      if (self.vantorelShownAt === undefined && /first frame shown/.test(String(args[0]))) self.vantorelShownAt = performance.now();
      return log.apply(this, args);
    };
  });
  await page.goto(url);
  await page.waitForFunction(() => self.vantorelShownAt !== undefined, { timeout: 60000, polling: 100 });
  const shown = await page.evaluate(() => self.vantorelShownAt);
  return { page, shown, seen };
}

const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const figure = (name, xs, note = "") =>
  console.log(`${name.padEnd(22)} median ${(median(xs) / 1000).toFixed(2)} s  (${xs.map((x) => (x / 1000).toFixed(2)).join(" ")})${note}`);

async function newVisits(name, options) {
  const times = [];
  let seen;
  for (let i = 0; i < runs; i++) {
    const context = await browser.createBrowserContext();
    const v = await visit(context, options);
    if (v.seen.cached || v.seen.worker) throw new Error(`${name}: a new visit was answered from a cache: ${JSON.stringify(v.seen)}`);
    times.push(v.shown);
    seen = v.seen;
    await context.close();
  }
  figure(name, times, `  ${seen.requests} requests, ${(seen.bytes / 1e6).toFixed(2)} MB over the network`);
  return seen;
}

await newVisits("new visit, loopback", {});
await newVisits("new visit, 4x CPU", { cpu: 4 });
const slow = await newVisits("new visit, 4x CPU+4G", { cpu: 4, network: fast4g });
console.log(`  (the link alone needs ${((slow.bytes / fast4g.downloadThroughput + 2 * fast4g.latency / 1000)).toFixed(2)} s for those bytes and two round trips)`);

const repeats = [];
for (let i = 0; i < runs; i++) {
  const context = await browser.createBrowserContext();
  const first = await visit(context);
  // The service worker is registered once the game shows; wait until it holds the files.
  await first.page.evaluate(() => navigator.serviceWorker.ready.then(() => new Promise((r) => setTimeout(r, 300))));
  await first.page.close();
  const again = await visit(context);
  if (!again.seen.worker) throw new Error("the repeat visit was not served by the service worker");
  repeats.push(again.shown);
  await context.close();
}
figure("repeat visit, loopback", repeats, "  (served by the service worker)");
await browser.close();
