// SPDX-License-Identifier: MIT
// The web page in headless Chromium, driven as a user drives it: typing, an input method's
// composition, pasting, the decimal places, both buttons, the link, double-click clear and undo,
// the keyboard alone, what a screen reader reads (names, roles, the live region), high contrast,
// a phone's width, 200 % zoom, a reader's minimum font size, the single file opened from disk,
// the served page offline after one visit and updated after a rebuild, the content security
// policy, and the fatal report when the core fails.
// Every wait polls with a time limit.
// Usage: node page_test.mjs DIST_DIR PACKAGES_DIR CORE_DIR FAILURE_CORE_DIR VERSION PAGE_ARGS...
//   PACKAGES_DIR: the page's package.json with its node_modules; CORE_DIR: the page's core
//   programs; FAILURE_CORE_DIR: tavrel-core.js and .wasm of a core with forceFailure(kind);
//   PAGE_ARGS: what build.mjs takes after its packages folder.
// Prints one line a check and "N passed, N failed"; exits 1 when a check failed, 77 (skipped)
// without Chromium.
import { execFileSync } from "node:child_process";
import { appendFileSync, copyFileSync, cpSync, mkdtempSync, readFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { fileURLToPath } from "node:url";

import { chromium, launch, serve, stop } from "../../../support/web/browser.mjs";
import { check, finish, pollWithin } from "../../../support/web/checks.mjs";

// The arguments after the version are those build.mjs takes after its packages folder (the
// faces' style sheet and the product's names), for the page the test builds anew.
const [dist, packagesDir, coreDir, failureCoreDir, version, ...pageArguments] =
  process.argv.slice(2);
const packageJson = join(packagesDir, "package.json");
const pageSources = fileURLToPath(new URL("../../../app/web/", import.meta.url));
if (!chromium) {
  console.log("skipped: chromium is not installed");
  process.exit(77);
}

const kTimeout = 20000;
// Returns the first truthy value of read() in the page, asked again until the time limit.
const poll = pollWithin(kTimeout);

const resultText = (page) => page.evaluate(() => window.tavrelEditors.result.state.doc.toString());
const inputText = (page) => page.evaluate(() => window.tavrelEditors.input.state.doc.toString());
const awaitResult = (page, wanted) =>
  poll(page, (text) => window.tavrelEditors.result.state.doc.toString() === text, wanted);

// Opens the address in a new page of the browser (or browser context); checks that it becomes
// usable without a script error or anything its content security policy refuses.
async function openPage(browser, address) {
  const page = await browser.newPage();
  page.on("pageerror", (error) => check(false, "no script error", error.message));
  await page.evaluateOnNewDocument(() => {
    window.refused = [];
    document.addEventListener("securitypolicyviolation",
      (event) => window.refused.push(`${event.violatedDirective} ${event.blockedURI}`));
  });
  await page.goto(address);
  check(await poll(page, () => document.documentElement.dataset.ready === "1"), `ready: ${address}`);
  const refused = await page.evaluate(() => window.refused);
  check(refused.length === 0, "the content security policy refuses nothing the page does",
    refused.join(", "));
  return page;
}

async function typingAndInputMethods(page) {
  await page.click(".box .cm-content");
  await page.keyboard.type("苹果3个每个2.5元\n３ apples + 4\n");
  check(await awaitResult(page, "32.5=32.5\n3+4=7\n"), "typing recalculates every line",
    JSON.stringify(await resultText(page)));
  // An input method composes "＋５" before it commits it.
  const cdp = await page.createCDPSession();
  await page.keyboard.type("2");
  await cdp.send("Input.imeSetComposition", { text: "＋５", selectionStart: 2, selectionEnd: 2 });
  await cdp.send("Input.insertText", { text: "＋５" });
  check(await awaitResult(page, "32.5=32.5\n3+4=7\n2+5=7\n"), "a composition counts once committed",
    JSON.stringify(await resultText(page)));
}

async function pastingAndDecimals(page) {
  await page.evaluate(() => navigator.clipboard.writeText("1/3\n10/4\n"));
  await page.keyboard.press("Enter");
  await page.keyboard.down("Control");
  await page.keyboard.press("v");
  await page.keyboard.up("Control");
  // The pasted text ends with a line break: its empty last line shows no result.
  const pasted = "32.5=32.5\n3+4=7\n2+5=7\n1/3=0.3333333333333\n10/4=2.5\n";
  check(await awaitResult(page, pasted), "pasting", JSON.stringify(await resultText(page)));

  // A typed string keeps the characters typing keeps, one by one; one of none leaves the box.
  const decimalsValue = () => page.$eval("#decimals", (box) => box.value);
  const typing = await page.createCDPSession();
  await page.click("#decimals");
  await typing.send("Input.insertText", { text: "12a3" });
  check(await decimalsValue() === "123", "a typed string keeps the rest of a refused character",
    await decimalsValue());
  await typing.send("Input.insertText", { text: "abc" });
  check(await decimalsValue() === "123", "a typed string of refused characters changes nothing",
    await decimalsValue());
  await page.$eval("#decimals", (box) => box.select());
  await page.keyboard.press("Backspace");

  // Typed characters other than "-" and the digits are dropped; losing the focus tidies.
  await page.keyboard.type("a0.0２2");
  check((await page.$eval("#decimals", (box) => box.value)) === "002", "the decimal places take digits only",
    await page.$eval("#decimals", (box) => box.value));
  // An input method's composition is typing too: full-width digits and letters go.
  const cdp = await page.createCDPSession();
  await cdp.send("Input.imeSetComposition", { text: "ｘ３", selectionStart: 2, selectionEnd: 2 });
  await cdp.send("Input.insertText", { text: "ｘ３" });
  check(await poll(page, () => document.querySelector("#decimals").value === "002"),
    "a composition in the decimal places keeps digits only",
    await page.$eval("#decimals", (box) => box.value));
  await page.click(`[data-form="按钮1"]`);  // 计算
  check(await awaitResult(page, "32.5=32.50\n3+4=7.00\n2+5=7.00\n1/3=0.33\n10/4=2.50\n"),
    "计算 recalculates with the decimal places", JSON.stringify(await resultText(page)));
  check((await page.$eval("#decimals", (box) => box.value)) === "2", "losing the focus tidies 002 to 2");
}

async function copying(page) {
  await page.click(`[data-form="按钮2"]`);  // 复制结果
  const copied = await poll(page, async () => {
    const text = await navigator.clipboard.readText();
    return text.startsWith("32.5=32.50") ? text : null;
  });
  check(copied === await resultText(page), "复制结果 puts the result text on the clipboard",
    JSON.stringify(copied));
}

async function aboutAndClear(page) {
  const before = await inputText(page);
  await page.click(".link");
  check(await poll(page, (start) => window.tavrelEditors.input.state.doc.toString().startsWith(start),
    " Tavrel v"), "关于 puts the about text in front");
  await page.click(".box .cm-content");
  await page.keyboard.down("Control");
  await page.keyboard.press("z");
  await page.keyboard.up("Control");
  check(await poll(page, (text) => window.tavrelEditors.input.state.doc.toString() === text, before),
    "the about text is one undo step");

  // A deletion just before the clear stays a step of its own: the clear joins no edit.
  await page.keyboard.down("Control");
  await page.keyboard.press("End");
  await page.keyboard.up("Control");
  await page.keyboard.type("9");
  await page.keyboard.press("Backspace");
  await page.click(".box .cm-content", { clickCount: 2 });
  check(await awaitResult(page, ""), "a double-click empties the input box and the result box");
  await page.keyboard.down("Control");
  await page.keyboard.press("z");
  await page.keyboard.up("Control");
  check(await poll(page, (text) => window.tavrelEditors.input.state.doc.toString() === text, before),
    "the clearing is one undo step", JSON.stringify(await inputText(page)));
}

async function keyboardAndScreenReaders(page) {
  // Tab visits the form's tab stops in reading order, then the link.
  await page.click(".box .cm-content");
  const visited = [];
  for (let i = 0; i < 5; ++i) {
    await page.keyboard.press("Tab");
    visited.push(await page.evaluate(() => {
      const focused = document.activeElement;
      return focused.dataset.form ?? focused.closest("[data-form]")?.dataset.form ?? focused.tagName;
    }));
  }
  check(visited.join(" ") === "按钮2 按钮1 编辑框3 编辑框2 超级链接框1", "Tab order", visited.join(" "));
  // Esc takes the focus out of the box in one press, also with a selection in it.
  await page.click(".box .cm-content");
  await page.keyboard.down("Control");
  await page.keyboard.press("a");
  await page.keyboard.up("Control");
  await page.keyboard.press("Escape");
  check(await page.evaluate(() => !document.activeElement.closest(".cm-editor")),
    "Esc takes the focus out of a box with a selection in one press");
  await page.click("#decimals");
  await page.keyboard.press("Escape");
  check(await page.evaluate(() => document.activeElement.id !== "decimals"),
    "Esc takes the focus out of the decimal places box");

  const cdp = await page.createCDPSession();
  const { nodes } = await cdp.send("Accessibility.getFullAXTree");
  const named = new Set(nodes.filter((node) => !node.ignored && node.name?.value)
    .map((node) => `${node.role.value} ${node.name.value}`));
  for (const wanted of ["textbox 输入文本", "textbox 计算结果", "textbox 保留小数", "button 复制结果",
    "button 计算", "link 关于", "heading 计算文本中的数学算式（每行）"]) {
    check(named.has(wanted), `a screen reader reads ${wanted}`);
  }

  // Typing pauses: the live region speaks the result of the caret's line.
  await page.click(".box .cm-content");
  await page.keyboard.press("End");
  await page.keyboard.down("Control");
  await page.keyboard.press("End");
  await page.keyboard.up("Control");
  await page.keyboard.type("\n6*7");
  const spoken = await poll(page, () => {
    const text = document.querySelector("#spoken").textContent;
    return text === "6*7=42.00" ? text : null;
  });
  check(spoken === "6*7=42.00", "the live region speaks the caret line's result",
    JSON.stringify(await page.evaluate(() => [document.querySelector("#spoken").textContent,
      window.tavrelEditors.input.state.doc.toString(), window.tavrelEditors.result.state.doc.toString()])));
}

async function highContrastAndNarrow(page) {
  const cdp = await page.createCDPSession();
  const before = await page.$eval(".link", (link) => getComputedStyle(link).color);
  await cdp.send("Emulation.setEmulatedMedia", { features: [{ name: "forced-colors", value: "active" }] });
  const after = await page.$eval(".link", (link) => getComputedStyle(link).color);
  check(before === "rgb(192, 192, 192)" && after !== before, "high contrast takes the system's colours",
    `${before} -> ${after}`);
  await cdp.send("Emulation.setEmulatedMedia", { features: [] });

  await page.setViewport({ width: 360, height: 640 });
  const narrow = await page.evaluate(() => ({
    scroll: document.documentElement.scrollWidth,
    input: document.querySelector(".box").getBoundingClientRect().height,
  }));
  check(narrow.scroll <= 360 && narrow.input > 100, "360 px: no sideways scrolling, the boxes grow",
    JSON.stringify(narrow));
  // 200 % zoom: a window of 1280 x 720 device pixels is 640 x 360 CSS pixels.
  await page.setViewport({ width: 640, height: 360, deviceScaleFactor: 2 });
  const zoomed = await poll(page, () => {
    const sizes = {
      scroll: document.documentElement.scrollWidth,
      decimals: document.querySelector("#decimals").getBoundingClientRect().right,
    };
    return sizes.scroll <= 640 && sizes.decimals <= 640 ? sizes : null;
  });
  check(zoomed !== null, "200 % zoom: every control within the width, the boxes laid out anew");
  await page.setViewport({ width: 800, height: 600 });
}

// The captions are drawn in the first face of the page's list that this system has, whole: one
// face for every character of a caption (CSS.getPlatformFontsForNode), none left to another
// face's fallback, as a face without a glyph would be.
async function captionFaces(page) {
  const families = await page.evaluate(() => getComputedStyle(document.body).fontFamily);
  const listed = families.split(",").map((face) => face.trim().replace(/^"|"$/g, ""));
  const installed = listed.find((face) =>
    execFileSync("fc-list", [`:family=${face}`], { encoding: "utf8" }).trim() !== "");
  check(listed.length > 2 && listed.at(-1) === "sans-serif" && installed,
    "the page lists the faces, one of them installed here", families);
  const cdp = await page.createCDPSession();
  await cdp.send("DOM.enable");
  await cdp.send("CSS.enable");
  const { root } = await cdp.send("DOM.getDocument", { depth: -1 });
  for (const name of ["标签1", "标签2", "按钮1", "按钮2", "超级链接框1"]) {
    const { nodeId } = await cdp.send("DOM.querySelector",
      { nodeId: root.nodeId, selector: `[data-form="${name}"]` });
    const { fonts } = await cdp.send("CSS.getPlatformFontsForNode", { nodeId });
    check(fonts.length === 1 && fonts[0].familyName === installed,
      `${name} is drawn in ${installed} alone`, JSON.stringify(fonts));
  }
}

// The style sheet alone decides between the form and the column, and the script follows it:
// the boxes are sized by the layout rule exactly when they stand at the form's places.
async function layoutDecidedOnce(page) {
  for (const [width, column] of [[399, true], [400, false], [360, true], [800, false]]) {
    await page.setViewport({ width, height: 600 });
    const agreed = await poll(page, (wanted) => {
      const box = document.querySelector(".box");
      const inColumn = getComputedStyle(box).position === "static";
      const sized = box.style.width !== "";
      return inColumn === wanted && sized === !wanted;
    }, column);
    check(agreed !== null, `${width} px: the ${column ? "column" : "form"}, with the script agreeing`);
  }
}

async function offline(browser, web) {
  const server = await serve(web);
  const address = `http://127.0.0.1:${server.address().port}/`;
  const page = await openPage(browser, address);
  check(await poll(page, async () => {
    const registration = await navigator.serviceWorker.ready;
    return registration.active?.state === "activated";
  }), "the service worker is active after one visit");
  await stop(server);
  await page.reload();
  check(await poll(page, () => document.documentElement.dataset.ready === "1"),
    "the page opens again with the server gone");
  await page.click(".box .cm-content");
  await page.keyboard.type("1+2");
  check(await awaitResult(page, "1+2=3\n"), "and calculates offline");
  await page.close();
}

// A rebuilt page reaches a returning visitor: the visit after the rebuild installs the new
// worker (a new cache, named by the files' hash), and the page loaded after it has taken over is
// the new one. An unchanged rebuild keeps the worker as it was.
async function updates(browser) {
  const work = mkdtempSync(join(tmpdir(), "tavrel-update-"));
  try {
    const sources = join(work, "sources");
    for (const file of ["build.mjs", "entry.js", "keeping.js", "page.js", "page.css", "page.html",
      "sw.js"]) {
      cpSync(join(pageSources, file), join(sources, file));
    }
    const buildPage = (out) => execFileSync(process.execPath,
      [join(sources, "build.mjs"), coreDir, join(work, out), version, packagesDir,
        ...pageArguments]);
    buildPage("first");
    buildPage("unchanged");
    const worker = (out) => readFileSync(join(work, out, "web", "sw.js"), "utf8");
    check(worker("first") === worker("unchanged"), "an unchanged rebuild keeps the service worker");
    appendFileSync(join(sources, "page.css"), "\n.form { --rebuilt: yes; }\n");
    buildPage("changed");
    check(worker("first") !== worker("changed"), "a changed file changes the service worker");

    const site = join(work, "site");
    cpSync(join(work, "first", "web"), site, { recursive: true });
    const server = await serve(site);
    const context = await browser.createBrowserContext();
    try {
      const page = await openPage(context, `http://127.0.0.1:${server.address().port}/`);
      const firstCaches = await poll(page, async () => {
        const names = await caches.keys();
        return navigator.serviceWorker.controller && names.length === 1 ? names : null;
      });
      check(firstCaches !== null, "the first visit keeps the page in one cache");
      rmSync(site, { recursive: true });
      cpSync(join(work, "changed", "web"), site, { recursive: true });
      await page.reload();
      check(await poll(page, () => document.documentElement.dataset.ready === "1"),
        "the visit after the rebuild opens");
      const taken = await poll(page, async (before) => {
        const names = await caches.keys();
        return names.length === 1 && names[0] !== before ? names[0] : null;
      }, firstCaches?.[0]);
      check(taken !== null, "the new worker takes over with a cache of its own, the old one gone");
      await page.reload();
      check(await poll(page, () => document.documentElement.dataset.ready === "1" &&
        getComputedStyle(document.querySelector(".form")).getPropertyValue("--rebuilt").trim() === "yes"),
        "the page loaded after that is the rebuilt one");
    } finally {
      await context.close();
      await stop(server);
    }
  } finally {
    rmSync(work, { recursive: true, force: true });
  }
}

// The core failing ends the page as it ends the desktops' window: the desktop's report under
// 错误 in an alert dialog, and a form that takes no more input. The page is served over a core
// with forceFailure(kind), which the page's next run is made to call.
async function fatalReports(browser, web) {
  const site = mkdtempSync(join(tmpdir(), "tavrel-failure-"));
  cpSync(web, site, { recursive: true });
  for (const file of ["tavrel-core.js", "tavrel-core.wasm"]) {
    copyFileSync(join(failureCoreDir, file), join(site, file));
  }
  const server = await serve(site);
  const rows = [
    { kind: "fatal", report: "运行时出错!\n\n错误代码：1\n\n错误信息：数组成员引用下标超出定义范围" },
    { kind: "memory", report: "运行时出错!\n\n错误信息：分配 3221225472 字节内存失败!" },
    { kind: "abort", report: /^运行时出错!\n\n错误信息：.*Abort/ },
    { kind: "throw", report: /^运行时出错!$/ },  // an uncaught C++ exception has no message
  ];
  try {
    for (const row of rows) {
      const context = await browser.createBrowserContext();
      try {
        const page = await openPage(context, `http://127.0.0.1:${server.address().port}/`);
        await page.click(".box .cm-content");
        await page.keyboard.type("1+1");
        check(await awaitResult(page, "1+1=2\n"), `${row.kind}: the page calculates before`);
        await page.evaluate((kind) => {
          const { core } = window.tavrelEditors;
          core.PageWindow.prototype.inputChanged = () => core.forceFailure(kind);
        }, row.kind);
        await page.keyboard.type("2");
        const shown = await poll(page, () => {
          const dialog = document.querySelector("dialog.fatal");
          return dialog?.open ? {
            caption: dialog.querySelector("h2").textContent,
            report: dialog.querySelector("p").textContent,
            focused: dialog.contains(document.activeElement),
          } : null;
        });
        const matches = typeof row.report === "string" ? shown?.report === row.report : row.report.test(shown?.report);
        check(shown?.caption === "错误" && matches && shown.focused,
          `${row.kind}: the report under 错误, in front, with the focus`, JSON.stringify(shown));
        const cdp = await page.createCDPSession();
        const { nodes } = await cdp.send("Accessibility.getFullAXTree");
        check(nodes.some((node) => node.role?.value === "alertdialog" && node.name?.value === "错误"),
          `${row.kind}: a screen reader reads an alert dialog named 错误`);
        const before = await inputText(page);
        const box = await page.$eval(".box", (element) => {
          const { x, y } = element.getBoundingClientRect();
          return { x: x + 10, y: y + 10 };
        });
        await page.mouse.click(box.x, box.y);
        await page.keyboard.type("34");
        await page.keyboard.press("Escape");
        check(await inputText(page) === before &&
          await page.evaluate(() => document.querySelector("dialog.fatal").open),
          `${row.kind}: the page takes no more input, and Esc leaves the report`);
      } finally {
        await context.close();
      }
    }
  } finally {
    await stop(server);
    rmSync(site, { recursive: true, force: true });
  }
}

// A reader's minimum font size of 16 px, above the form's 12: the form is laid out larger by the
// same ratio, and every caption still fits its control on one line.
async function minimumFontSize(web) {
  const large = await launch(packageJson, { minimumFontSize: 16 });
  const server = await serve(web);
  try {
    const page = await openPage(large, `http://127.0.0.1:${server.address().port}/`);
    await page.setViewport({ width: 800, height: 600 });
    const scale = await page.evaluate(() =>
      Number(getComputedStyle(document.documentElement).getPropertyValue("--scale")));
    check(Math.abs(scale - 16 / 12) < 1e-6, "a 16 px minimum font size lays the form out 4/3 larger",
      String(scale));
    const cut = await page.evaluate(() => {
      const captions = ["标签1", "标签2", "按钮1", "按钮2", "超级链接框1"];
      return captions.filter((name) => {
        const control = document.querySelector(`[data-form="${name}"]`);
        const range = document.createRange();
        range.selectNodeContents(control);
        const lines = new Set([...range.getClientRects()].map((rect) => Math.round(rect.top)));
        return control.scrollWidth > control.clientWidth || lines.size > 1;
      });
    });
    check(cut.length === 0, "at a 16 px minimum font size no caption is cut or wrapped", cut.join());
    await page.click(".box .cm-content");
    await page.keyboard.type("2*3");
    check(await awaitResult(page, "2*3=6\n"), "and the page calculates as before");
    await page.close();
  } finally {
    await stop(server);
    await large.close();
  }
}

const browser = await launch(packageJson);
try {
  const fromDisk = await openPage(browser, `file://${join(dist, "tavrel.html")}`);
  await fromDisk.click(".box .cm-content");
  await fromDisk.keyboard.type("1+1");
  check(await awaitResult(fromDisk, "1+1=2\n"), "the single file works opened from disk");
  await fromDisk.close();

  const server = await serve(join(dist, "web"));
  const origin = `http://127.0.0.1:${server.address().port}`;
  await browser.defaultBrowserContext().overridePermissions(origin,
    ["clipboard-read", "clipboard-write", "clipboard-sanitized-write"]);
  const page = await openPage(browser, `${origin}/`);
  await page.setViewport({ width: 800, height: 600 });
  await captionFaces(page);
  await typingAndInputMethods(page);
  await pastingAndDecimals(page);
  await copying(page);
  await aboutAndClear(page);
  await keyboardAndScreenReaders(page);
  await highContrastAndNarrow(page);
  await layoutDecidedOnce(page);
  await page.close();
  await stop(server);

  await minimumFontSize(join(dist, "web"));
  await offline(browser, join(dist, "web"));
  await updates(browser);
  await fatalReports(browser, join(dist, "web"));
} finally {
  await browser.close();
}
finish();
