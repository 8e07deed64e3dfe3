"use strict";

document.addEventListener("DOMContentLoaded", async () => {
  // Already signed in: straight to the first page.
  try {
    await VC.call("GET", "/session");
    location.assign("/console/values.html");
    return;
  } catch (e) {
    // not signed in: stay here
  }
  const form = document.getElementById("signin-form");
  const operator = document.getElementById("operator");
  const token = document.getElementById("token");
  operator.focus();
  form.addEventListener("submit", async (event) => {
    event.preventDefault();
    VC.show("signin-message", "");
    if (!operator.value.trim() || !token.value) {
      VC.show("signin-message", "Enter your name and the operator token.");
      return;
    }
    const button = document.getElementById("signin-button");
    button.disabled = true;
    try {
      await VC.call("POST", "/session", { operator: operator.value.trim(), token: token.value });
      location.assign("/console/values.html");
    } catch (e) {
      VC.show("signin-message", e.message);
      token.select();
    } finally {
      button.disabled = false;
    }
  });
});
