"use strict";

// The analytics page: the server's daily aggregates drawn with Chart.js. The
// charts' data stays reachable through Chart.getChart(canvas) for the tests.
(() => {
  const { call, el, show } = VC;
  const COLOURS = ["#1c5fd1", "#e07b00", "#2e9d55", "#b3261e", "#7b4bc4", "#00838f", "#8d6e63", "#c2185b"];

  function datasets(series, type) {
    return Object.entries(series).map(([label, data], i) => ({
      label,
      data,
      type,
      backgroundColor: COLOURS[i % COLOURS.length],
      borderColor: COLOURS[i % COLOURS.length],
    }));
  }

  function draw(id, type, labels, sets, options) {
    const canvas = document.getElementById(id);
    const old = Chart.getChart(canvas);
    if (old) old.destroy();
    return new Chart(canvas, {
      type,
      data: { labels, datasets: sets },
      options: Object.assign(
        {
          responsive: true,
          maintainAspectRatio: false,
          animation: false,
          interaction: { mode: "index", intersect: false },
          scales: { y: { beginAtZero: true, ticks: { precision: 0 } } },
        },
        options || {},
      ),
    });
  }

  const stacked = { scales: { x: { stacked: true }, y: { stacked: true, beginAtZero: true, ticks: { precision: 0 } } } };
  const sum = (list) => list.reduce((a, b) => a + b, 0);

  function render(a) {
    const days = a.days.map((d) => d.slice(5));
    document.getElementById("range").textContent =
      `From ${a.days[0]} to ${a.days[a.days.length - 1]} (UTC). ` +
      `${a.events_total.toLocaleString("en")} events stored; figures computed in ${a.computed_ms} ms.` +
      (a.events_not_counted_yet
        ? ` ${a.events_not_counted_yet.toLocaleString("en")} events stored before the console's first start are still being counted.`
        : "");

    draw("chart-hands", "bar", days, datasets(a.hands_by_mode), stacked);
    draw("chart-timed", "bar", days, datasets(a.timed_games));
    const boards = Object.keys(a.score_distribution);
    const first = a.score_distribution[boards[0]] || { labels: [] };
    draw(
      "chart-scores",
      "bar",
      first.labels,
      boards.map((b, i) => ({
        label: b,
        data: a.score_distribution[b].players,
        backgroundColor: COLOURS[i % COLOURS.length],
      })),
      { interaction: { mode: "index", intersect: false } },
    );
    draw("chart-store", "line", days, datasets({ "Store visits": a.store_visits, "Store panel shown": a.store_popups }));
    draw(
      "chart-purchases",
      "bar",
      days,
      datasets(
        Object.assign(
          {},
          ...Object.entries(a.purchases_by_product).map(([p, d]) => ({ [p + " (validated)"]: d })),
          ...Object.entries(a.buy_clicks_by_product).map(([p, d]) => ({ [p + " (buy clicked)"]: d })),
        ),
      ),
    );
    draw("chart-refills", "bar", days, datasets({ "Free refills": a.free_refills.count }));
    draw(
      "chart-wheel",
      "bar",
      days,
      [
        { label: "Spins", data: a.wheel_spins.count, backgroundColor: COLOURS[0], yAxisID: "y" },
        { label: "Coins won", data: a.wheel_spins.coins_won, type: "line", borderColor: COLOURS[1], backgroundColor: COLOURS[1], yAxisID: "y1" },
      ],
      {
        scales: {
          y: { beginAtZero: true, position: "left", ticks: { precision: 0 } },
          y1: { beginAtZero: true, position: "right", grid: { drawOnChartArea: false } },
        },
      },
    );
    draw("chart-shares", "line", days, datasets(a.shares));

    const rows = [
      ...Object.entries(a.hands_by_mode).map(([m, d]) => [`Hands played (${m})`, sum(d)]),
      ...Object.entries(a.timed_games).map(([m, d]) => [`Timed games started (${m})`, sum(d)]),
      ["Store visits", sum(a.store_visits)],
      ["Store panel shown", sum(a.store_popups)],
      ...Object.entries(a.buy_clicks_by_product).map(([p, d]) => [`Buy clicked: ${p}`, sum(d)]),
      ...Object.entries(a.purchases_by_product).map(([p, d]) => [`Purchases validated: ${p}`, sum(d)]),
      ["Free refills", sum(a.free_refills.count)],
      ["Free refill coins", sum(a.free_refills.coins)],
      ["Wheel spins", sum(a.wheel_spins.count)],
      ["Wheel coins won", sum(a.wheel_spins.coins_won)],
      ...Object.entries(a.shares).map(([k, d]) => [`Shares ${k}`, sum(d)]),
    ];
    document
      .getElementById("totals")
      .replaceChildren(
        ...rows.map(([k, v]) =>
          el("tr", {}, el("th", { scope: "row", text: k }), el("td", { class: "num", text: v.toLocaleString("en") })),
        ),
      );
  }

  document.addEventListener("DOMContentLoaded", async () => {
    if (!(await VC.start())) return;
    try {
      render(await call("GET", "/analytics?days=30"));
      document.body.dataset.loaded = "true";
    } catch (e) {
      show("page-message", e.message);
    }
  });
})();
