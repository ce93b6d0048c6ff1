// SPDX-License-Identifier: MIT
// Starts the page on its body with the core that the page loads before this script.
import { start } from "./page.js";

/* global createTavrelCore */
start(document.body, createTavrelCore).then((editors) => {
  window.tavrelEditors = editors;
});
if ("serviceWorker" in navigator && location.protocol.startsWith("http") &&
    document.querySelector("link[rel=manifest]")) {
  navigator.serviceWorker.register("sw.js");
}
