// SPDX-License-Identifier: MIT
// The page keeps its document, in headless Chromium with a profile folder per test, as a user
// meets it: a reload 100 ms after a key (in a small document and in one of 2 MB); the browser
// killed after a pause and started again on the same profile; a tab frozen and discarded; two
// tabs, two documents; typing before the kept document arrives; the single file opened from
// disk; ?keep=no; damaged stored records set aside with a notice; writes refused; the fatal
// path.
// Every wait polls with a time limit.
// Usage: node keeping_test.mjs DIST_DIR PACKAGES_DIR FAILURE_CORE_DIR
// Prints one line a check and "N passed, N failed"; exits 1 when a check failed, 77 (skipped)
// without Chromium.
import { copyFileSync, cpSync, mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";

import { chromium, launch, serve, stop } from "../../../support/web/browser.mjs";
import { check, finish, pollWithin } from "../../../support/web/checks.mjs";

const [dist, packagesDir, failureCoreDir] = process.argv.slice(2);
const packageJson = join(packagesDir, "package.json");
if (!chromium) {
  console.log("skipped: chromium is not installed");
  process.exit(77);
}

const kTimeout = 30000;
// Returns the first truthy value of read() in the page, asked again until the time limit.
const poll = pollWithin(kTimeout);

// Returns the first truthy value of the promise-making read(), asked again until the time limit.
async function pollHere(read) {
  const limit = Date.now() + kTimeout;
  for (;;) {
    const value = await Promise.race([read().catch(() => null),
      new Promise((resolve) => setTimeout(resolve, Math.max(0, limit - Date.now()), null))]);
    if (value || Date.now() > limit) return value;
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
}

const inputText = (page) => page.evaluate(() => window.tavrelEditors.input.state.doc.toString());
const resultText = (page) => page.evaluate(() => window.tavrelEditors.result.state.doc.toString());

// Resolves when the page is usable and has put in its boxes whatever it had kept.
async function opened(page) {
  return poll(page, () => document.documentElement.dataset.ready === "1" && window.tavrelEditors &&
    (document.documentElement.dataset.keeping === "off" || document.documentElement.dataset.restoredAt));
}

async function openPage(browser, address) {
  const page = await browser.newPage();
  page.on("pageerror", (error) => check(false, "no script error", error.message));
  await page.goto(address);
  check(await opened(page), `opens: ${address}`);
  return page;
}

async function typeIn(page, text) {
  await page.click(".box .cm-content");
  await page.keyboard.type(text);
}

// Waits until the input box holds `wanted`; returns whether it came.
async function inputBecomes(page, wanted) {
  return (await poll(page, (text) => window.tavrelEditors?.input.state.doc.toString() === text,
    wanted)) !== null;
}

// Returns the documents the page's origin keeps in IndexedDB: [{id, text, decimals}], and the
// names set aside.
function stored(page) {
  return page.evaluate(async () => {
    const names = await indexedDB.databases();
    if (!names.some((known) => known.name === "tavrel")) return { documents: [], setAside: [] };
    const db = await new Promise((resolve, reject) => {
      const opening = indexedDB.open("tavrel");
      opening.onsuccess = () => resolve(opening.result);
      opening.onerror = () => reject(opening.error);
    });
    const all = (store, what) => new Promise((resolve) => {
      const request = db.transaction(store).objectStore(store)[what]();
      request.onsuccess = () => resolve(request.result);
    });
    const [ids, records, pieceKeys, pieces, setAside] = await Promise.all([
      all("documents", "getAllKeys"), all("documents", "getAll"), all("pieces", "getAllKeys"),
      all("pieces", "getAll"), all("set-aside", "getAllKeys")]);
    db.close();
    const documents = ids.map((id, i) => ({
      id,
      text: pieces.filter((_, k) => pieceKeys[k][0] === id).join(""),
      decimals: records[i].decimals,
    }));
    return { documents, setAside };
  });
}

// Opens a page of the address's origin that keeps nothing, once no tab of the browser (or
// context) holds a document: a closed tab lets go of its lock as its page goes.
async function openWhenReleased(browser, address) {
  const page = await openPage(browser, `${address}?keep=no`);
  check(await poll(page, async () => (await navigator.locks.query()).held.length === 0),
    "the closed tabs let go of their documents");
  await page.goto(address);
  check(await opened(page), `opens: ${address}`);
  return page;
}

async function withProfile(name, body) {
  const profile = mkdtempSync(join(tmpdir(), `tavrel-keeping-${name}-`));
  try {
    await body(profile);
  } finally {
    rmSync(profile, { recursive: true, force: true, maxRetries: 10, retryDelay: 100 });
  }
}

// A browser started on `profile`; closed (or killed) by the body.
async function browserOn(profile) {
  return launch(packageJson, { profile });
}

// Ends the browser as a crash or the system would: SIGKILL, nothing written on the way out.
async function kill(browser) {
  const child = browser.process();
  const exited = new Promise((resolve) => child.once("exit", resolve));
  child.kill("SIGKILL");
  await Promise.race([exited, new Promise((resolve) => setTimeout(resolve, kTimeout))]);
  check(child.signalCode === "SIGKILL", "the browser was killed");
}

const later = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// A reload 100 ms after a key: nothing lost, the decimal places and the caret included, the
// restored text no undo step, the results recomputed. Then again in a document of 2 MB, beyond
// the journal, which the transaction begun as the page went away keeps alone.
async function reloads(address) {
  await withProfile("reload", async (profile) => {
    const browser = await browserOn(profile);
    try {
      const page = await openPage(browser, address);
      await page.click("#decimals");
      await page.keyboard.type("2");
      await typeIn(page, "1+2\n3*4\n5");
      await page.keyboard.press("ArrowUp");
      await later(100);
      await page.reload();
      check(await inputBecomes(page, "1+2\n3*4\n5"), "a reload 100 ms after a key: the text is back",
        JSON.stringify(await inputText(page)));
      check(await poll(page, () => window.tavrelEditors.result.state.doc.toString() ===
        "1+2=3.00\n3*4=12.00\n5=5.00\n"), "with its decimal places, and the results recomputed",
        JSON.stringify(await resultText(page)));
      const caret = await page.evaluate(() => window.tavrelEditors.input.state.selection.main.head);
      check(caret === 5, "the caret where it was", String(caret));
      await page.click(".box .cm-content");
      await page.keyboard.down("Control");
      await page.keyboard.press("z");
      await page.keyboard.up("Control");
      check(await inputText(page) === "1+2\n3*4\n5", "the restored text is no undo step");

      // 2 MB: too large for the journal.
      const large = `${"12345678+1\n".repeat(200000)}`;
      await page.evaluate((text) => {
        const { input } = window.tavrelEditors;
        input.dispatch({ changes: { from: 0, to: input.state.doc.length, insert: text } });
      }, large);
      // The box's middle is far below the window now: the caret goes to the end without a click.
      await page.evaluate(() => {
        const { input } = window.tavrelEditors;
        input.focus();
        input.dispatch({ selection: { anchor: input.state.doc.length } });
      });
      await page.keyboard.type("7");
      await later(100);
      await page.reload();
      const back = await inputBecomes(page, `${large}7`);
      check(back, "a reload 100 ms after a key in a 2 MB document: the text is back",
        String((await inputText(page)).length));
      const journal = await poll(page, () => Object.keys(localStorage).every((key) => !key.startsWith("tavrel-journal")));
      check(journal, "and no journal is left once the text is written", await page.evaluate(() => Object.keys(localStorage).join()));
      await page.close();
    } finally {
      await browser.close();
    }
  });
}

// The browser killed 1.5 s after the typing paused, and started again on its profile.
async function killed(address) {
  await withProfile("kill", async (profile) => {
    let browser = await browserOn(profile);
    const page = await openPage(browser, address);
    await typeIn(page, "苹果3个每个2.5元\n10/4");
    await later(1500);
    await kill(browser);
    browser = await browserOn(profile);
    try {
      const again = await openPage(browser, address);
      check(await inputBecomes(again, "苹果3个每个2.5元\n10/4"),
        "the browser killed after a pause of 1.5 s: the text is back",
        JSON.stringify(await inputText(again)));
    } finally {
      await browser.close();
    }
  });
}

// A tab frozen, as a browser freezes a tab in the background, then discarded: its renderer
// process ends (SIGKILL) without another event to the page; the tab reloaded has the text back.
// The DevTools protocol has no discard of its own (Page.crash ends the whole headless browser
// here), and says which renderer processes run but not which page each serves: the tab is the
// browser's only one, and every renderer process goes.
async function frozenAndDiscarded(address) {
  await withProfile("discard", async (profile) => {
    const browser = await browserOn(profile);
    try {
      const session = await browser.target().createCDPSession();
      const renderers = async () => (await session.send("SystemInfo.getProcessInfo")).processInfo
        .filter((info) => info.type === "renderer").map((info) => info.id);
      const page = await openPage(browser, address);
      for (const other of await browser.pages()) {
        if (other !== page) await other.close();
      }
      await typeIn(page, "6*7\n8-1");
      const cdp = await page.createCDPSession();
      await cdp.send("Page.setWebLifecycleState", { state: "frozen" });
      // The protocol answers before the page has frozen; a browser discards a tab long after
      // it froze. Another page of the origin sees when the freeze has kept the text.
      const observer = await openPage(browser, `${address}?keep=no`);
      const kept = await pollHere(async () => {
        const journal = await observer.evaluate(() => localStorage.getItem("tavrel-journal-1"));
        const texts = (await stored(observer)).documents.map((document) => document.text);
        return journal?.includes("6*7\\n8-1") || texts.includes("6*7\n8-1");
      });
      check(kept, "the tab keeps its text as it freezes");
      const own = await renderers();
      check(own.length > 0, "the browser's renderer processes are known", JSON.stringify(own));
      const crashed = new Promise((resolve) => page.once("error", () => resolve(true)));
      for (const id of own) process.kill(id, "SIGKILL");
      const gone = await Promise.race([crashed, later(kTimeout)]);
      check(gone, "the frozen tab is discarded");
      await page.reload().catch(() => {});
      check(await opened(page), "the discarded tab opens again");
      check(await inputBecomes(page, "6*7\n8-1"), "a tab frozen and discarded: the text is back",
        JSON.stringify(await page.evaluate(() => [window.tavrelEditors.input.state.doc.toString(),
          { ...localStorage }, { ...sessionStorage }, document.title])));
    } finally {
      await browser.close();
    }
  });
}

// Two tabs keep two documents, neither over the other; two tabs opened after them take one each.
async function twoTabs(address) {
  await withProfile("tabs", async (profile) => {
    const browser = await browserOn(profile);
    try {
      const first = await openPage(browser, address);
      await typeIn(first, "1+1");
      const second = await openPage(browser, address);
      check(await inputText(second) === "", "a second tab starts empty while the first holds its document");
      await typeIn(second, "2+2");
      const both = await pollHere(async () => {
        const texts = (await stored(first)).documents.map((document) => document.text).sort();
        return texts.join() === "1+1,2+2" ? texts : null;
      });
      check(both !== null, "two tabs keep two documents", JSON.stringify((await stored(first)).documents));
      await first.close();
      await second.close();
      const third = await openWhenReleased(browser, address);
      const fourth = await openPage(browser, address);
      const texts = [await inputText(third), await inputText(fourth)];
      check(texts[0] === "2+2" && texts[1] === "1+1",
        "new tabs take the most recent document no tab holds, one each", JSON.stringify(texts));
      const fifth = await openPage(browser, address);
      check(await inputText(fifth) === "", "and a tab with none left starts empty");
      // Emptying the box forgets the document.
      await third.bringToFront();
      await third.click(".box .cm-content", { clickCount: 2 });
      const forgotten = await pollHere(async () => {
        const texts = (await stored(fourth)).documents.map((document) => document.text);
        return texts.join() === "1+1" ? texts : null;
      });
      check(forgotten !== null, "an emptied box forgets its document",
        JSON.stringify((await stored(fourth)).documents));
    } finally {
      await browser.close();
    }
  });
}

// Text typed before the kept document arrives is not put under it: the tab keeps its typing as a
// document of its own and leaves the kept one for another tab. The kept document is made to
// arrive late by a tab that still holds it while this one, reloaded, waits for it.
async function typedBeforeRestore(address) {
  await withProfile("typed", async (profile) => {
    const browser = await browserOn(profile);
    try {
      const holder = await openPage(browser, address);
      await typeIn(holder, "1*1");
      const page = await openPage(browser, address);
      check(await pollHere(async () => (await stored(page)).documents.some((d) => d.text === "1*1")),
        "the first tab's text is written");
      await page.evaluate(() => sessionStorage.setItem("tavrel-document", "1"));
      await page.reload();
      check(await poll(page, () => document.documentElement.dataset.ready === "1"),
        "the reloaded tab is usable while it waits for its document");
      await typeIn(page, "2*2");
      await holder.close();
      check(await poll(page, () => document.documentElement.dataset.restoredAt), "the document arrives");
      check(await inputText(page) === "2*2", "the typing stays in the box",
        JSON.stringify(await inputText(page)));
      const both = await pollHere(async () => {
        const texts = (await stored(page)).documents.map((document) => document.text).sort();
        return texts.join() === "1*1,2*2" ? texts : null;
      });
      check(both !== null, "the typing is a document of its own, the kept one stays",
        JSON.stringify((await stored(page)).documents));
      const other = await openPage(browser, address);
      check(await inputBecomes(other, "1*1"), "another tab takes the kept document",
        JSON.stringify(await inputText(other)));
    } finally {
      await browser.close();
    }
  });
}

// The single file opened from disk keeps in the origin of file:// pages.
async function fromDisk() {
  await withProfile("disk", async (profile) => {
    const browser = await browserOn(profile);
    try {
      const address = `file://${join(dist, "tavrel.html")}`;
      const page = await openPage(browser, address);
      const origin = await page.evaluate(() => ({
        origin: location.origin, secure: isSecureContext, locks: Boolean(navigator.locks),
      }));
      console.log(`  file:// page: origin ${origin.origin}, secure context ${origin.secure}, ` +
        `Web Locks ${origin.locks}`);
      await typeIn(page, "3+4");
      await page.reload();
      check(await inputBecomes(page, "3+4"), "the single file from disk: the text is back after a reload");
      const { documents } = await stored(page);
      check(documents.length === 1 && documents[0].text === "3+4", "kept in IndexedDB",
        JSON.stringify(documents));
    } finally {
      await browser.close();
    }
  });
}

// ?keep=no reads and writes nothing: no database, no journal; the page after it without the
// option starts empty too.
async function keepingNothing(address) {
  await withProfile("nothing", async (profile) => {
    const browser = await browserOn(profile);
    try {
      const page = await openPage(browser, `${address}?keep=no`);
      await typeIn(page, "9*9");
      await page.reload();
      check(await opened(page) && await inputText(page) === "", "?keep=no: a reload starts empty");
      const traces = await page.evaluate(async () => ({
        databases: (await indexedDB.databases()).map((known) => known.name),
        local: Object.keys(localStorage),
        session: Object.keys(sessionStorage),
      }));
      check(traces.databases.length === 0 && traces.local.length === 0 && traces.session.length === 0,
        "?keep=no stores nothing", JSON.stringify(traces));
      await page.goto(address);
      check(await opened(page) && await inputText(page) === "", "and reads nothing");
      await page.close();
    } finally {
      await browser.close();
    }
  });
}

// A damaged record never stops the page: it starts with what can be read, the record is set
// aside (under another key, not deleted), and the title and the live region say so.
async function damagedRecords(browser, address) {
  const rows = [
    { name: "garbage_record", record: "garbage", pieces: [42], text: "" },
    { name: "later_version", record: { version: 9, whatever: true }, pieces: ["2+2"], text: "2+2" },
    { name: "caret_of_garbage", record: { version: 1, decimals: "1", caret: "x", top: 0,
      changed: 1, pieces: 1, length: 3 }, pieces: ["5/2"], text: "5/2" },
    { name: "missing_piece", record: { version: 1, decimals: "", caret: [0, 0], top: 0,
      changed: 1, pieces: 2, length: 10 }, pieces: ["1+"], text: "1+" },
  ];
  for (const row of rows) {
    const context = await browser.createBrowserContext();
    try {
      const page = await openPage(context, `${address}?keep=no`);
      await page.evaluate(({ record, pieces }) => new Promise((resolve, reject) => {
        const opening = indexedDB.open("tavrel", 1);
        opening.onupgradeneeded = () => {
          for (const name of ["documents", "pieces", "set-aside"]) opening.result.createObjectStore(name);
        };
        opening.onsuccess = () => {
          const transaction = opening.result.transaction(["documents", "pieces"], "readwrite");
          transaction.objectStore("documents").put(record, 1);
          pieces.forEach((piece, i) => transaction.objectStore("pieces").put(piece, [1, i]));
          transaction.oncomplete = () => {
            opening.result.close();
            resolve();
          };
          transaction.onerror = () => reject(transaction.error);
        };
      }), row);
      await page.goto(address);
      check(await opened(page), `${row.name}: the page starts`);
      check(await inputBecomes(page, row.text), `${row.name}: with what could be read`,
        JSON.stringify(await inputText(page)));
      const notice = await poll(page, () => (document.title.includes("document-1.damaged-1") &&
        document.querySelector("#spoken").textContent.includes("document-1.damaged-1")
        ? document.title : null));
      check(notice?.includes("保存的文字有损坏"), `${row.name}: the title and the live region say so`,
        JSON.stringify(notice ?? await page.title()));
      check(await page.evaluate(() => !document.querySelector("dialog.fatal")),
        `${row.name}: the page goes on`);
      const after = await pollHere(async () => {
        const state = await stored(page);
        const rewritten = row.text === "" ? state.documents.length === 0
          : state.documents.length === 1 && state.documents[0].text === row.text;
        return state.setAside.includes("document-1.damaged-1") && rewritten ? state : null;
      });
      check(after !== null, `${row.name}: the record set aside, what was read kept anew`,
        JSON.stringify(await stored(page)));
      await page.close();
    } finally {
      await context.close();
    }
  }
  // A journal that is not one.
  const context = await browser.createBrowserContext();
  try {
    const page = await openPage(context, `${address}?keep=no`);
    await page.evaluate(() => localStorage.setItem("tavrel-journal-1", "{not json"));
    await page.goto(address);
    check(await opened(page), "damaged_journal: the page starts");
    check(await poll(page, () => document.title.includes("journal-1.damaged-1")),
      "damaged_journal: set aside, and the title says so", await page.title());
    check(await page.evaluate(() => !document.querySelector("dialog.fatal")),
      "damaged_journal: the page goes on");
    await page.close();
  } finally {
    await context.close();
  }
}

// Writes refused, as with the storage full: the page goes on, says so in its title and live
// region, keeps trying, and the document last written stands whole; once writes go through
// again, the notice goes and the latest text is written.
async function refusedWrites(browser, address) {
  const context = await browser.createBrowserContext();
  try {
    const page = await context.newPage();
    await page.evaluateOnNewDocument(() => {
      const put = IDBObjectStore.prototype.put;
      IDBObjectStore.prototype.put = function (...args) {
        if (localStorage.getItem("refuse") === "1") {
          throw new DOMException("the disk is full", "QuotaExceededError");
        }
        return put.apply(this, args);
      };
    });
    await page.goto(address);
    check(await opened(page), "refused writes: the page opens");
    await typeIn(page, "1+1");
    const texts = async () => (await stored(page)).documents.map((document) => document.text).join();
    check(await pollHere(async () => (await texts()) === "1+1"), "the first text is written");
    await page.evaluate(() => localStorage.setItem("refuse", "1"));
    await page.keyboard.type("+2");
    const notice = await poll(page, () => (document.title.includes("QuotaExceededError") &&
      document.querySelector("#spoken").textContent.includes("未能保存") ? document.title : null));
    check(notice?.includes("仍在重试"), "refused writes: the title and the live region say so",
      JSON.stringify(notice ?? await page.title()));
    check(await resultText(page) === "1+1+2=4\n", "the page goes on calculating");
    check(await texts() === "1+1", "the document last written stands whole", await texts());
    await page.evaluate(() => localStorage.removeItem("refuse"));
    check(await poll(page, () => !document.title.includes("未能保存")),
      "writes going through again: the notice goes", await page.title());
    check(await pollHere(async () => (await texts()) === "1+1+2"), "and the latest text is written",
      await texts());
    check(await page.evaluate(() => !document.querySelector("dialog.fatal")), "refused writes: no fatal report");
    await page.close();
  } finally {
    await context.close();
  }
}

// The core failing keeps the document before its report.
async function fatalPath(browser, web) {
  const site = mkdtempSync(join(tmpdir(), "tavrel-keeping-failure-"));
  cpSync(web, site, { recursive: true });
  for (const file of ["tavrel-core.js", "tavrel-core.wasm"]) {
    copyFileSync(join(failureCoreDir, file), join(site, file));
  }
  const server = await serve(site);
  const context = await browser.createBrowserContext();
  try {
    const address = `http://127.0.0.1:${server.address().port}/`;
    const page = await openPage(context, address);
    await typeIn(page, "1+1");
    await page.evaluate(() => {
      const { core } = window.tavrelEditors;
      core.PageWindow.prototype.inputChanged = () => core.forceFailure("fatal");
    });
    await page.keyboard.type("2");
    check(await poll(page, () => document.querySelector("dialog.fatal")?.open), "the core fails");
    await page.close();
    const again = await openWhenReleased(context, address);
    check(await inputBecomes(again, "1+12"), "the fatal path kept the text before its report",
      JSON.stringify(await inputText(again)));
  } finally {
    await context.close();
    await stop(server);
    rmSync(site, { recursive: true, force: true });
  }
}

// TAVREL_KEEPING_ONLY=name runs that part alone.
const only = process.env.TAVREL_KEEPING_ONLY;
const parts = {
  reloads: (address) => reloads(address),
  killed: (address) => killed(address),
  frozenAndDiscarded: (address) => frozenAndDiscarded(address),
  twoTabs: (address) => twoTabs(address),
  typedBeforeRestore: (address) => typedBeforeRestore(address),
  fromDisk: () => fromDisk(),
  keepingNothing: (address) => keepingNothing(address),
  damagedRecords: async (address) => {
    const browser = await launch(packageJson);
    try {
      await damagedRecords(browser, address);
    } finally {
      await browser.close();
    }
  },
  refusedWrites: async (address) => {
    const browser = await launch(packageJson);
    try {
      await refusedWrites(browser, address);
    } finally {
      await browser.close();
    }
  },
  fatalPath: async () => {
    const browser = await launch(packageJson);
    try {
      await fatalPath(browser, join(dist, "web"));
    } finally {
      await browser.close();
    }
  },
};
const server = await serve(join(dist, "web"));
const address = `http://127.0.0.1:${server.address().port}/`;
try {
  for (const [name, part] of Object.entries(parts)) {
    if (!only || only === name) await part(address);
  }
} finally {
  await stop(server);
}
finish();
