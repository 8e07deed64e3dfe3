// Starts vantorel-server on a free loopback port with a new database and an
// operator token, and speaks the game's HTTP API for the tests' scripted players.
// VANTOREL_BROWSER_DB=postgresql puts the database in a schema of its own on the
// test cluster that VANTOREL_TEST_PG names (scripts/pg_test_cluster.sh).
import { execFileSync, spawn } from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import readline from "node:readline";

const onPostgres = process.env.VANTOREL_BROWSER_DB === "postgresql";

// Why the tests cannot run here; empty when they can.
export const unavailable =
  onPostgres && !process.env.VANTOREL_TEST_PG
    ? "VANTOREL_TEST_PG is not set (eval \"$(scripts/pg_test_cluster.sh start)\" starts a test server)"
    : "";

function psql(sql) {
  execFileSync("psql", ["-X", "-q", "-v", "ON_ERROR_STOP=1", "-d", process.env.VANTOREL_TEST_PG, "-c", sql], {
    stdio: ["ignore", "ignore", "inherit"],
  });
}

// The port a started vantorel-server listens on, from its "listening" log line on
// standard error; every line goes to `log` (for the error when it never comes).
export function listeningPort(child, log) {
  return new Promise((resolve, reject) => {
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
}

// `flags` go to the server as well (the screenshots' many players from one address need "--no-rate-limits").
export async function startServer(flags = []) {
  const bin = process.env.VANTOREL_SERVER_BIN;
  if (!bin) throw new Error("VANTOREL_SERVER_BIN names the vantorel-server to test");
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), "vantorel-console-test-"));
  const token = "console-browser-test-token-" + process.pid;
  fs.writeFileSync(path.join(folder, "operator-token"), token + "\n", { mode: 0o600 });
  const schema = "vantorel_browser_" + process.pid;
  const env = { ...process.env };
  let db = "sqlite:" + path.join(folder, "server.sqlite3");
  if (onPostgres) {
    psql(`CREATE SCHEMA ${schema}`);
    db = process.env.VANTOREL_TEST_PG;
    env.PGOPTIONS = `-c search_path=${schema}`;
  }
  const child = spawn(
    bin,
    [
      "--listen", "127.0.0.1:0",
      "--db", db,
      "--operator-token-file", path.join(folder, "operator-token"),
      ...flags,
    ],
    { stdio: ["ignore", "ignore", "pipe"], env },
  );
  const log = [];
  const port = await listeningPort(child, log);
  const base = `http://127.0.0.1:${port}`;
  return {
    base,
    token,
    log,
    async stop() {
      child.kill("SIGTERM");
      await new Promise((resolve) => (child.exitCode !== null ? resolve() : child.on("exit", resolve)));
      fs.rmSync(folder, { recursive: true, force: true });
      if (onPostgres) psql(`DROP SCHEMA ${schema} CASCADE`);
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

// One player of the game, as its HTTP backend client talks to the server; the
// test's short name for the player is padded to the 16 bytes a login id needs.
export async function player(base, customId, name) {
  const id = customId.length >= 16 ? customId : customId + "-".padEnd(16 - customId.length, "0");
  const login = await call(base, "POST", "/v1/login", { title_id: "vantorel-local", custom_id: id, create_account: true });
  const ticket = login.session_ticket;
  if (name) await call(base, "PUT", "/v1/me/display-name", { display_name: name }, ticket);
  return {
    id: login.player_id,
    // A timed game on `board` as the game plays it: started at the server, then
    // its record of `hands` hands (all five cards held, at the table's pace)
    // sent at once.
    // Answers the server's replay: hands, mistakes, score, best; and the game's id.
    playTimed: async (board, hands) => {
      const game = await call(base, "POST", "/v1/timed-games", { board }, ticket);
      const record = Array.from({ length: hands }, (_, i) => ({ held: [0, 1, 2, 3, 4], at_ms: 750 * (i + 1) }));
      const result = await call(base, "POST", `/v1/timed-games/${game.game_id}/record`, { hands: record }, ticket);
      return { ...result, game_id: game.game_id };
    },
    // What a cheat tries: the error code of the server's refusal.
    refusal: async (method, route, body) => {
      try {
        await call(base, method, route, body, ticket);
        return "";
      } catch (e) {
        return JSON.parse(e.message.slice(e.message.indexOf("{"))).error.code;
      }
    },
    report: (items) => call(base, "POST", "/v1/analytics", { items }, ticket),
    remoteValues: () => call(base, "GET", "/v1/remote-values", undefined, ticket),
    board: (board) => call(base, "GET", `/v1/leaderboards/${encodeURIComponent(board)}?start=0&count=10`, undefined, ticket),
  };
}
