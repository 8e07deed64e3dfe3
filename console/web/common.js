// Shared by every console page: the API call with the session's CSRF token, the
// page start (sends a signed-out visitor to the sign-in page) and DOM helpers that
// only ever set text, never markup, since names come from players.
"use strict";

const VC = (() => {
  const API = "/v1/console";
  let csrf = "";

  class ApiError extends Error {
    constructor(status, body) {
      const err = (body && body.error) || {};
      super(err.message || `The server answered ${status}.`);
      this.status = status;
      this.code = err.code || "http_" + status;
      this.fields = err.fields || {};
    }
  }

  async function call(method, path, body) {
    const headers = { Accept: "application/json" };
    if (method !== "GET") headers["X-CSRF-Token"] = csrf;
    if (body !== undefined) headers["Content-Type"] = "application/json";
    let response;
    try {
      response = await fetch(API + path, {
        method,
        headers,
        credentials: "same-origin",
        body: body === undefined ? undefined : JSON.stringify(body),
      });
    } catch (e) {
      throw new ApiError(0, { error: { code: "network", message: "The server cannot be reached." } });
    }
    const text = await response.text();
    let json = null;
    if (text) {
      try {
        json = JSON.parse(text);
      } catch (e) {
        json = null;
      }
    }
    if (response.status === 401 && path !== "/session") {
      location.assign("/console/");
      throw new ApiError(401, json);
    }
    if (!response.ok) throw new ApiError(response.status, json);
    return json;
  }

  // Element builder: attributes as properties or attributes, children as nodes or text.
  function el(tag, attrs, ...children) {
    const node = document.createElement(tag);
    for (const [k, v] of Object.entries(attrs || {})) {
      if (v === undefined || v === null || v === false) continue;
      if (k === "class") node.className = v;
      else if (k === "text") node.textContent = v;
      else if (k.startsWith("on")) node.addEventListener(k.slice(2), v);
      else if (k in node && typeof v !== "string") node[k] = v;
      else node.setAttribute(k, v === true ? "" : String(v));
    }
    for (const c of children.flat()) {
      if (c === undefined || c === null || c === false) continue;
      node.append(c instanceof Node ? c : document.createTextNode(String(c)));
    }
    return node;
  }

  function show(target, text, kind) {
    const node = typeof target === "string" ? document.getElementById(target) : target;
    node.textContent = text || "";
    node.className = "message" + (text ? " " + (kind || "error") : "");
  }

  function when(iso) {
    if (!iso) return "—";
    const d = new Date(iso);
    if (Number.isNaN(d.getTime())) return iso;
    return d.toISOString().replace("T", " ").replace(/\.\d+Z$/, " UTC").replace(/Z$/, " UTC");
  }

  const PAGES = [
    ["values", "Remote values", "/console/values.html"],
    ["analytics", "Analytics", "/console/analytics.html"],
    ["leaderboards", "Leaderboards", "/console/leaderboards.html"],
    ["players", "Players", "/console/players.html"],
  ];

  // One header for every signed-in page.
  function header() {
    const current = document.body.dataset.page;
    const nav = el(
      "nav",
      { "aria-label": "Console pages" },
      PAGES.map(([id, title, href]) =>
        el("a", { href, "aria-current": id === current ? "page" : undefined, text: title }),
      ),
    );
    const bar = el(
      "header",
      { class: "top" },
      el("span", { class: "brand", text: "Vantorel console" }),
      nav,
      el("span", { class: "who", id: "who" }),
      el("button", { type: "button", class: "secondary", id: "sign-out", text: "Sign out" }),
    );
    const skip = el("a", { class: "skip", href: "#main", text: "Skip to the page" });
    document.body.prepend(skip, bar);
  }

  // Every signed-in page starts here: fetches the session (and its CSRF token) or
  // goes to the sign-in page.
  async function start() {
    header();
    let session;
    try {
      session = await call("GET", "/session");
    } catch (e) {
      location.assign("/console/");
      return null;
    }
    csrf = session.csrf;
    const who = document.getElementById("who");
    if (who) who.textContent = "Signed in as " + session.operator;
    const out = document.getElementById("sign-out");
    if (out) {
      out.addEventListener("click", async () => {
        try {
          await call("DELETE", "/session");
        } finally {
          location.assign("/console/");
        }
      });
    }
    return session;
  }

  function setCsrf(token) {
    csrf = token;
  }

  return { call, el, show, when, start, setCsrf, ApiError };
})();
