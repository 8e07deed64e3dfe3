// The browser game against a real vantorel-server serving it at /play/.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { spawn } from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import readline from "node:readline";
import { launch } from "../console/browser.mjs";

const site = process.env.VANTOREL_WEB_SITE || "";
const skip = site && fs.existsSync(path.join(site, "index.html")) ? false : "VANTOREL_WEB_SITE names no built site";
const shots = process.env.VANTOREL_WEB_SHOTS || "";

let server, browser, base;

async function startServer() {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), "vantorel-web-test-"));
  const child = spawn(process.env.VANTOREL_SERVER_BIN,
    ["--listen", "127.0.0.1:0", "--db", "sqlite:" + path.join(folder, "server.sqlite3"), "--web-root", site],
    { stdio: ["ignore", "ignore", "pipe"] });
  const log = [];
  const port = await new Promise((resolve, reject) => {
    const timer = setTimeout(() => reject(new Error("the server did not start:\n" + log.join("\n"))), 20000);
    child.on("exit", (code) => reject(new Error(`the server ended (${code}):\n` + log.join("\n"))));
    readline.createInterface({ input: child.stderr }).on("line", (line) => {
      log.push(line);
      try {
        const entry = JSON.parse(line);
        if (entry.event === "listening") { clearTimeout(timer); resolve(entry.port); }
      } catch { /* not a log line of ours */ }
    });
  });
  return {
    base: `http://127.0.0.1:${port}`,
    async stop() {
      child.kill("SIGTERM");
      await new Promise((resolve) => (child.exitCode !== null ? resolve() : child.on("exit", resolve)));
      fs.rmSync(folder, { recursive: true, force: true });
    },
  };
}

before(async () => {
  if (skip) return;
  server = await startServer();
  base = server.base;
  browser = await launch();
});
after(async () => {
  if (browser) await browser.close();
  if (server) await server.stop();
});

// A page of its own (its own storage and service worker), its log kept.
async function open(view) {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  page.lines = [];
  page.on("console", (m) => page.lines.push(m.text()));
  page.on("pageerror", (e) => page.lines.push("page error: " + e.message));
  await page.setViewport(view);
  page.view = view;
  return page;
}

// Waits for a log line matching `pattern` after the first `from` lines.
async function line(page, pattern, from = 0, ms = 60000) {
  const end = Date.now() + ms;
  for (;;) {
    const hit = page.lines.slice(from).find((l) => pattern.test(l));
    if (hit) return hit;
    if (Date.now() > end) throw new Error(`no log line ${pattern} in ${ms} ms; the log:\n` + page.lines.join("\n"));
    await new Promise((r) => setTimeout(r, 50));
  }
}

async function start(page) {
  const from = page.lines.length;
  const t0 = Date.now();
  await page.goto(base + "/play/");
  await line(page, /Window: first frame shown/, from);
  const ms = Date.now() - t0;
  await new Promise((r) => setTimeout(r, 500));
  return ms;
}

// The canvas as the game draws it: 1280x720, or 720x1280 in a page taller than wide, letterboxed.
function toPage(page, x, y) {
  const { width, height } = page.view;
  const [cw, ch] = height > width ? [720, 1280] : [1280, 720];
  const s = Math.min(width / cw, height / ch);
  return [(width - cw * s) / 2 + x * s, (height - ch * s) / 2 + y * s];
}
async function tap(page, x, y) {
  const [px, py] = toPage(page, x, y);
  if (page.view.hasTouch) await page.touchscreen.tap(px, py);
  else await page.mouse.click(px, py);
  await new Promise((r) => setTimeout(r, 400));
}

const portrait = (page) => page.view.height > page.view.width;
const practice = (page) => (portrait(page) ? [360, 394] : [640, 284]);
const deal = (page) => (portrait(page) ? [544, 1228] : [1135, 676]);  // in the bottom bar

// Closes the welcome banner (shown at every start) and opens a practice table.
async function toTable(page) {
  await tap(page, ...(portrait(page) ? [510, 700] : [780, 430]));
  const from = page.lines.length;
  await tap(page, ...practice(page));
  await line(page, /PLIM: Dealing new hand|GamePlay|Practice/i, from, 20000).catch(() => {});
}

// Deals and draws once (a tip shown at the draw takes a second press); the hand settles.
// `draw` and `again` (the press after a tip) default to `press`.
async function playHand(page, press, draw = press, again = press) {
  const from = page.lines.length;
  await press();
  await line(page, /PLIM: Hand Dealt/, from, 20000);
  await line(page, /PLIM: Waiting for draw/, from, 20000);  // the cards are shown
  const drawAt = page.lines.length;
  await draw();
  const next = await line(page, /On Finish Draw Deal State: Deal|Showing tip/, drawAt, 20000);
  if (/Showing tip/.test(next)) {
    const at = page.lines.length;
    await again();
    await line(page, /On Finish Draw Deal State: Deal/, at, 20000);
  }
  await new Promise((r) => setTimeout(r, 300));
}

