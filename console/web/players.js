"use strict";

// The players page: look a player up by display name or id and show what the
// server holds for them.
(() => {
  const { call, el, show, when } = VC;

  function facts(id, pairs) {
    document
      .getElementById(id)
      .replaceChildren(...pairs.flatMap(([k, v]) => [el("dt", { text: k }), el("dd", { text: v === "" || v === undefined || v === null ? "—" : v })]));
  }

  function emptyRow(body, columns, text) {
    body.append(el("tr", {}, el("td", { colspan: columns, class: "muted", text })));
  }

  async function open(playerId) {
    show("page-message", "");
    let p;
    try {
      p = await call("GET", "/players/" + encodeURIComponent(playerId));
    } catch (e) {
      show("page-message", e.message);
      return;
    }
    document.getElementById("player-panel").hidden = false;
    document.getElementById("t-player").textContent = "Player " + (p.display_name || "(no name)");
    facts("facts", [
      ["Player id", p.player_id],
      ["Display name", p.display_name],
      ["First login", when(p.created_at)],
      ["Last login", when(p.last_login_at)],
      ["Hands played", p.hands_played],
    ]);
    facts("balances", [
      ["Credit", p.balances.Credit],
      ["Hands played", p.balances.HandPlayed],
      ["Last free spin", p.balances.LastFreeSpin],
      ["Saved", when(p.balances_updated_at)],
    ]);
    facts("stats", p.statistics.length ? p.statistics.map((s) => [s.name, s.value.toLocaleString("en")]) : [["Timed games", "none yet"]]);
    const purchases = document.getElementById("purchases");
    purchases.replaceChildren(
      ...p.purchases.map((x) =>
        el(
          "tr",
          {},
          el("td", { text: when(x.at) }),
          el("td", {}, el("code", { text: x.product_id })),
          el("td", { class: "num", text: x.price === null ? "—" : `${(x.price / 100).toFixed(2)} ${x.currency}` }),
          el("td", { text: x.validated ? "validated" : "not validated: " + (x.reason || "") }),
        ),
      ),
    );
    if (!p.purchases.length) emptyRow(purchases, 4, "No purchases.");
    const moderation = document.getElementById("moderation");
    moderation.replaceChildren(
      ...p.moderation.map((m) =>
        el(
          "tr",
          {},
          el("td", { text: when(m.at) }),
          el("td", { text: m.operator }),
          el("td", { text: m.old_name || "(none)" }),
          el("td", { text: m.new_name || "(removed)" }),
        ),
      ),
    );
    if (!p.moderation.length) emptyRow(moderation, 4, "None.");
    document.getElementById("player-panel").focus?.();
  }

  async function lookup(event) {
    event.preventDefault();
    show("page-message", "");
    const q = document.getElementById("lookup").value.trim();
    if (!q) {
      show("page-message", "Type a display name or a player id.");
      return;
    }
    try {
      const answer = await call("GET", "/players?" + new URLSearchParams({ q }));
      const body = document.getElementById("matches");
      body.replaceChildren(
        ...answer.players.map((p) =>
          el(
            "tr",
            {},
            el(
              "td",
              {},
              el("a", {
                href: "#" + p.player_id,
                text: p.display_name || "(no name)",
                onclick: (e) => {
                  e.preventDefault();
                  open(p.player_id);
                },
              }),
            ),
            el("td", {}, el("code", { text: p.player_id })),
            el("td", { text: when(p.last_login_at) }),
          ),
        ),
      );
      if (!answer.players.length) emptyRow(body, 3, "No player has that name or id.");
      document.getElementById("matches-panel").hidden = false;
      if (answer.players.length === 1) await open(answer.players[0].player_id);
    } catch (e) {
      show("page-message", e.message);
    }
  }

  document.addEventListener("DOMContentLoaded", async () => {
    if (!(await VC.start())) return;
    document.getElementById("lookup-form").addEventListener("submit", lookup);
    if (location.hash.length > 1) open(decodeURIComponent(location.hash.slice(1)));
  });
})();
