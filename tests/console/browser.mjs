// Headless Chromium for the console's browser tests: Debian's chromium from PATH
// (never a downloaded browser), a new empty profile, nothing fetched from outside.
import { execFileSync } from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { createRequire } from "node:module";

const require = createRequire(import.meta.url);
const consoleDir = process.env.VANTOREL_CONSOLE_DIR || path.resolve(path.dirname(new URL(import.meta.url).pathname), "../../console");
const puppeteer = require(path.join(consoleDir, "node_modules", "puppeteer-core"));

export function findChromium() {
  for (const name of ["chromium", "chromium-browser"]) {
    try {
      return execFileSync("sh", ["-c", `command -v ${name}`], { encoding: "utf8" }).trim();
    } catch {
      // try the next name
    }
  }
  throw new Error("No chromium on PATH: run scripts/deps.sh");
}

export async function launch() {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), "vantorel-console-profile-"));
  const args = [
    "--headless",
    "--disable-gpu",
    "--no-first-run",
    "--disable-background-networking",
    "--disable-component-update",
    "--disable-sync",
    "--window-size=1280,720",
  ];
  // Chromium's sandbox cannot start as root; anyone else keeps it.
  if (typeof process.getuid === "function" && process.getuid() === 0) args.push("--no-sandbox");
  const browser = await puppeteer.launch({
    executablePath: findChromium(),
    headless: false, // --headless is passed above, as is
    userDataDir: profile,
    args,
    defaultViewport: { width: 1280, height: 720 },
  });
  // A close that does not finish (a loaded machine) must not leave the browser
  // running after the tests: it runs detached and would outlive them.
  const close = browser.close.bind(browser);
  const child = browser.process();
  browser.close = async () => {
    try {
      await Promise.race([close(), new Promise((resolve) => setTimeout(resolve, 10000).unref())]);
    } finally {
      if (child && child.exitCode === null && child.signalCode === null) child.kill("SIGKILL");
      fs.rmSync(profile, { recursive: true, force: true });
    }
  };
  return browser;
}

// A page that fails the test on any request that leaves this server, and on
// any error the page's scripts raise.
// Each page has a context of its own, so no sign-in carries over from another.
export async function openPage(browser, base) {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  const problems = [];
  const origin = new URL(base).origin;
  await page.setRequestInterception(true);
  page.on("request", (request) => {
    if (new URL(request.url()).origin !== origin) {
      problems.push("outside request: " + request.url());
      request.abort();
    } else {
      request.continue();
    }
  });
  page.on("pageerror", (error) => problems.push("page error: " + error.message));
  page.problems = problems;
  return page;
}

export async function signIn(page, base, token, who = "tester") {
  await page.goto(base + "/console/", { waitUntil: "networkidle0" });
  await page.type("#operator", who);
  await page.type("#token", token);
  await Promise.all([page.waitForNavigation({ waitUntil: "networkidle0" }), page.click("#signin-button")]);
}
