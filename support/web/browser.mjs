// SPDX-License-Identifier: MIT
// What the page's tests and its benchmark share: Debian's Chromium, started headless as this
// machine needs it, and a static server for the built page on 127.0.0.1.
import { createServer } from "node:http";
import { existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { createRequire } from "node:module";
import { tmpdir } from "node:os";
import { extname, join, normalize } from "node:path";

// The Chromium binary, or undefined where it is not installed.
export const chromium =
  ["/usr/bin/chromium", "/usr/lib/chromium/chromium"].find((path) => existsSync(path));

// Returns a headless Chromium driven by puppeteer-core, taken from the page's npm packages
// (packageJson: app/web/package.json). As root it needs no sandbox; nothing of Google's is asked.
// With minimumFontSize, the browser draws no text smaller than that many CSS pixels, as a
// reader's setting does; its profile is a folder of its own, removed by close(). With profile,
// the browser keeps its profile in that folder, which the caller owns: a browser started again
// on it finds what the last one stored.
export async function launch(packageJson, { minimumFontSize, profile: kept } = {}) {
  const puppeteer = createRequire(packageJson)("puppeteer-core");
  let profile;
  if (minimumFontSize) {
    profile = mkdtempSync(join(tmpdir(), "tavrel-profile-"));
    mkdirSync(join(profile, "Default"));
    writeFileSync(join(profile, "Default", "Preferences"),
      JSON.stringify({ webkit: { webprefs: { minimum_font_size: minimumFontSize } } }));
  }
  const browser = await puppeteer.launch({
    executablePath: chromium,
    headless: true,
    userDataDir: kept ?? profile,
    args: ["--no-sandbox", "--disable-gpu", "--disable-background-networking",
      "--disable-component-update", "--disable-sync", "--no-first-run", "--disable-quic"],
  });
  if (profile) {
    // Once the browser has exited, not while it still writes its caches.
    const close = browser.close.bind(browser);
    browser.close = async () => {
      await close();
      rmSync(profile, { recursive: true, force: true, maxRetries: 10, retryDelay: 100 });
    };
  }
  return browser;
}

const kTypes = { ".html": "text/html", ".js": "text/javascript", ".wasm": "application/wasm",
  ".webmanifest": "application/manifest+json", ".png": "image/png" };

// Serves the folder on 127.0.0.1 at a free port; returns the server. stop(server) ends it.
export function serve(folder) {
  const server = createServer((request, response) => {
    const path = normalize(decodeURIComponent(new URL(request.url, "http://x").pathname));
    const file = join(folder, path.endsWith("/") ? `${path}index.html` : path);
    if (!file.startsWith(folder) || !existsSync(file)) {
      response.writeHead(404).end();
      return;
    }
    response.writeHead(200, { "content-type": kTypes[extname(file)] ?? "application/octet-stream" });
    response.end(readFileSync(file));
  });
  return new Promise((resolve) => server.listen(0, "127.0.0.1", () => resolve(server)));
}

export function stop(server) {
  const closed = new Promise((resolve) => server.close(resolve));
  server.closeAllConnections?.();
  return closed;
}
