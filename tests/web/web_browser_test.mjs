// The browser game against a real vantorel-server serving it at /play/.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { spawn } from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { launch } from "../console/browser.mjs";
import { listeningPort } from "../console/server.mjs";

const site = process.env.VANTOREL_WEB_SITE || "";
const skip = site && fs.existsSync(path.join(site, "index.html")) ? false : "VANTOREL_WEB_SITE names no built site";
// A folder for the captures the checks look at (made if missing), to look at them too.
const shots = process.env.VANTOREL_WEB_SHOTS ? path.resolve(process.env.VANTOREL_WEB_SHOTS) : "";
if (shots) fs.mkdirSync(shots, { recursive: true });

let server, browser, base, timed;

async function startServer() {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), "vantorel-web-test-"));
  // Timed boards take only the records the server checks, as a public server's should.
  const settings = path.join(folder, "server.json");
  fs.writeFileSync(settings, JSON.stringify({ timed_boards: { "Top 3 minutes": 180, "Top 10 minutes": 600 } }));
  const child = spawn(process.env.VANTOREL_SERVER_BIN,
    ["--listen", "127.0.0.1:0", "--db", "sqlite:" + path.join(folder, "server.sqlite3"), "--web-root", site,
      "--config", settings],
    { stdio: ["ignore", "ignore", "pipe"] });
  const port = await listeningPort(child, []);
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
  // Three real minutes on a page of its own while the other checks run; its test waits for it.
  timed = playTimedGame().then((result) => ({ result }), (error) => ({ error }));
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
  const png = await capture(page, "bars");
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

// A capture of the page as base64 PNG; kept in VANTOREL_WEB_SHOTS when set.
// (Puppeteer writes no file for a base64 capture: the bytes are written here.)
let shotCount = 0;
async function capture(page, label) {
  const png = Buffer.from(await page.screenshot({ type: "png" }));
  if (shots) {
    const name = `${String(++shotCount).padStart(2, "0")}-${label}-${page.view.width}x${page.view.height}.png`;
    fs.writeFileSync(path.join(shots, name), png);
  }
  return png.toString("base64");
}

// The live screen, its canvas and one of its objects as the game reports them
// (canvas pixels; `object` null when the screen shows none by that name).
async function object(page, name = "") {
  return JSON.parse(await page.evaluate((n) => Module.ccall("vantorel_object", "string", ["string"], [n]), name));
}
// Waits until the screen shows an active object of that name; returns it.
async function shown(page, name, ms = 20000) {
  const end = Date.now() + ms;
  for (;;) {
    const seen = await object(page, name);
    if (seen.object) return seen.object;
    if (Date.now() > end) throw new Error(`${name} not shown in ${ms} ms on ${seen.screen}; the log:\n` + page.lines.slice(-30).join("\n"));
    await new Promise((r) => setTimeout(r, 100));
  }
}
async function tapObject(page, name) {
  const o = await shown(page, name);
  await tap(page, o.x + o.w / 2, o.y + o.h / 2);
}
async function screenIs(page, name, ms = 20000) {
  const end = Date.now() + ms;
  while ((await object(page)).screen !== name) {
    if (Date.now() > end) throw new Error(`screen ${name} not shown in ${ms} ms`);
    await new Promise((r) => setTimeout(r, 100));
  }
}