// The share of a screenshot's pixels in a band that are the letterbox's black.
async function blackShare(page, x0, y0, x1, y1) {
  const png = await page.screenshot({ encoding: "base64", ...(shots ? { path: path.join(shots, `${page.view.width}x${page.view.height}-${Date.now()}.png`) } : {}) });
  return page.evaluate(async (data, box) => {
    const img = new Image();
    img.src = "data:image/png;base64," + data;
    await img.decode();
    const c = new OffscreenCanvas(img.width, img.height);
    const g = c.getContext("2d");
    g.drawImage(img, 0, 0);
    const d = g.getImageData(box[0], box[1], box[2] - box[0], box[3] - box[1]).data;
    let black = 0;
    for (let i = 0; i < d.length; i += 4) if (d[i] + d[i + 1] + d[i + 2] < 12) black++;
    return black / (d.length / 4);
  }, png, [x0, y0, x1, y1]);
}

test("desktop: served isolated and compressed, plays practice hands with the mouse, keeps them over a reload, starts offline", { skip }, async () => {
  const page = await open({ width: 1280, height: 720 });
  const answers = {};
  page.on("response", (r) => { answers[new URL(r.url()).pathname.split("/").pop()] = r; });
  const first = await start(page);
  const wasm = Object.entries(answers).find(([n]) => n.endsWith(".wasm"));
  assert.ok(wasm, "the page loaded its wasm");
  assert.equal(wasm[1].headers()["content-type"], "application/wasm");
  assert.equal(wasm[1].headers()["cross-origin-embedder-policy"], "require-corp");
  assert.equal(wasm[1].headers()["content-encoding"], "br");
  assert.match(wasm[1].headers()["cache-control"], /immutable/);
  assert.equal(await page.evaluate(() => self.crossOriginIsolated), true);
  assert.ok(page.lines.some((l) => /Vaultry LOGIN success/.test(l)), "logged in to the page's server through fetch");

  await toTable(page);
  const [dx, dy] = deal(page);
  for (let hand = 0; hand < 2; hand++) await playHand(page, () => tap(page, dx, dy));
  // The whole page is the canvas: no bars at a 16:9 page.
  assert.ok((await blackShare(page, 0, 0, 1280, 720)) < 0.5);

  // A reload right after a settled hand: the stored credit and hand count come back.
  const from = page.lines.length;
  await page.reload();
  await line(page, /Window: first frame shown/, from);
  await new Promise((r) => setTimeout(r, 500));
  const second = page.lines.slice(from);
  assert.ok(!second.some((l) => /Missing (credit|handplayed) on local storage/.test(l)), second.join("\n"));
  const history = await page.evaluate(() => new Promise((resolve) => {
    const req = indexedDB.open("/data");
    req.onsuccess = () => {
      const store = req.result.transaction("FILE_DATA").objectStore("FILE_DATA");
      const all = store.getAllKeys();
      all.onsuccess = () => resolve(all.result);
    };
    req.onerror = () => resolve([]);
  }));
  assert.ok(history.some((k) => /history\.sqlite/.test(k)), "the history file is kept: " + history.join(", "));

  // A second visit without the network: the service worker serves the page and a practice hand plays.
  await page.setOfflineMode(true);
  const off = page.lines.length;
  await page.reload();
  await line(page, /Window: first frame shown/, off);
  await new Promise((r) => setTimeout(r, 500));
  await toTable(page);
  await playHand(page, () => tap(page, dx, dy));
  await page.setOfflineMode(false);
  console.log(`# first frame ${first} ms after navigation`);
  await page.browserContext().close();
});

test("phone: touch plays in portrait and after turning to landscape, each with its layout", { skip }, async () => {
  const page = await open({ width: 390, height: 844, hasTouch: true, isMobile: true, deviceScaleFactor: 1 });
  await start(page);
  await toTable(page);
  await playHand(page, () => tap(page, ...deal(page)));
  // Upright, the canvas is as wide as the page: no bars beside it, and its middle is drawn.
  assert.ok((await blackShare(page, 0, 300, 390, 540)) < 0.5, "portrait layout fills the width");
  await page.setViewport((page.view = { width: 844, height: 390, hasTouch: true, isMobile: true, deviceScaleFactor: 1 }));
  await new Promise((r) => setTimeout(r, 800));
  await playHand(page, () => tap(page, ...deal(page)));
  assert.ok((await blackShare(page, 200, 0, 644, 390)) < 0.5, "landscape layout fills the height");
  await page.browserContext().close();
});

test("TV: a remote's Up key draws, in the landscape layout at 1920x1080", { skip }, async () => {
  const page = await open({ width: 1920, height: 1080 });
  await start(page);
  await toTable(page);
  // Dealt with a tap; a remote's Up draws.
  const click = () => tap(page, ...deal(page));
  const key = (name) => async () => { await page.keyboard.press(name); await new Promise((r) => setTimeout(r, 400)); };
  await playHand(page, click, key("ArrowUp"), click);
  await playHand(page, click, key("ArrowUp"), click);
  assert.ok((await blackShare(page, 0, 0, 1920, 1080)) < 0.5);
  await page.browserContext().close();
});
