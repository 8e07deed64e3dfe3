"use strict";

// The remote values page: one row per key the game reads, checked by type and
// range as the operator types (the server checks again before it saves).
(() => {
  const { el, show, call, when } = VC;
  let state = null; // the last answer of GET /remote-values
  const inputs = new Map(); // key -> { input, error, spec }

  function check(spec, raw) {
    if (spec.type === "boolean") return raw === "true" || raw === "false" ? null : "Choose true or false.";
    if (spec.type === "text") {
      if (raw.length < (spec.min_length || 0) || raw.length > (spec.max_length || 1000))
        return `Between ${spec.min_length} and ${spec.max_length} characters.`;
      if (spec.pattern && !new RegExp("^(?:" + spec.pattern + ")$").test(raw)) return spec.pattern_help;
      return null;
    }
    const text = raw.trim();
    if (!/^-?\d+(\.\d+)?$/.test(text)) return spec.type === "integer" ? "A whole number." : "A number.";
    const n = Number(text);
    if (spec.type === "integer" && !Number.isInteger(n)) return "A whole number.";
    if (n < spec.min || n > spec.max) return `Between ${spec.min} and ${spec.max}.`;
    return null;
  }

  function parse(spec, raw) {
    if (spec.type === "boolean") return raw === "true";
    if (spec.type === "text") return raw;
    return Number(raw.trim());
  }

  function format(spec, value) {
    if (value === null || value === undefined) return "";
    return String(value);
  }

  function validateOne(key) {
    const { input, error, spec } = inputs.get(key);
    const message = check(spec, input.value);
    error.textContent = message || "";
    input.setAttribute("aria-invalid", message ? "true" : "false");
    const live = format(spec, spec.value);
    input.closest("tr").classList.toggle("changed", input.value !== live);
    return !message;
  }

  function renderValues() {
    const body = document.getElementById("values-body");
    body.replaceChildren();
    inputs.clear();
    for (const spec of state.keys) {
      const id = "value-" + spec.key;
      const errorId = id + "-error";
      let input;
      if (spec.type === "boolean") {
        input = el(
          "select",
          { id, name: spec.key, "aria-describedby": errorId },
          el("option", { value: "true", text: "true" }),
          el("option", { value: "false", text: "false" }),
        );
      } else {
        input = el("input", {
          type: "text",
          id,
          name: spec.key,
          inputmode: spec.type === "text" ? undefined : "decimal",
          autocomplete: "off",
          "aria-describedby": errorId,
        });
      }
      input.value = format(spec, spec.value);
      const error = el("span", { class: "field-error", id: errorId, "aria-live": "polite" });
      inputs.set(spec.key, { input, error, spec });
      input.addEventListener("input", () => validateOne(spec.key));
      input.addEventListener("change", () => validateOne(spec.key));
      body.append(
        el(
          "tr",
          { "data-key": spec.key },
          el("td", { "data-label": "Key" }, el("label", { for: id }, el("code", { text: spec.key }))),
          el("td", { "data-label": "Type", text: spec.type }),
          el("td", { class: "value", "data-label": "Value" }, input, error),
          el("td", { "data-label": "Initial", text: format(spec, spec.initial) }),
          el("td", { "data-label": "What it does", text: spec.description }),
        ),
      );
    }
  }

  function renderVersions() {
    const body = document.getElementById("versions-body");
    body.replaceChildren();
    const live = state.live ? state.live.version : 0;
    document.getElementById("live-version").textContent = live ? "version " + live : "the game's initial values";
    document.getElementById("live-detail").textContent = state.live
      ? `saved by ${state.live.author} at ${when(state.live.created_at)}`
      : "No version has been saved yet.";
    for (const v of state.versions) {
      const action =
        v.version === live
          ? el("span", { class: "badge", text: "live" })
          : el("button", {
              type: "button",
              class: "secondary",
              "data-restore": v.version,
              text: "Restore",
              "aria-label": "Restore version " + v.version,
              onclick: () => restore(v.version),
            });
      body.append(
        el(
          "tr",
          {},
          el("td", { class: "num", text: v.version }),
          el("td", { text: v.author }),
          el("td", { text: when(v.created_at) }),
          el("td", { text: (v.changed || []).join(", ") || "—" }),
          el("td", { text: v.comment || "" }),
          el("td", {}, action),
        ),
      );
    }
  }

  async function load(message) {
    state = await call("GET", "/remote-values");
    renderValues();
    renderVersions();
    if (message) show("page-message", message, "ok");
  }

  async function save(event) {
    event.preventDefault();
    show("save-message", "");
    show("page-message", "");
    let ok = true;
    const values = {};
    for (const [key, { input, spec }] of inputs) {
      if (!validateOne(key)) ok = false;
      else values[key] = parse(spec, input.value);
    }
    if (!ok) {
      show("save-message", "Some values need a fix (see the messages beside them).");
      const first = document.querySelector('[aria-invalid="true"]');
      if (first) first.focus();
      return;
    }
    const button = document.getElementById("save");
    button.disabled = true;
    try {
      const answer = await call("POST", "/remote-values/versions", {
        base_version: state.live ? state.live.version : 0,
        comment: document.getElementById("comment").value,
        values,
      });
      document.getElementById("comment").value = "";
      await load(`Saved as version ${answer.version}. The game picks it up at its next fetch.`);
    } catch (e) {
      for (const [key, message] of Object.entries(e.fields || {})) {
        const entry = inputs.get(key);
        if (!entry) continue;
        entry.error.textContent = message;
        entry.input.setAttribute("aria-invalid", "true");
      }
      show("save-message", e.message);
    } finally {
      button.disabled = false;
    }
  }

  async function restore(version) {
    show("page-message", "");
    try {
      const answer = await call("POST", `/remote-values/versions/${version}/restore`, {
        base_version: state.live ? state.live.version : 0,
      });
      await load(`Version ${version} restored as version ${answer.version}.`);
    } catch (e) {
      show("page-message", e.message);
    }
  }

  document.addEventListener("DOMContentLoaded", async () => {
    if (!(await VC.start())) return;
    document.getElementById("values-form").addEventListener("submit", save);
    document.getElementById("reset").addEventListener("click", () => {
      renderValues();
      show("save-message", "");
    });
    try {
      await load();
    } catch (e) {
      show("page-message", e.message);
    }
  });
})();