// Colour figures of page-pixel boxes of a capture: mean colour, and the shares
// of bright (card face, tip), black (letterbox) and felt-green pixels.
async function regions(page, png, boxes) {
  return page.evaluate(async (data, boxes) => {
    const img = new Image();
    img.src = "data:image/png;base64," + data;
    await img.decode();
    const c = new OffscreenCanvas(img.width, img.height);
    const g = c.getContext("2d");
    g.drawImage(img, 0, 0);
    return boxes.map(([x0, y0, x1, y1]) => {
      const w = Math.max(1, Math.round(x1 - x0)), h = Math.max(1, Math.round(y1 - y0));
      const d = g.getImageData(Math.round(x0), Math.round(y0), w, h).data;
      let r = 0, gr = 0, b = 0, bright = 0, black = 0, felt = 0;
      for (let i = 0; i < d.length; i += 4) {
        r += d[i]; gr += d[i + 1]; b += d[i + 2];
        if (Math.min(d[i], d[i + 1], d[i + 2]) > 190) bright++;
        if (d[i] + d[i + 1] + d[i + 2] < 12) black++;
        if (d[i + 1] > d[i] + 15 && d[i + 1] > d[i + 2] + 5) felt++;
      }
      const n = d.length / 4;
      return { mean: [r / n, gr / n, b / n], bright: bright / n, black: black / n, felt: felt / n };
    });
  }, png, boxes);
}

// The table as laid out for the page's shape, checked against a capture: the
// canvas in the page's orientation and letterboxed, five face-up cards in one
// row on the felt, DEAL below them (upright: within thumb reach at the bottom),
// the trainer tip (when shown) above them, each where the game says it is.
async function checkTableLayout(page, label) {
  const { canvas } = await object(page);
  const tall = portrait(page);
  assert.deepEqual(canvas, tall ? [720, 1280] : [1280, 720], `${label}: the canvas follows the page's shape`);
  const cards = [];
  for (let i = 0; i < 5; i++) cards.push(await shown(page, "HandCardsButtons" + i));
  const deal = await shown(page, "DealButton");
  const tip = (await object(page, "TrainerTipFrame")).object;
  const top = cards[0].y, bottom = cards[0].y + cards[0].h;
  cards.forEach((c, i) => {
    assert.equal(c.y, top, `${label}: card ${i} in the row`);
    assert.ok(c.x >= 0 && c.x + c.w <= canvas[0] && bottom <= canvas[1], `${label}: card ${i} on the canvas`);
    if (i > 0) assert.ok(c.x >= cards[i - 1].x + cards[i - 1].w + 8, `${label}: card ${i} right of card ${i - 1}`);
  });
  assert.ok(deal.y >= bottom, `${label}: DEAL below the cards`);
  if (tall) assert.ok(deal.y + deal.h > canvas[1] * 0.85, `${label}: DEAL at the bottom, within thumb reach`);
  if (tip) assert.ok(tip.y + tip.h <= top, `${label}: the tip above the cards`);

  const { width, height } = page.view;
  const s = Math.min(width / canvas[0], height / canvas[1]);
  const left = (width - canvas[0] * s) / 2, up = (height - canvas[1] * s) / 2;
  // A canvas box, shrunk by a share of its size on each side, in page pixels.
  const box = (o, inset = 0.2) => [left + (o.x + o.w * inset) * s, up + (o.y + o.h * inset) * s,
                                   left + (o.x + o.w * (1 - inset)) * s, up + (o.y + o.h * (1 - inset)) * s];
  if (page.view.isMobile) assert.ok(cards[0].w * s >= 64, `${label}: cards at least 64 CSS px wide`);
  const gaps = cards.slice(1).map((c, i) => {
    const a = cards[i];
    return { x: a.x + a.w + 2, y: top + a.h * 0.3, w: c.x - a.x - a.w - 4, h: a.h * 0.4 };
  });
  const boxes = [...cards.map((c) => box(c)), ...gaps.map((g) => box(g, 0)), box(deal, 0.1)];
  const bars = tall ? (up >= 4 ? [[0, 0, width, up - 2], [0, height - up + 2, width, height]] : [])
                    : (left >= 4 ? [[0, 0, left - 2, height], [width - left + 2, 0, width, height]] : []);
  boxes.push(...bars, [left + 2, up + 2, left + 40 * s, up + 40 * s]);
  if (tip) boxes.push(box(tip, 0.1));
  const png = await capture(page, label);
  const got = await regions(page, png, boxes);
  const cardsSeen = got.slice(0, 5), gapsSeen = got.slice(5, 9), dealSeen = got[9];
  cardsSeen.forEach((r, i) => assert.ok(r.bright > 0.4, `${label}: card ${i}'s face where the game puts it: ${JSON.stringify(r)}`));
  gapsSeen.forEach((r, i) => assert.ok(r.felt > 0.6, `${label}: felt between cards ${i} and ${i + 1}: ${JSON.stringify(r)}`));
  const feltMean = gapsSeen[0].mean;
  const distance = Math.hypot(...dealSeen.mean.map((v, k) => v - feltMean[k]));
  assert.ok(distance > 40 && dealSeen.felt < 0.5, `${label}: the DEAL button drawn where the game puts it: ${JSON.stringify(dealSeen)}`);
  got.slice(10, 10 + bars.length).forEach((r) => assert.ok(r.black > 0.95, `${label}: black letterbox bars: ${JSON.stringify(r)}`));
  assert.ok(got[10 + bars.length].black < 0.5, `${label}: the canvas's corner is drawn`);
  if (tip) assert.ok(got[11 + bars.length].bright > 0.5, `${label}: the tip's panel where the game puts it`);
}

