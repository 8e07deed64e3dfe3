// The operator console in headless Chromium against a real vantorel-server.
import assert from "node:assert/strict";
import { after, before, test as nodeTest } from "node:test";

import { launch, openPage, signIn } from "./browser.mjs";
import { player, startServer, unavailable } from "./server.mjs";

const test = (name, run) => nodeTest(name, { skip: unavailable || false }, run);

let server;
let browser;

before(async () => {
  if (unavailable) return;
  server = await startServer();
  browser = await launch();
});

after(async () => {
  if (browser) await browser.close();
  if (server) await server.stop();
});

async function newPage() {
  const page = await openPage(browser, server.base);
  await signIn(page, server.base, server.token, "tester");
  return page;
}

function noProblems(page) {
  assert.deepEqual(page.problems, [], "requests outside the server or script errors");
}

test("without a session every console page leads to the sign-in page", async () => {
  const page = await openPage(browser, server.base);
  for (const name of ["values", "analytics", "leaderboards", "players"]) {
    await page.goto(`${server.base}/console/${name}.html`, { waitUntil: "networkidle0" });
    assert.equal(new URL(page.url()).pathname, "/console/", name);
  }
  // The form is reachable from the keyboard alone.
  await page.focus("#operator");
  await page.keyboard.type("keys");
  await page.keyboard.press("Tab");
  await page.keyboard.type("not the token");
  await page.keyboard.press("Enter");
  await page.waitForFunction(() => document.getElementById("signin-message").textContent.length > 0);
  assert.match(await page.$eval("#signin-message", (e) => e.textContent), /not the operator token/);
  noProblems(page);
  await page.close();
});

test("starting coins changed in the console reach the game's next fetch", async () => {
  const game = await player(server.base, "browser-coins", "Coins Tester");
  const before = await game.remoteValues();
  const page = await newPage();
  assert.equal(new URL(page.url()).pathname, "/console/values.html");
  await page.waitForSelector("#value-starting_coins");

  // A value out of range is refused beside its field, and nothing is saved.
  await page.click("#value-starting_coins", { clickCount: 3 });
  await page.type("#value-starting_coins", "-5");
  assert.equal(await page.$eval("#value-starting_coins-error", (e) => e.textContent), "Between 0 and 1000000000.");
  await page.click("#save");
  assert.match(await page.$eval("#save-message", (e) => e.textContent), /need a fix/);
  assert.equal((await game.remoteValues()).version, before.version);

  await page.click("#value-starting_coins", { clickCount: 3 });
  await page.type("#value-starting_coins", "250");
  await page.type("#comment", "Holiday start");
  await page.click("#save");
  await page.waitForFunction(() => /Saved as version/.test(document.getElementById("page-message").textContent));
  const live = await page.$eval("#live-version", (e) => e.textContent);
  const fetched = await game.remoteValues();
  assert.equal(live, "version " + fetched.version);
  assert.deepEqual(fetched.values.starting_coins, { type: "double", value: 250 });
  assert.deepEqual(fetched.values.ad_cooldown_minutes, { type: "integer", value: 3 });
  assert.equal(await page.$eval("#versions-body tr td:nth-child(2)", (e) => e.textContent), "tester");
  noProblems(page);
  await page.close();
});

test("the analytics page charts a scripted session", async () => {
  const game = await player(server.base, "browser-analytics", "Chart Tester");
  const hand = (mode) => ({ kind: "event", name: "hand_played", parameter: "gametype", value: mode });
  await game.report([
    ...Array(7).fill(hand("Practice")),
    ...Array(3).fill(hand("3 Minutes")),
    { kind: "screen", name: "3 Minutes", screen_class: "" },
    { kind: "screen", name: "Store", screen_class: "" },
    { kind: "event", name: "free_wheel_spin", parameter: "win", value: 250 },
    { kind: "event", name: "free_refill", parameter: "coins", value: 50.0 },
  ]);
  await game.playTimed("Top 3 minutes", 12);
  const page = await newPage();
  await page.goto(server.base + "/console/analytics.html", { waitUntil: "networkidle0" });
  await page.waitForSelector('body[data-loaded="true"]');
  const today = await page.evaluate(() => {
    const last = (id, label) => {
      const chart = Chart.getChart(document.getElementById(id));
      const set = chart.data.datasets.find((d) => d.label === label);
      return set ? set.data[set.data.length - 1] : undefined;
    };
    return {
      practice: last("chart-hands", "Practice"),
      threeMinutes: last("chart-hands", "3 Minutes"),
      timed: last("chart-timed", "3 Minutes"),
      visits: last("chart-store", "Store visits"),
      spins: last("chart-wheel", "Spins"),
      won: last("chart-wheel", "Coins won"),
      refills: last("chart-refills", "Free refills"),
      days: Chart.getChart(document.getElementById("chart-hands")).data.labels.length,
    };
  });
  assert.deepEqual(today, { practice: 7, threeMinutes: 3, timed: 1, visits: 1, spins: 1, won: 250, refills: 1, days: 30 });
  const csv = await page.evaluate(async () => (await fetch("/v1/console/analytics.csv")).text());
  assert.match(csv.split("\r\n")[0], /^day,"hands Practice"/);
  assert.match(csv.trim().split("\r\n").at(-1), /^\d{4}-\d\d-\d\d,7,3,0,1,0,1,/);
  noProblems(page);
  await page.close();
});

