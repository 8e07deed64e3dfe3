"use strict";

// The leaderboards page: both boards a page at a time, a search by name, the
// operator's rename or removal of an abusive display name, the board's refused
// records of timed games, and the season reset.
(() => {
  const { call, el, show } = VC;
  const PAGE = 25;
  const view = { board: "Top 3 minutes", start: 0, q: "", total: 0, size: 0 };

  function rowFor(r) {
    const nameCell = el("td", { class: "name", "data-label": "Name" }, r.display_name ? r.display_name : el("span", { class: "muted", text: "(no name)" }));
    const input = el("input", {
      type: "text",
      maxlength: "25",
      "aria-label": "New display name for player " + r.player_id,
      value: r.display_name || "",
    });
    const error = el("span", { class: "field-error", "aria-live": "polite" });
    const save = el("button", { type: "submit", text: "Rename" });
    const form = el("form", { class: "inline-edit", novalidate: true }, input, save);
    form.addEventListener("submit", async (event) => {
      event.preventDefault();
      await moderate(r, input.value.trim(), error);
    });
    const remove = el("button", {
      type: "button",
      class: "danger",
      text: "Remove name",
      "aria-label": "Remove the display name of player " + r.player_id,
      onclick: () => moderate(r, null, error),
    });
    form.append(remove);
    return el(
      "tr",
      { "data-player": r.player_id },
      el("td", { class: "num", "data-label": "Place", text: r.position + 1 }),
      nameCell,
      el("td", { class: "num", "data-label": "Score", text: r.score.toLocaleString("en") }),
      el("td", { "data-label": "Player id" }, el("code", { text: r.player_id })),
      el("td", {}, form, error),
    );
  }

  async function moderate(r, name, error) {
    error.textContent = "";
    if (name !== null && !name) {
      error.textContent = "Type a new name, or use Remove name.";
      return;
    }
    try {
      const answer = await call("POST", `/players/${encodeURIComponent(r.player_id)}/display-name`, {
        display_name: name,
      });
      show(
        "page-message",
        answer.display_name
          ? `Player ${r.player_id} is now shown as "${answer.display_name}".`
          : `The name of player ${r.player_id} was removed; the game gives them a new one at their next sign-in.`,
        "ok",
      );
      await load();
    } catch (e) {
      error.textContent = e.message;
    }
  }

  async function load() {
    const params = new URLSearchParams({ board: view.board, start: view.start, count: PAGE });
    if (view.q) params.set("q", view.q);
    const answer = await call("GET", "/leaderboards?" + params);
    view.total = answer.total;
    view.size = answer.size;
    document.getElementById("rows").replaceChildren(...answer.rows.map(rowFor));
    if (!answer.rows.length)
      document.getElementById("rows").append(el("tr", {}, el("td", { colspan: 5, class: "muted", text: "No rows." })));
    document.getElementById("summary").textContent = view.q
      ? `${answer.total} players on "${view.board}" whose name holds "${view.q}".`
      : `${answer.size} players on "${view.board}".`;
    const last = Math.min(view.start + answer.rows.length, answer.total);
    document.getElementById("page-info").textContent = answer.rows.length
      ? `Rows ${view.start + 1}–${last} of ${answer.total}`
      : "";
    document.getElementById("prev").disabled = view.start === 0;
    document.getElementById("next").disabled = view.start + PAGE >= answer.total;
  }

  // The server's refusal codes, in words.
  const REASONS = {
    record_too_fast: "Hands faster than the table deals and reveals",
    record_outside_window: "Hands outside the game's time",
    record_expired: "Sent after the limit for a late record",
    not_your_game: "Another player's game",
    already_recorded: "The same game sent again",
    ranked_board: "A score posted directly, not played",
    invalid_request: "A record the table cannot make",
  };

  async function loadRefusals() {
    const answer = await call("GET", "/timed-refusals");
    const mine = answer.refusals.filter((r) => r.board === view.board);
    const total = mine.reduce((sum, r) => sum + r.count, 0);
    document.getElementById("refusals").replaceChildren(
      ...mine.map((r) =>
        el(
          "tr",
          { "data-reason": r.reason },
          el("td", { "data-label": "Why", text: REASONS[r.reason] || r.reason }),
          el("td", { "data-label": "Code" }, el("code", { text: r.reason })),
          el("td", { class: "num", "data-label": "Records", text: r.count.toLocaleString("en") }),
        ),
      ),
    );
    document.getElementById("refusals-summary").textContent = total
      ? `${total.toLocaleString("en")} record${total === 1 ? "" : "s"} refused on "${view.board}".`
      : `No record refused on "${view.board}".`;
  }

  function askReset(open) {
    document.getElementById("season-confirm").hidden = !open;
    document.getElementById("season-reset").hidden = open;
    if (open) {
      document.getElementById("season-question").textContent =
        `Remove all ${view.size.toLocaleString("en")} score${view.size === 1 ? "" : "s"} of "${view.board}"?`;
      document.getElementById("season-no").focus();
    }
  }

  async function resetBoard() {
    const board = view.board;
    try {
      const answer = await call("POST", "/leaderboards/reset", { board });
      askReset(false);
      await go({ start: 0 });
      const n = answer.removed;
      show("page-message", `A new season on "${board}": ${n.toLocaleString("en")} score${n === 1 ? "" : "s"} removed.`, "ok");
    } catch (e) {
      askReset(false);
      show("page-message", e.message);
    }
  }

  async function go(change) {
    Object.assign(view, change);
    show("page-message", "");
    try {
      await load();
      await loadRefusals();
    } catch (e) {
      show("page-message", e.message);
    }
  }

  function selectTab(tab) {
    for (const t of document.querySelectorAll('[role="tab"]')) {
      const on = t === tab;
      t.setAttribute("aria-selected", on ? "true" : "false");
      t.tabIndex = on ? 0 : -1;
    }
    document.getElementById("board-panel").setAttribute("aria-labelledby", tab.id);
    askReset(false);
    go({ board: tab.dataset.board, start: 0 });
  }

  document.addEventListener("DOMContentLoaded", async () => {
    if (!(await VC.start())) return;
    const tabs = [...document.querySelectorAll('[role="tab"]')];
    for (const tab of tabs) {
      tab.addEventListener("click", () => selectTab(tab));
      tab.addEventListener("keydown", (event) => {
        if (event.key !== "ArrowRight" && event.key !== "ArrowLeft") return;
        const next = tabs[(tabs.indexOf(tab) + (event.key === "ArrowRight" ? 1 : tabs.length - 1)) % tabs.length];
        next.focus();
        selectTab(next);
      });
    }
    document.getElementById("search-form").addEventListener("submit", (event) => {
      event.preventDefault();
      go({ q: document.getElementById("search").value.trim(), start: 0 });
    });
    document.getElementById("clear").addEventListener("click", () => {
      document.getElementById("search").value = "";
      go({ q: "", start: 0 });
    });
    document.getElementById("prev").addEventListener("click", () => go({ start: Math.max(0, view.start - PAGE) }));
    document.getElementById("next").addEventListener("click", () => go({ start: view.start + PAGE }));
    document.getElementById("season-reset").addEventListener("click", () => askReset(true));
    document.getElementById("season-no").addEventListener("click", () => askReset(false));
    document.getElementById("season-yes").addEventListener("click", resetBoard);
    await go({});
    document.body.dataset.loaded = "true";
  });
})();