// A hold the strategy list mostly agrees with, from the dealt cards ("13-S,..."):
// a pat hand whole, else the cards that pair up, else four of a suit, else the
// high cards. Slot numbers 1..5.
function holdFor(dealt) {
  const cards = dealt.split(",").map((t) => ({ num: Number(t.split("-")[0]), suit: t.split("-")[1] }));
  const count = (f) => cards.filter(f).length;
  const nums = [...new Set(cards.map((c) => c.num))].sort((a, b) => a - b);
  const flush = count((c) => c.suit === cards[0].suit) === 5;
  const straight = nums.length === 5 && (nums[4] - nums[0] === 4 || String(nums) === "2,3,4,5,14");
  const all = [1, 2, 3, 4, 5];
  if (flush || straight) return all;
  const paired = all.filter((p) => count((c) => c.num === cards[p - 1].num) > 1);
  if (paired.length === 5) return all;  // a full house
  if (paired.length) return paired;
  for (const suit of "CDHS") {
    const same = all.filter((p) => cards[p - 1].suit === suit);
    if (same.length === 4) return same;
  }
  return all.filter((p) => cards[p - 1].num >= 11);
}

// One hand of a timed game: Space deals, the digit keys hold, a click draws.
async function playTimedHand(page) {
  const from = page.lines.length;
  await page.keyboard.press("Space");  // also closes the offer a flush brings
  const dealt = (await line(page, /PLIM: Hand Dealt: /, from)).split("Hand Dealt: ")[1].trim();
  await line(page, /PLIM: Waiting for draw/, from);
  for (const slot of holdFor(dealt)) await page.keyboard.press(String(slot));
  const at = page.lines.length;
  await tapObject(page, "DealButton");
  await line(page, /On Finish Draw Deal State: Deal/, at);
}

// Logs in to the server as a new player, for reading its boards.
async function serverTicket() {
  const answer = await fetch(base + "/v1/login", {
    method: "POST",
    headers: { "Content-Type": "application/json" },
    body: JSON.stringify({ title_id: "vantorel-local", custom_id: "web-test-reader-" + process.pid, create_account: true }),
  });
  assert.equal(answer.status, 200);
  return (await answer.json()).session_ticket;
}

