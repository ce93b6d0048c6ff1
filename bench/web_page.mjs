// SPDX-License-Identifier: MIT
// The web page's figures in headless Chromium (make web-bench):
//   keystroke lines=N keys=K                      a key press to the next frame in the page's
//     from_event_time_stamp page ... bare_textarea ... page_minus_bare ...   input box holding N
//     from_handler_now      page ... bare_textarea ... page_minus_bare ...   generated lines and,
//     result_shown_from_event_time_stamp page ...   key for key, in a bare text area; and to the
//                                                 frame that shows its result (see timeKeys);
//     from_event_time_stamp page_keep_no ... keeping_minus_keep_no ...   and in the page keeping
//     from_handler_now      page_keep_no ... keeping_minus_keep_no ...   nothing (?keep=no)
//   load from=disk|served ready_ms=...            navigation start to a usable page (median of 5)
//   save mb=N write_ms=... keep_call_ms=... longest_task_ms=... idle_longest_task_ms=... flush_ms=...
//                                                 the page's store writing an N MB document: from
//     keep() to the written outcome, the keep() call, the page's longest task meanwhile (and in
//     half a second before, idle), and flush() (all of it at once, as when the page goes away),
//     which holds the page
//   start kept_mb=N ready_ms=... restored_ms=...   a page with N MB kept: usable, and the text in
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

// A page in a window of its own: a tab behind another one is hidden and gets no frames.
let windowsMade = 0;
async function windowPage(browser) {
  const session = await browser.target().createCDPSession();
  const url = `about:blank#window-${++windowsMade}`;
  await session.send("Target.createTarget", { url, newWindow: true });
  await session.detach();
  const target = await browser.waitForTarget((t) => t.url() === url);
  const page = await target.page();
  await page.setViewport({ width: 800, height: 600 });
  return page;
}

// Times each key press in the page to the frame after it, which the page has painted when a
// message posted from the frame's callback arrives; twice: from the key event's time stamp (when
// the browser made the event, so time spent waiting behind other work counts) and from
// performance.now() in the first keydown handler. In the calculator's page, also from the time
// stamp to the first frame that shows the result box after the key's run (the box's state is
// another one at the frame's callback).
function timeKeys(page) {
  return page.evaluate(() => {
    window.samples = [];
    document.addEventListener("keydown", (event) => {
      const start = performance.now();
      const stamp = event.timeStamp;
      const result = window.tavrelEditors?.result;
      const before = result?.state;
      const sample = [];
      const untilShown = () => requestAnimationFrame(() => {
        const shown = result === undefined || result.state !== before;
        const channel = new MessageChannel();
        channel.port1.onmessage = () => {
          const now = performance.now();
          if (sample.length === 0) sample.push(now - stamp, now - start);
          if (!shown) {
            untilShown();
            return;
          }
          sample.push(now - stamp);
          window.samples.push(sample);
        };
        channel.port2.postMessage(0);
      });
      untilShown();
    }, true);
  });
}

// Presses the key in the page; resolves when its sample has arrived and two more frames have
// gone by, as a typist's next key comes after the page has settled.
async function pressTimed(page, key) {
  const wanted = await page.evaluate(() => window.samples.length + 1);
  await page.keyboard.press(key);
  await page.evaluate((n) => new Promise((resolve, reject) => {
    const limit = performance.now() + 60000;
    const idle = (frames) => (frames === 0 ? resolve() : requestAnimationFrame(() => idle(frames - 1)));
    const wait = () => {
      if (window.samples.length >= n) idle(2);
      else if (performance.now() > limit) reject(new Error("no frame after the key"));
      else setTimeout(wait, 1);
    };
    wait();
  }), wanted);
}

// Puts the caret of the bare text area and of the page's input box at the start, the middle or
// the end of their text.
const placeCaret = {
  bare: (where) => {
    const area = document.querySelector("textarea");
    const at = where === "start" ? 0 : where === "end" ? area.value.length : 4;
    area.focus();
    area.setSelectionRange(at, at);
  },
  page: (where) => {
    const { input } = window.tavrelEditors;
    const doc = input.state.doc;
    const at = where === "start" ? 0 : where === "end" ? doc.length : doc.line(Math.ceil(doc.lines / 2)).from;
    input.focus();
    input.dispatch({ selection: { anchor: at } });
  },
};

