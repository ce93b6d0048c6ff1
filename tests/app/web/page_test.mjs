// SPDX-License-Identifier: MIT
// The web page in headless Chromium, driven as a user drives it: typing, an input method's
// composition, pasting, the decimal places, both buttons, the link, double-click clear and undo,
// the keyboard alone, what a screen reader reads (names, roles, the live region), high contrast,
// a phone's width, 200 % zoom, the single file opened from disk, and the served page offline
// after one visit.
// Every wait polls with a time limit.
// Usage: node page_test.mjs DIST_DIR NODE_MODULES_PACKAGE_JSON
// Prints one line a check and "N passed, N failed"; exits 1 when a check failed, 77 (skipped)
// without Chromium.
import { join } from "node:path";

import { chromium, launch, serve, stop } from "../../../support/web/browser.mjs";

const [dist, packageJson] = process.argv.slice(2);
if (!chromium) {
  console.log("skipped: chromium is not installed");
  process.exit(77);
}

const kTimeout = 20000;
let passed = 0;
let failed = 0;
function check(condition, what, detail = "") {
  if (condition) {
    ++passed;
    console.log(`ok: ${what}`);
  } else {
    ++failed;
    console.log(`FAIL: ${what} ${detail}`);
  }
}

// Returns the first truthy value of read() in the page, asked again until the time limit.
async function poll(page, read, ...args) {
  try {
    const handle = await page.waitForFunction(read, { timeout: kTimeout, polling: 50 }, ...args);
    return await handle.jsonValue();
  } catch {
    return null;
  }
}

const resultText = (page) => page.evaluate(() => window.tavrelEditors.result.state.doc.toString());
const inputText = (page) => page.evaluate(() => window.tavrelEditors.input.state.doc.toString());
const awaitResult = (page, wanted) =>
  poll(page, (text) => window.tavrelEditors.result.state.doc.toString() === text, wanted);

async function openPage(browser, address) {
  const page = await browser.newPage();
  page.on("pageerror", (error) => check(false, "no script error", error.message));
  await page.goto(address);
  check(await poll(page, () => document.documentElement.dataset.ready === "1"), `ready: ${address}`);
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
  await typingAndInputMethods(page);
  await pastingAndDecimals(page);
  await copying(page);
  await aboutAndClear(page);
  await keyboardAndScreenReaders(page);
  await highContrastAndNarrow(page);
  await page.close();
  await stop(server);

  await offline(browser, join(dist, "web"));
} finally {
  await browser.close();
}
console.log(`${passed} passed, ${failed} failed`);
process.exit(failed === 0 ? 0 : 1);