// A 3-minute game on a desktop page of its own: it starts at the server, runs
// three real minutes (the server checks the pace), ends at the first hand
// settled after them and is sent; returns what the result showed.
async function playTimedGame() {
  const page = await open({ width: 1280, height: 720 });
  try {
    await start(page);
    await tapObject(page, "CloseButton");  // the welcome banner
    const from = page.lines.length;
    const started = Date.now();  // the game's clock starts after this, at the server's answer
    await tapObject(page, "LoadThreeMinutesGame");
    await line(page, /PLIM: Timed game started at the server: /, from, 20000);
    let hands = 0;
    while (!(await object(page, "GameResult")).object) {
      assert.ok(Date.now() - started < 260000, "the game ended in time");
      assert.ok(hands < 120, "a bounded number of hands");
      await playTimedHand(page);
      hands++;
      // Unhurried until the last seconds: the page idles between hands.
      if (Date.now() - started < 170000) await new Promise((r) => setTimeout(r, 4000));
    }
    const seconds = (Date.now() - started) / 1000;
    const rank = await new Promise(async (resolve, reject) => {
      const end = Date.now() + 30000;
      for (;;) {
        const text = (await object(page, "RankLine")).object?.text || "";
        if (text && !/Sending/.test(text)) return resolve(text);
        if (Date.now() > end) return reject(new Error("no answer from the server shown: " + text));
        await new Promise((r) => setTimeout(r, 200));
      }
    });
    const result = {
      seconds, hands,
      shownHands: Number((await object(page, "HandPlayed")).object.text),
      score: Number((await object(page, "Score")).object.text),
      best: Number((await object(page, "TopScore")).object.text),
      rank, mode: (await object(page, "GameTypeText")).object.text,
    };
    // The result's box where the game puts it: its captions on the ivory panel, the table dimmed around it.
    const png = await capture(page, "timed-result");
    const s = 1;  // a 1280x720 page shows the canvas 1:1
    const parts = [];
    for (const name of ["HandPlayedCaption", "ScoreCaption", "TopScoreCaption"]) parts.push((await shown(page, name)));
    const cardsRow = await shown(page, "HandCardsButtons0");
    const seen = await regions(page, png, [...parts.map((o) => [o.x * s, o.y * s, (o.x + o.w) * s, (o.y + o.h) * s]),
      [cardsRow.x, cardsRow.y + cardsRow.h * 0.3, cardsRow.x + cardsRow.w * 0.5, cardsRow.y + cardsRow.h * 0.7]]);
    seen.slice(0, 3).forEach((r, i) => assert.ok(r.bright > 0.5, `the result's ${parts[i].text} on its panel: ${JSON.stringify(r)}`));
    assert.ok(seen[3].bright < 0.2, "the table dimmed under the result: " + JSON.stringify(seen[3]));
    return result;
  } finally {
    await page.browserContext().close();
  }
}

// At the table: one hand holding all five cards (the tip calls that weak, so it is
// a mistake with a row on the Review screen), then a reload at once. The credit,
// the count of hands and the mistake's row come back as the player saw them.
async function reloadKeepsCreditAndHistoryRow(page, handsBefore) {
  let tries = 0;
  for (; ; tries++) {
    const from = page.lines.length;
    await tapObject(page, "DealButton");
    await line(page, /PLIM: Waiting for draw/, from);
    for (const slot of [1, 2, 3, 4, 5]) await page.keyboard.press(String(slot));
    const at = page.lines.length;
    await tapObject(page, "DealButton");
    const next = await line(page, /On Finish Draw Deal State: Deal|Showing tip/, at);
    if (/Showing tip/.test(next)) {
      const again = page.lines.length;
      await tapObject(page, "DealButton");
      await line(page, /On Finish Draw Deal State: Deal/, again);
      break;
    }
    assert.ok(tries < 5, "a hand whose five held cards are a mistake");  // a pat hand: held rightly
  }
  const credit = Number((await shown(page, "CreditText")).text.replace(/[^0-9.]/g, ""));
  const from = page.lines.length;
  await page.reload();
  await line(page, /Window: first frame shown/, from);
  await shown(page, "MoneyText");
  assert.equal(Number((await shown(page, "MoneyText")).text), credit, "the credit as the table showed it");
  await tapObject(page, "CloseButton");
  await tapObject(page, "LoadReview");
  await screenIs(page, "Review");
  await tapObject(page, "ReviewScope");  // this session's hands are none yet: all of them
  const hands = handsBefore + tries + 1;  // a pat hand dealt first was played too
  // In the page just loaded the coach's tables may still be building: the hand
  // waits for them, and the screen shows it once judged.
  const summary = async () => (await shown(page, "ReviewSummary")).text;
  const rows = async () => {
    const texts = [];
    for (let i = 0; ; i++) {
      const row = (await object(page, "ReviewMistake" + i)).object;
      if (!row) return texts;
      texts.push(row.text);
    }
  };
  const end = Date.now() + 20000;
  for (;;) {
    const [sum, seen] = [await summary(), await rows()];
    if (new RegExp(`^${hands} hands recorded`).test(sum) && !/waiting to be judged/.test(sum) &&
        seen.some((t) => /^Held (\S+ ){4}\S+, EV /.test(t)))
      break;
    assert.ok(Date.now() < end, `the Review screen counts ${hands} hands and shows the last hand's row, all five held:\n` +
      sum + "\n" + seen.join("\n"));
    await new Promise((r) => setTimeout(r, 200));
  }
  await capture(page, "review-after-reload");
  await tapObject(page, "BackButton");
  await screenIs(page, "MainMenu");
}