// Every key of `typed`, then Backspace, at the start, the middle and the end of the text: each
// in the page's input box holding `count` generated lines, key for key in the same page keeping
// nothing (?keep=no: the figure before keeping) and in a bare text area of a few lines (the
// floor the page is compared with), so that all three meet the same load.
async function keystrokes(browser, count) {
  const bare = await windowPage(browser);
  await bare.setContent("<!DOCTYPE html><textarea rows=20 cols=60>1+2\n3*4\n5-6</textarea>");
  const pages = [];
  for (const query of ["", "?keep=no"]) {
    const page = await windowPage(browser);
    await page.goto(`file://${join(dist, "tavrel.html")}${query}`);
    await page.waitForFunction(() => document.documentElement.dataset.ready === "1");
    await page.evaluate((text) => {
      const { input } = window.tavrelEditors;
      input.dispatch({ changes: { from: 0, to: input.state.doc.length, insert: text } });
    }, generatedLines(count));
    await page.waitForFunction((n) => window.tavrelEditors.result.state.doc.lines >= n, {}, count);
    pages.push(page);
  }
  const [page, unkept] = pages;
  for (const p of [bare, page, unkept]) await timeKeys(p);
  const typed = "0123456789+-*/.()abc";
  for (const where of ["start", "middle", "end"]) {
    await bare.evaluate(placeCaret.bare, where);
    await page.evaluate(placeCaret.page, where);
    await unkept.evaluate(placeCaret.page, where);
    for (const key of [...typed].flatMap((character) => [character, "Backspace"])) {
      await pressTimed(bare, key);
      await pressTimed(page, key);
      await pressTimed(unkept, key);
    }
  }
  const [bareSamples, pageSamples, unkeptSamples] =
    await Promise.all([bare, page, unkept].map((p) => p.evaluate(() => window.samples)));
  const stats = (values) => `median_ms=${percentile(values, 0.5).toFixed(2)} ` +
    `p95_ms=${percentile(values, 0.95).toFixed(2)}`;
  const figures = (i) => {
    const own = pageSamples.map((sample) => sample[i]);
    const floor = bareSamples.map((sample) => sample[i]);
    const more = own.map((value, k) => value - floor[k]);
    return `page ${stats(own)}  bare_textarea ${stats(floor)}  ` +
      `page_minus_bare median_ms=${percentile(more, 0.5).toFixed(2)}`;
  };
  const unkeptFigures = (i) => {
    const own = unkeptSamples.map((sample) => sample[i]);
    const kept = pageSamples.map((sample) => sample[i]);
    const more = kept.map((value, k) => value - own[k]);
    return `page_keep_no ${stats(own)}  keeping_minus_keep_no median_ms=` +
      `${percentile(more, 0.5).toFixed(2)}`;
  };
  const results = pageSamples.map((sample) => sample[2]);
  console.log(`keystroke lines=${count} keys=${pageSamples.length}`);
  console.log(`  from_event_time_stamp ${figures(0)}`);
  console.log(`  from_handler_now      ${figures(1)}`);
  console.log(`  result_shown_from_event_time_stamp page ${stats(results)}`);
  console.log(`  from_event_time_stamp ${unkeptFigures(0)}`);
  console.log(`  from_handler_now      ${unkeptFigures(1)}`);
  await Promise.all([bare, page, unkept].map((p) => p.close()));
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

// A text of about `mb` megabytes (UTF-16 units) of generated lines.
const textOf = (mb) => {
  const block = `${generatedLines(1000)}\n`;
  return block.repeat(Math.ceil((mb << 20) / block.length)).slice(0, mb << 20);
};

// The page's store writing 1, 16 and 64 MB documents (median of 3 each), in a browser context of
// its own; the text is the editor's text object, as the page hands it, but never in the box.
async function saveTimes(browser) {
  const context = await browser.createBrowserContext();
  const server = await serve(join(dist, "web"));
  try {
    const page = await context.newPage();
    await page.goto(`http://127.0.0.1:${server.address().port}/`);
    await page.waitForFunction(() => document.documentElement.dataset.restoredAt);
    for (const mb of [1, 16, 64]) {
      const runs = [];
      for (let i = 0; i < 3; ++i) {
        runs.push(await page.evaluate(async (size) => {
          const { input, store } = window.tavrelEditors;
          const block = "12345678+1 苹果3个每个2.5元\n";
          const text = input.state.toText(block.repeat(Math.ceil((size << 20) / block.length)));
          let longest = 0;
          let ticking = true;
          let last = performance.now();
          const tick = () => {
            const now = performance.now();
            longest = Math.max(longest, now - last);
            last = now;
            if (ticking) setTimeout(tick, 0);
          };
          setTimeout(tick, 0);
          // The longest task of the page doing nothing for half a second: what the machine's
          // other work costs the page, for comparison.
          await new Promise((resolve) => setTimeout(resolve, 500));
          const longestIdle = longest;
          longest = 0;
          const reported = store.onOutcome;
          const written = new Promise((resolve) => {
            store.onOutcome = (ok, why) => {
              store.onOutcome = reported;
              resolve([ok, why]);
            };
          });
          const start = performance.now();
          store.keep(text, "", 0, 0, 0, false);
          const called = performance.now() - start;
          const [ok, why] = await written;
          const writeMs = performance.now() - start;
          ticking = false;
          const longestWhileWriting = longest;
          // The whole write at once, as the page does when it goes away (a new text object).
          const again = input.state.toText(`${block}${text.sliceString(0)}`);
          const flushStart = performance.now();
          store.keep(again, "", 0, 0, 0, false);
          store.flush();
          const flushMs = performance.now() - flushStart;
          await new Promise((resolve) => {
            store.onOutcome = () => {
              store.onOutcome = reported;
              resolve();
            };
          });
          if (!ok) throw new Error(why);
          return [writeMs, called, longestWhileWriting, flushMs, longestIdle];
        }, mb));
      }
      const median = (k) => percentile(runs.map((run) => run[k]), 0.5).toFixed(1);
      console.log(`save mb=${mb} write_ms=${median(0)} keep_call_ms=${median(1)} ` +
        `longest_task_ms=${median(2)} idle_longest_task_ms=${median(4)} flush_ms=${median(3)}`);
    }
    await page.close();
  } finally {
    await context.close();
    await stop(server);
  }
}

// A page with 0, 1 and 16 MB kept: navigation start to usable, and to the kept text in the box
// (median of 3), each in a browser context of its own.
async function startTimes(browser) {
  const server = await serve(join(dist, "web"));
  const address = `http://127.0.0.1:${server.address().port}/`;
  try {
    for (const mb of [0, 1, 16]) {
      const context = await browser.createBrowserContext();
      const ready = [];
      const restored = [];
      try {
        const page = await context.newPage();
        await page.goto(address);
        await page.waitForFunction(() => document.documentElement.dataset.restoredAt);
        if (mb > 0) {
          // In the box, as a user's paste puts it, and kept as the page goes.
          await page.evaluate((text) => {
            const { input } = window.tavrelEditors;
            input.dispatch({ changes: { from: 0, insert: text } });
          }, textOf(mb));
        }
        for (let i = 0; i < 3; ++i) {
          await page.reload();
          await page.waitForFunction(() => document.documentElement.dataset.restoredAt,
            { timeout: 600000 });
          const times = await page.evaluate(() => [document.documentElement.dataset.readyAt,
            document.documentElement.dataset.restoredAt, window.tavrelEditors.input.state.doc.length]
            .map(Number));
          if (Math.abs(times[2] - (mb << 20)) > 1) throw new Error(`${times[2]} units restored`);
          ready.push(times[0]);
          restored.push(times[1]);
        }
        await page.close();
      } finally {
        await context.close();
      }
      console.log(`start kept_mb=${mb} ready_ms=${percentile(ready, 0.5).toFixed(0)} ` +
        `restored_ms=${percentile(restored, 0.5).toFixed(0)}`);
    }
  } finally {
    await stop(server);
  }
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
  await saveTimes(browser);
  await startTimes(browser);
} finally {
  await browser.close();
}
sizes();
core();
