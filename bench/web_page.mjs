// SPDX-License-Identifier: MIT
// The web page's figures in headless Chromium (make web-bench):
//   keystroke lines=N median_ms=... p95_ms=...    a key press to the next frame, the input box
//                                                 holding N generated lines
//   load from=disk|served ready_ms=...            navigation start to a usable page (median of 5)
//   size file=... raw_bytes=... gzip_bytes=...
//   core wasm_lines_per_s=... native_lines_per_s=... ratio=...
// Usage: node web_page.mjs DIST_DIR PACKAGE_JSON WASM_CORE_BENCH_JS NATIVE_CORE_BENCH
import { execFileSync } from "node:child_process";
import { readFileSync, readdirSync, statSync } from "node:fs";
import { join } from "node:path";
import { gzipSync } from "node:zlib";

import { launch, serve, stop } from "../support/web/browser.mjs";

const [dist, packageJson, wasmBench, nativeBench] = process.argv.slice(2);

const percentile = (values, p) => {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.min(sorted.length - 1, Math.floor(p * sorted.length))];
};

// Free-text lines of the kind the calculator is given.
function generatedLines(count) {
  const pieces = ["苹果", "3个", "每个", "2.5元", "３", "＋", "4", "apples", "+", "*", "(", ")", "12",
    "0.5", " ", "－", "7", "/", "早上8点"];
  let state = 7;
  const lines = [];
  for (let i = 0; i < count; ++i) {
    let line = "";
    for (let j = 0; j < 6; ++j) {
      state = (state * 1103515245 + 12345) & 0x7FFFFFFF;
      line += pieces[state % pieces.length];
    }
    lines.push(line);
  }
  return lines.join("\n");
}

async function keystrokes(browser, count) {
  const page = await browser.newPage();
  await page.setViewport({ width: 800, height: 600 });
  await page.goto(`file://${join(dist, "tavrel.html")}`);
  await page.waitForFunction(() => document.documentElement.dataset.ready === "1");
  await page.evaluate((text) => {
    const { input } = window.tavrelEditors;
    input.dispatch({ changes: { from: 0, insert: text } });
  }, generatedLines(count));
  await page.waitForFunction((n) => window.tavrelEditors.result.state.doc.lines >= n, {}, count);
  // Each key press is timed from its keydown to the frame after it, which the page has painted
  // when a message posted from the frame's callback arrives.
  await page.evaluate(() => {
    window.samples = [];
    const channel = new MessageChannel();
    let start = 0;
    channel.port1.onmessage = () => window.samples.push(performance.now() - start);
    document.addEventListener("keydown", () => {
      start = performance.now();
      requestAnimationFrame(() => channel.port2.postMessage(0));
    }, true);
  });
  const typed = "0123456789+-*/.()abc";
  for (const where of ["start", "middle", "end"]) {
    await page.evaluate((place) => {
      const { input } = window.tavrelEditors;
      const doc = input.state.doc;
      const at = place === "start" ? 0 : place === "end" ? doc.length : doc.line(Math.ceil(doc.lines / 2)).from;
      input.focus();
      input.dispatch({ selection: { anchor: at } });
    }, where);
    for (const key of typed) {
      await page.keyboard.type(key);
      await page.waitForFunction((n) => window.samples.length >= n, { polling: "raf" },
        (await page.evaluate(() => window.samples.length)));
      await page.keyboard.press("Backspace");
    }
  }
  await page.waitForFunction(() => window.samples.length >= 120, { timeout: 60000 });
  const samples = await page.evaluate(() => window.samples);
  console.log(`keystroke lines=${count} median_ms=${percentile(samples, 0.5).toFixed(2)} ` +
    `p95_ms=${percentile(samples, 0.95).toFixed(2)}`);
  await page.close();
}

async function loadTime(browser, address, from) {
  const times = [];
  for (let i = 0; i < 5; ++i) {
    const page = await browser.newPage();
    await page.goto(address);
    await page.waitForFunction(() => document.documentElement.dataset.ready === "1");
    times.push(Number(await page.evaluate(() => document.documentElement.dataset.readyAt)));
    await page.close();
  }
  console.log(`load from=${from} ready_ms=${percentile(times, 0.5).toFixed(0)}`);
}

function sizes() {
  const files = (folder) => readdirSync(folder).flatMap((name) => {
    const path = join(folder, name);
    return statSync(path).isDirectory() ? files(path) : [path];
  });
  const report = (name, paths) => {
    const raw = paths.reduce((sum, path) => sum + statSync(path).size, 0);
    const gzip = paths.reduce((sum, path) => sum + gzipSync(readFileSync(path), { level: 9 }).length, 0);
    console.log(`size file=${name} raw_bytes=${raw} gzip_bytes=${gzip}`);
  };
  report("tavrel.html", [join(dist, "tavrel.html")]);
  report("web/", files(join(dist, "web")));
}

function core() {
  const rate = (output) => Math.max(...[...output.matchAll(/lines_per_s=(\d+)/g)].map((m) => Number(m[1])));
  const wasm = rate(execFileSync(process.execPath, [wasmBench]).toString());
  const native = rate(execFileSync(nativeBench).toString());
  console.log(`core wasm_lines_per_s=${wasm} native_lines_per_s=${native} ratio=${(native / wasm).toFixed(2)}`);
}

const browser = await launch(packageJson);
try {
  for (const count of [1000, 10000, 100000]) await keystrokes(browser, count);
  await loadTime(browser, `file://${join(dist, "tavrel.html")}`, "disk");
  const server = await serve(join(dist, "web"));
  await loadTime(browser, `http://127.0.0.1:${server.address().port}/`, "served");
  await stop(server);
} finally {
  await browser.close();
}
sizes();
core();
