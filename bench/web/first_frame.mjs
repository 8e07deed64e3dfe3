// First frame of the browser game after navigation: a new visit, a repeat visit
// (its service worker and cache), and the same with the CPU slowed 4x, and 4x plus
// a 4G-like network. node bench/web/first_frame.mjs PORT (a vantorel-server with --web-root).
import { launch } from "../../tests/console/browser.mjs";
const port = process.argv[2];
const browser = await launch();
async function once(cpu, network, reuse) {
  const context = reuse || (await browser.createBrowserContext());
  const page = await context.newPage();
  const cdp = await page.createCDPSession();
  await cdp.send("Emulation.setCPUThrottlingRate", { rate: cpu });
  if (network) await cdp.send("Network.emulateNetworkConditions", { offline: false, latency: 150, downloadThroughput: 9e6 / 8, uploadThroughput: 1.5e6 / 8 });
  await page.setViewport({ width: 1280, height: 720 });
  let shown = null;
  const t0 = Date.now();
  page.on("console", (m) => { if (!shown && /first frame shown/.test(m.text())) shown = Date.now() - t0; });
  await page.goto(`http://127.0.0.1:${port}/play/`);
  while (shown === null && Date.now() - t0 < 60000) await new Promise((r) => setTimeout(r, 20));
  await page.close();
  return { shown, context };
}
const a = await once(1, false); console.log("loopback", a.shown);
const r = await once(1, false, a.context); console.log("repeat", r.shown);
const b = await once(4, false); console.log("4x cpu", b.shown);
const c = await once(4, true); console.log("4x cpu + 4G", c.shown);
await browser.close();