test("a name renamed on the board is what the players see", async () => {
  const rude = await player(server.base, "browser-rude", "Rude Name");
  const other = await player(server.base, "browser-other", "Fair Player");
  // Rude first: at worst a tie with the other's empty game, which it reached first.
  const played = await rude.playTimed("Top 10 minutes", 30);
  await other.playTimed("Top 10 minutes", 0);
  const page = await newPage();
  await page.goto(server.base + "/console/leaderboards.html", { waitUntil: "networkidle0" });
  await page.waitForSelector('body[data-loaded="true"]');
  await page.click("#tab-10");
  await page.waitForSelector(`tr[data-player="${rude.id}"]`);
  await page.type("#search", "rude");
  await page.click('#search-form button[type="submit"]');
  await page.waitForFunction(() => document.querySelectorAll("#rows tr").length === 1);
  const input = `tr[data-player="${rude.id}"] input`;
  await page.click(input, { clickCount: 3 });
  await page.type(input, "Renamed Player");
  await page.click(`tr[data-player="${rude.id}"] button[type="submit"]`);
  await page.waitForFunction(() => /is now shown as/.test(document.getElementById("page-message").textContent));
  const board = await other.board("Top 10 minutes");
  assert.equal(board.rows[0].display_name, "Renamed Player");
  assert.equal(board.rows[0].value, played.score);
  noProblems(page);
  await page.close();
});

test("a board's refused records are shown and a season reset empties it", async () => {
  const cheat = await player(server.base, "browser-season-0123456789", "Season Tester");
  const game = await cheat.playTimed("Top 3 minutes", 5);
  assert.equal(await cheat.refusal("POST", `/v1/timed-games/${game.game_id}/record`, { hands: [] }), "already_recorded");
  assert.equal(
    await cheat.refusal("POST", "/v1/me/statistics", { statistics: [{ name: "Top 3 minutes", value: 9999 }] }),
    "ranked_board",
  );
  const page = await newPage();
  await page.goto(server.base + "/console/leaderboards.html", { waitUntil: "networkidle0" });
  await page.waitForSelector('body[data-loaded="true"]');
  await page.waitForSelector('#refusals tr[data-reason="ranked_board"]');
  const refused = await page.$$eval("#refusals tr", (rows) =>
    rows.map((r) => [r.dataset.reason, r.querySelector("td.num").textContent]),
  );
  assert.deepEqual(refused, [["already_recorded", "1"], ["ranked_board", "1"]]);
  assert.equal(await page.$eval("#refusals-summary", (e) => e.textContent), '2 records refused on "Top 3 minutes".');

  // The reset asks first; keeping the board changes nothing.
  await page.click("#season-reset");
  assert.match(await page.$eval("#season-question", (e) => e.textContent), /^Remove all \d+ scores? of "Top 3 minutes"\?$/);
  await page.click("#season-no");
  assert.ok((await cheat.board("Top 3 minutes")).rows.length > 0);
  await page.click("#season-reset");
  await page.click("#season-yes");
  await page.waitForFunction(() => /A new season on "Top 3 minutes"/.test(document.getElementById("page-message").textContent));
  assert.match(await page.$eval("#page-message", (e) => e.textContent), /: \d+ scores? removed\.$/);
  assert.equal(await page.$eval("#rows", (e) => e.textContent), "No rows.");
  assert.deepEqual((await cheat.board("Top 3 minutes")).rows, []);
  assert.equal(await page.$eval("#season-confirm", (e) => e.hidden), true);
  noProblems(page);
  await page.close();
});