// Offline: a timed game says it needs the server and plays unranked; practice starts.
async function offlineTimedGameSaysItNeedsTheServer(page) {
  await tapObject(page, "LoadThreeMinutesGame");
  await screenIs(page, "GamePlay");
  const end = Date.now() + 15000;
  while ((await shown(page, "GameTypeText")).text !== "3 Minutes (not ranked)") {
    assert.ok(Date.now() < end, "the mode says not ranked: " + (await shown(page, "GameTypeText")).text);
    await new Promise((r) => setTimeout(r, 200));
  }
  assert.equal((await shown(page, "HandResultText")).text, "Timed games need the server: not ranked");
  await capture(page, "offline-timed");
  await tapObject(page, "BackButton");
  await screenIs(page, "MainMenu");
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
  await line(page, /Vaultry LOGIN success/, 0, 30000);  // logged in to the page's server through fetch

  await toTable(page);
  const [dx, dy] = deal(page);
  for (let hand = 0; hand < 2; hand++) await playHand(page, () => tap(page, dx, dy));
  // The whole page is the canvas: no bars at a 16:9 page.
  assert.ok((await blackShare(page, 0, 0, 1280, 720)) < 0.5);
  await checkTableLayout(page, "desktop");

  // A reload right after a settled hand: the stored credit and hand count come back.
  const from = page.lines.length;
  await reloadKeepsCreditAndHistoryRow(page, 2);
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
  await tapObject(page, "CloseButton");
  await offlineTimedGameSaysItNeedsTheServer(page);
  await tapObject(page, "LoadPracticeGame");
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
  await checkTableLayout(page, "phone-portrait");
  await page.setViewport((page.view = { width: 844, height: 390, hasTouch: true, isMobile: true, deviceScaleFactor: 1 }));
  await new Promise((r) => setTimeout(r, 800));
  await playHand(page, () => tap(page, ...deal(page)));
  assert.ok((await blackShare(page, 200, 0, 644, 390)) < 0.5, "landscape layout fills the height");
  await checkTableLayout(page, "phone-landscape");
  await page.browserContext().close();
});

// A game pad as the browser's Gamepad API shows one ("standard" mapping: 0 A,
// 1 B, 12-15 the D-pad; axes 0/1 the left stick). Installed before the page's
// scripts run; it is plugged in later, as a browser shows a pad only once it is used.
function installPad(page) {
  return page.evaluateOnNewDocument(() => {
    const pad = {
      id: "Test pad (STANDARD GAMEPAD)", index: 0, connected: true, mapping: "standard", timestamp: 0,
      axes: [0, 0, 0, 0], buttons: Array.from({ length: 17 }, () => ({ pressed: false, touched: false, value: 0 })),
    };
    let plugged = false;
    Object.defineProperty(Navigator.prototype, "getGamepads", { configurable: true, value: () => [plugged ? pad : null, null, null, null] });
    const changed = () => { pad.timestamp = performance.now(); };
    window.testPad = {
      plug() {
        plugged = true;
        changed();
        const e = new Event("gamepadconnected");
        e.gamepad = pad;
        window.dispatchEvent(e);
      },
      button(i, down) { pad.buttons[i] = { pressed: down, touched: down, value: down ? 1 : 0 }; changed(); },
      axis(i, value) { pad.axes[i] = value; changed(); },
    };
  });
}

