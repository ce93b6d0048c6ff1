// SPDX-License-Identifier: MIT
// Starts the page on its body with the core that the page loads before this script; the address
// with ?keep=no keeps nothing (keeping.js).
import { keepingWanted } from "./keeping.js";
import { start } from "./page.js";

/* global createTavrelCore */
start(document.body, createTavrelCore, { keeping: keepingWanted(location.href) }).then((editors) => {
  window.tavrelEditors = editors;
});
if ("serviceWorker" in navigator && location.protocol.startsWith("http") &&
    document.querySelector("link[rel=manifest]")) {
  navigator.serviceWorker.register("sw.js");
}
