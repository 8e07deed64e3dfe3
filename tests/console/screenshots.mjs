// Writes the console's screenshots for the docs: node tests/console/screenshots.mjs
// SERVER_BINARY OUTPUT_FOLDER. A new server with a few scripted players.
import path from "node:path";

import { launch, openPage, signIn } from "./browser.mjs";
import { player, startServer } from "./server.mjs";

const [bin, out] = process.argv.slice(2);
process.env.VANTOREL_SERVER_BIN = bin;
// Its 24 players are created from one address, past the new accounts' limit a public server keeps.
const server = await startServer(["--no-rate-limits"]);
const names = ["LuckyAce", "RoyalFlush99", "Dealer Dan", "Queenie", "Jackpot Jill", "Poker Pete", "Ace High", "Full House Fran"];
for (let i = 0; i < 24; i++) {
  const p = await player(server.base, "shot-" + i, names[i % names.length] + (i >= names.length ? " " + i : ""));
  await p.playTimed("Top 3 minutes", 4 + ((i * 7) % 30));
  if (i % 2) await p.playTimed("Top 10 minutes", 10 + ((i * 11) % 28));
  const items = [];
  for (let h = 0; h < 10 + i; h++)
    items.push({ kind: "event", name: "hand_played", parameter: "gametype", value: ["Practice", "3 Minutes", "10 Minutes"][h % 3] });
  items.push({ kind: "screen", name: i % 2 ? "3 Minutes" : "10 Minutes", screen_class: "" });
  items.push({ kind: "screen", name: "Store", screen_class: "" });
  items.push({ kind: "event", name: "free_wheel_spin", parameter: "win", value: 50 * (1 + (i % 5)) });
  if (i % 3 === 0) items.push({ kind: "event", name: "buy_clicked", parameter: "productid", value: "standard_4.99" });
  await p.report(items);
}
const browser = await launch();
const page = await openPage(browser, server.base);
await page.goto(server.base + "/console/", { waitUntil: "networkidle0" });
await page.screenshot({ path: path.join(out, "console-signin.png") });
await signIn(page, server.base, server.token, "alice");
for (const name of ["values", "analytics", "leaderboards", "players"]) {
  await page.goto(`${server.base}/console/${name}.html`, { waitUntil: "networkidle0" });
  if (name === "players") {
    await page.type("#lookup", "Queenie");
    await page.click('#lookup-form button[type="submit"]');
    await page.waitForSelector("#matches a");
    await page.click("#matches a");
    await page.waitForSelector("#player-panel:not([hidden])");
  }
  await page.screenshot({ path: path.join(out, `console-${name}.png`) });
}
await page.setViewport({ width: 390, height: 844 });
await page.goto(server.base + "/console/values.html", { waitUntil: "networkidle0" });
await page.screenshot({ path: path.join(out, "console-values-phone.png") });
await browser.close();
await server.stop();
