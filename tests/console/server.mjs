// Starts vantorel-server on a free loopback port with a new database and an
// operator token, and speaks the game's HTTP API for the tests' scripted players.
import { spawn } from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import readline from "node:readline";

export async function startServer() {
  const bin = process.env.VANTOREL_SERVER_BIN;
  if (!bin) throw new Error("VANTOREL_SERVER_BIN names the vantorel-server to test");
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), "vantorel-console-test-"));
  const token = "console-browser-test-token-" + process.pid;
  fs.writeFileSync(path.join(folder, "operator-token"), token + "\n", { mode: 0o600 });
  const child = spawn(
    bin,
    [
      "--listen", "127.0.0.1:0",
      "--db", "sqlite:" + path.join(folder, "server.sqlite3"),
      "--operator-token-file", path.join(folder, "operator-token"),
    ],
    { stdio: ["ignore", "ignore", "pipe"] },
  );
  const log = [];
  const port = await new Promise((resolve, reject) => {
    const timer = setTimeout(() => reject(new Error("the server did not start:\n" + log.join("\n"))), 20000);
    child.on("exit", (code) => reject(new Error(`the server ended (${code}):\n` + log.join("\n"))));
    readline.createInterface({ input: child.stderr }).on("line", (line) => {
      log.push(line);
      try {
        const entry = JSON.parse(line);
        if (entry.event === "listening") {
          clearTimeout(timer);
          resolve(entry.port);
        }
      } catch {
        // not a log line of ours
      }
    });
  });
  const base = `http://127.0.0.1:${port}`;
  return {
    base,
    token,
    log,
    async stop() {
      child.kill("SIGTERM");
      await new Promise((resolve) => (child.exitCode !== null ? resolve() : child.on("exit", resolve)));
      fs.rmSync(folder, { recursive: true, force: true });
    },
  };
}

async function call(base, method, route, body, ticket) {
  const headers = { Accept: "application/json" };
  if (body !== undefined) headers["Content-Type"] = "application/json";
  if (ticket) headers.Authorization = "Bearer " + ticket;
  const response = await fetch(base + route, { method, headers, body: body === undefined ? undefined : JSON.stringify(body) });
  const text = await response.text();
  const json = text ? JSON.parse(text) : null;
  if (!response.ok) throw new Error(`${method} ${route}: ${response.status} ${text}`);
  return json;
}

// One player of the game, as its HTTP backend client talks to the server.
export async function player(base, customId, name) {
  const login = await call(base, "POST", "/v1/login", { title_id: "vantorel-local", custom_id: customId, create_account: true });
  const ticket = login.session_ticket;
  if (name) await call(base, "PUT", "/v1/me/display-name", { display_name: name }, ticket);
  return {
    id: login.player_id,
    postScore: (board, value) => call(base, "POST", "/v1/me/statistics", { statistics: [{ name: board, value }] }, ticket),
    report: (items) => call(base, "POST", "/v1/analytics", { items }, ticket),
    remoteValues: () => call(base, "GET", "/v1/remote-values", undefined, ticket),
    board: (board) => call(base, "GET", `/v1/leaderboards/${encodeURIComponent(board)}?start=0&count=10`, undefined, ticket),
  };
}