const pause = (ms) => new Promise((r) => setTimeout(r, ms));
// A press held over a few frames, as a hand would.
const padButton = (page, i) => async () => {
  await page.evaluate((i) => window.testPad.button(i, true), i);
  await pause(120);
  await page.evaluate((i) => window.testPad.button(i, false), i);
  await pause(400);
};
const padStick = async (page, x, y) => {
  await page.evaluate((x, y) => { window.testPad.axis(0, x); window.testPad.axis(1, y); }, x, y);
  await pause(120);
  await page.evaluate(() => { window.testPad.axis(0, 0); window.testPad.axis(1, 0); });
  await pause(400);
};
const keyPress = (page, name) => async () => { await page.keyboard.press(name); await pause(400); };

// TV mode, as on the desktop: the menu's first directional input turns it on and
// focuses the banner shown at start (its DOWNLOAD); Right moves to CLOSE, a
// submit closes it and focuses Practice, another opens the table with DEAL focused.
// Without TV mode no control is focused and a submit would press nothing.
async function tvToTable(page, { down, right, submit }) {
  await down();
  await right();
  await submit();
  await submit();
  await pause(600);  // the table's screen loads; its first deal (playHand) shows that it did
}

test("TV: a remote's keys enter TV mode and play (Enter deals, Up draws) at 1920x1080", { skip }, async () => {
  const page = await open({ width: 1920, height: 1080 });
  await start(page);
  const enter = keyPress(page, "Enter");
  await tvToTable(page, { down: keyPress(page, "ArrowDown"), right: keyPress(page, "ArrowRight"), submit: enter });
  for (let hand = 0; hand < 2; hand++) await playHand(page, enter, keyPress(page, "ArrowUp"), enter);
  assert.ok((await blackShare(page, 0, 0, 1920, 1080)) < 0.5);
  await checkTableLayout(page, "tv");
  await page.browserContext().close();
});

test("TV: a game pad through the Gamepad API enters TV mode with its stick and plays (A deals, D-pad up draws)", { skip }, async () => {
  const page = await open({ width: 1920, height: 1080 });
  await installPad(page);
  await start(page);
  const from = page.lines.length;
  await page.evaluate(() => window.testPad.plug());
  await line(page, /Window: game controller connected/, from, 10000);
  const a = padButton(page, 0);
  await tvToTable(page, { down: () => padStick(page, 0, 1), right: padButton(page, 15), submit: a });
  for (let hand = 0; hand < 2; hand++) await playHand(page, a, padButton(page, 12), a);
  await checkTableLayout(page, "tv-pad");
  await page.browserContext().close();
});

test("desktop: a 3-minute game, played on a page of its own meanwhile, stands on the server's board", { skip }, async () => {
  const { result, error } = await timed;
  if (error) throw error;
  assert.ok(result.seconds >= 180 && result.seconds < 260, `about three real minutes: ${result.seconds} s`);
  assert.equal(result.mode, "3 Minutes");
  assert.equal(result.shownHands, result.hands);
  assert.equal(result.rank, "Your score is on the board");
  assert.ok(result.score >= 0 && result.score <= result.hands, JSON.stringify(result));
  const ticket = await serverTicket();
  const answer = await fetch(base + "/v1/leaderboards/" + encodeURIComponent("Top 3 minutes") + "?start=0&count=10",
    { headers: { Authorization: "Bearer " + ticket } });
  assert.equal(answer.status, 200);
  const { rows } = await answer.json();
  assert.equal(rows.length, 1, JSON.stringify(rows));
  assert.equal(rows[0].value, result.score, "the board holds the score the game showed");
  assert.equal(result.best, result.score, "the result shows the board's best");
  console.log(`# timed game: ${result.hands} hands, score ${result.score}, ${result.seconds.toFixed(1)} s`);
});
