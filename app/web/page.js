// SPDX-License-Identifier: MIT
// The web page's editor glue: the form as the core describes it, the two boxes as CodeMirror
// views, and the handlers. Every rule lives in the core (app/web, app/window, app/core); this
// file only builds the page, hands the core the changed lines, and shows what it writes.
import { Annotation, EditorState, Transaction } from "@codemirror/state";
import { EditorView, keymap } from "@codemirror/view";
import { defaultKeymap, history, historyKeymap, isolateHistory } from "@codemirror/commands";

import { PageStore } from "./keeping.js";

// Marks the result box's changes that the core wrote, as opposed to the user's.
const coreWrite = Annotation.define();

function element(tag, attributes = {}, text = "") {
  const made = document.createElement(tag);
  for (const [name, value] of Object.entries(attributes)) made.setAttribute(name, value);
  if (text) made.textContent = text;
  return made;
}

// Returns the picture (the core's 256 pixels, 0xAARRGGBB) as a PNG data address, enlarged by
// `factor` without smoothing.
function pictureUrl(pixels, factor) {
  const canvas = document.createElement("canvas");
  canvas.width = canvas.height = 16 * factor;
  const context = canvas.getContext("2d");
  const image = context.createImageData(16 * factor, 16 * factor);
  for (let y = 0; y < 16 * factor; ++y) {
    for (let x = 0; x < 16 * factor; ++x) {
      const argb = pixels[Math.floor(y / factor) * 16 + Math.floor(x / factor)];
      const at = (y * 16 * factor + x) * 4;
      image.data[at] = (argb >>> 16) & 255;
      image.data[at + 1] = (argb >>> 8) & 255;
      image.data[at + 2] = argb & 255;
      image.data[at + 3] = (argb >>> 24) & 255;
    }
  }
  context.putImageData(image, 0, 0);
  return canvas.toDataURL("image/png");
}

// Returns a length of the form (its pixels) as CSS: CSS pixels times the form's --scale.
const scaled = (pixels) => `calc(${pixels}px * var(--scale))`;

// Puts a control at its place of the form, in the panel or in the window.
function place(node, control) {
  const [left, top, width, height] = control.rect;
  node.classList.add("control");
  node.style.left = scaled(left);
  node.style.top = scaled(top);
  node.style.width = scaled(width);
  node.style.height = scaled(height);
  node.dataset.form = control.name;
  return node;
}

// Returns how much larger than asked the browser draws text of the form's height: 1, or the
// ratio of the minimum font size a reader set to it.
function textScale(textHeight) {
  const probe = element("span", { "aria-hidden": "true" }, "x");
  probe.style.fontSize = `${textHeight}px`;
  document.body.append(probe);
  const used = parseFloat(getComputedStyle(probe).fontSize);
  probe.remove();
  return Number.isFinite(used) && used > textHeight ? used / textHeight : 1;
}

// Copies text to the clipboard: the Clipboard API, or where it is refused (a page opened from
// disk, an older browser) a selected text area and the copy command.
async function copyToClipboard(text) {
  try {
    await navigator.clipboard.writeText(text);
    return;
  } catch {
    const area = element("textarea", { "aria-hidden": "true", class: "offscreen" });
    area.value = text;
    document.body.append(area);
    area.select();
    document.execCommand("copy");
    area.remove();
  }
}

// Returns whether the error is the core failing: its WebAssembly code trapped or aborted, a C++
// exception went uncaught, or it ended the program after its fatal report.
function isCoreFailure(error) {
  return error instanceof WebAssembly.RuntimeError ||
    (typeof WebAssembly.Exception === "function" && error instanceof WebAssembly.Exception) ||
    error?.name === "ExitStatus";
}

// Ends the page as a fatal error ends the desktops' window: the report under the caption in a
// modal alert dialog, and a form that takes no more input. The program has ended, so the box
// cannot be put away; its button starts the page again.
function showFatalReport(form, caption, report) {
  if (document.querySelector("dialog.fatal")) return;
  form.inert = true;
  const dialog = element("dialog", {
    class: "fatal", role: "alertdialog", "aria-labelledby": "fatal-caption",
    "aria-describedby": "fatal-report",
  });
  const again = element("button", { type: "button" }, "确定");
  dialog.append(element("h2", { id: "fatal-caption" }, caption),
    element("p", { id: "fatal-report" }, report.replaceAll("\r\n", "\n").trimEnd()), again);
  // Esc does not put it away, nor does the browser's own closing (which may pass over a refused
  // cancel): it opens again.
  dialog.addEventListener("cancel", (event) => event.preventDefault());
  dialog.addEventListener("close", () => dialog.showModal());
  again.addEventListener("click", () => location.reload());
  document.body.append(dialog);
  dialog.showModal();
}

function editor(parent, label, extensions) {
  return new EditorView({
    parent,
    state: EditorState.create({
      extensions: [
        history(),
        EditorView.lineWrapping,
        keymap.of([...defaultKeymap, ...historyKeymap]),
        EditorView.contentAttributes.of({ "aria-label": label, "aria-multiline": "true" }),
        ...extensions,
      ],
    }),
  });
}

// Builds the page on `root` and starts it, keeping its document unless `keeping` is false;
// returns the two editors, the core and the store, for tests and benchmarks.
export async function start(root, createCore, { keeping = true } = {}) {
  // The core shows its own fatal reports through showFatalReport; a failure the core cannot
  // report (a trap, an abort) reaches the page as an exception, see coreFailed.
  let stopped = false;
  let stop = () => {};
  const core = await createCore({ showFatalReport: (report) => stop(report) });
  const errorCaption = core.errorCaption();
  const bareReport = core.fatalReport(0, "");
  const form = core.form();
  const controls = form.controls;
  document.title = form.caption;
  document.documentElement.style.setProperty("--text-height", `${form.textHeight}px`);
  document.documentElement.style.setProperty("--link-height", `${form.linkTextHeight}px`);
  // A browser set to a minimum font size above the form's (a reader's setting) draws its text
  // larger than the form's places were made for: the whole form is then laid out larger by the
  // same ratio, so that no caption is cut.
  const scale = textScale(form.textHeight);
  document.documentElement.style.setProperty("--scale", String(scale));
  for (const [name, colour] of Object.entries(form.colours)) {
    document.documentElement.style.setProperty(`--${name}`, colour);
  }
  const icon = document.querySelector("link[rel=icon]") ?? element("link", { rel: "icon" });
  icon.href = pictureUrl(core.picture("icon"), 2);
  document.head.append(icon);

  const window_ = element("main", { class: "form", "data-form": "窗口" });
  const speaker = element("div", { id: "spoken", class: "offscreen", "aria-live": "polite", role: "status" });

  // Each control of the form as the page shows it, at its place.
  const make = {
    input: () => element("div", { class: "box" }),
    result: () => element("div", { class: "box" }),
    copy: (control) => element("button", { type: "button" }, control.text),
    calculate: (control) => element("button", { type: "button" }, control.text),
    decimalsPanel: () => element("div", { class: "panel", "aria-hidden": "false" }),
    decimalsSymbol: () => element("img", { alt: "", src: pictureUrl(core.picture("symbol"), 1) }),
    decimals: (control) => element("input", {
      id: "decimals", type: "text", inputmode: "numeric", autocomplete: "off",
      "aria-label": control.label,
    }),
    decimalsCaption: (control) => element("label", { for: "decimals", "aria-hidden": "true" },
      control.text),
    heading: (control) => element("h1", {}, control.text),
    link: (control) => element("a", { href: "#about", class: "link" }, control.text),
  };
  const nodes = {};
  for (const [key, control] of Object.entries(controls)) nodes[key] = place(make[key](control), control);
  // The page's order is the form's tab order (a control in the panel at the panel's turn), then
  // the other controls bottom first, so that one the form draws over another comes after it:
  // Tab visits the tab order and then the link, and a screen reader reads in the same order.
  const bottomFirst = [...form.order].reverse();
  const appended = new Set();
  for (const key of [...form.tabOrder, ...bottomFirst]) {
    const outer = controls[key].parent ?? key;
    if (!appended.has(outer)) window_.append(nodes[outer]);
    appended.add(outer);
  }
  for (const key of bottomFirst) {
    if (controls[key].parent) nodes[controls[key].parent].append(nodes[key]);
  }
  const { input: inputBox, result: resultBox, copy, calculate, decimals, link } = nodes;
  stop = (report) => {
    stopped = true;
    // The document is kept before the report, straight from the boxes: the core has failed.
    try {
      keepFromBoxes();
    } catch {
      // The report follows whatever became of the document.
    }
    showFatalReport(window_, errorCaption, report);
  };
  // Reports the core's failure, with the error's message, unless the core has reported it.
  const coreFailed = (error) => {
    if (stopped) return;
    let report = bareReport;
    try {
      report = core.fatalReport(0, error instanceof Error ? error.message : "");
    } catch {
      // The core cannot even compose the report: the one composed at the start stands.
    }
    stop(report);
  };
  // A core call from any handler: its failure ends the page.
  for (const event of ["error", "unhandledrejection"]) {
    window.addEventListener(event, (happened) => {
      const error = happened.error ?? happened.reason;
      if (isCoreFailure(error)) coreFailed(error);
    });
  }
  // Calls the core; an exception out of it (the core's or a callback's, which left the core's
  // state unknown) ends the page. Nothing is called once the page has ended.
  const callCore = (action) => {
    if (stopped) return;
    try {
      action();
    } catch (error) {
      coreFailed(error);
    }
  };
  root.append(window_, speaker);

  let page = null;
  const store = keeping ? new PageStore() : null;
  // Set once the user changed a box: a kept document read after that is not put over it.
  let touched = false;
  let restoring = false;
  // The live region says the caret line's result when the window's rule (core.CaretSpeech)
  // decides; a page cannot tell whether a screen reader listens, and the region is silent
  // without one. One timer, not one a keystroke: while one is set to fire no later than the
  // rule's due time, a keystroke sets none; one that fires early sets the next.
  const speech = new core.CaretSpeech();
  let speakTimer = 0;
  let speakTimerAt = Infinity;
  const caretLine = () => input.state.doc.lineAt(input.state.selection.main.head).number - 1;
  const caretLines = {
    accessibilityActive: () => true,
    inputFocused: () => input.contentDOM.contains(document.activeElement),
    caretLine,
    resultLine: (line) => line < result.state.doc.lines ? result.state.doc.line(line + 1).text : "",
  };
  const speakCaretResult = () => {
    const due = speech.due();
    if (due === null || (speakTimer !== 0 && speakTimerAt <= due)) return;
    clearTimeout(speakTimer);
    speakTimerAt = due;
    speakTimer = setTimeout(() => {
      speakTimer = 0;
      speakTimerAt = Infinity;
      const text = speech.speakDue(performance.now(), caretLines);
      // A region speaks a change: the same text again gets a no-break space, which is not read.
      if (text !== null) speaker.textContent = text === speaker.textContent ? `${text}\u00a0` : text;
      speakCaretResult();
    }, Math.max(0, due - performance.now()));
  };
  // What the core writes into the result box during one run, kept as transactions and shown as
  // one update of the box when the run ends: a run's replaced lines and the caret at the end
  // cost the box one update, not one each.
  let resultWrites = [];
  const resultState = () => (resultWrites.length > 0 ? resultWrites.at(-1).state : result.state);
  const writeResult = (change) => {
    resultWrites.push(resultState().update({
      ...change, annotations: [coreWrite.of(true), Transaction.addToHistory.of(false)],
    }));
  };
  // Calls the controller; what it wrote into the result box is shown once the outermost call
  // returns (the controller's own edits of the input box call it again from within).
  let depth = 0;
  const withCore = (action) => callCore(() => {
    ++depth;
    try {
      action();
    } finally {
      if (--depth === 0) {
        const writes = resultWrites;
        resultWrites = [];
        if (writes.length > 0 && !stopped) result.dispatch(writes);
      }
    }
  });
  const run = (everything) => withCore(() => (everything ? page.calculate() : page.inputChanged()));
  let keepTimer = 0;
  const inputCaret = () => {
    const { doc, selection } = input.state;
    const line = doc.lineAt(selection.main.head);
    return [line.number - 1, selection.main.head - line.from];
  };
  const inputTopLine = () => {
    const shownFrom = input.scrollDOM.getBoundingClientRect().top - input.documentTop;
    const top = input.lineBlockAtHeight(Math.max(0, shownFrom));
    return input.state.doc.lineAt(top.from).number - 1;
  };
  // The fatal path's keeping, without the core.
  const keepFromBoxes = () => {
    if (!store || !input) return;
    const [line, column] = inputCaret();
    store.keep(input.state.doc, decimals.value, line, column, inputTopLine(),
      input.state.doc.length === 0 && decimals.value === "");
    store.flush();
  };

  const input = editor(inputBox, controls.input.label, [
    EditorView.updateListener.of((update) => {
      if (update.docChanged && !restoring) touched = true;
      if (update.docChanged) {
        const doc = update.state.doc;
        let first = doc.lines;
        let last = 0;
        update.changes.iterChangedRanges((fromA, toA, fromB, toB) => {
          first = Math.min(first, doc.lineAt(fromB).number - 1);
          last = Math.max(last, doc.lineAt(toB).number - 1);
        });
        callCore(() => page.noteInputChange(first, last, doc.lines));
        run(false);
      }
      if (update.docChanged) speech.onInputChanged(performance.now());
      if (update.docChanged || update.selectionSet) {
        speech.onCaretLine(caretLine(), performance.now());
        speakCaretResult();
      }
      if (update.focusChanged && update.view.hasFocus) {
        speech.onInputFocused(performance.now());
        speakCaretResult();
      }
    }),
    EditorView.domEventHandlers({
      dblclick: () => (withCore(() => page.doubleClicked()), true),
    }),
  ]);
  const result = editor(resultBox, controls.result.label, [
    EditorView.updateListener.of((update) => {
      const byUser = update.transactions.some((t) => t.docChanged && !t.annotation(coreWrite));
      if (byUser) callCore(() => page.noteResultChange());
    }),
  ]);

  page = new core.PageWindow({
    inputLineCount: () => input.state.doc.lines,
    inputLines: (first, end) => {
      const doc = input.state.doc;
      return doc.sliceString(doc.line(first + 1).from, doc.line(end).to);
    },
    replaceResultLines: (first, end, text) => {
      const { doc } = resultState();
      const from = first < doc.lines ? doc.line(first + 1).from : doc.length;
      const to = end < 0 || end >= doc.lines ? doc.length : doc.line(end + 1).from;
      writeResult({ changes: { from, to, insert: text } });
    },
    showResultEnd: () => {
      writeResult({ selection: { anchor: resultState().doc.length }, scrollIntoView: true });
    },
    // The controller's edits of the input box: each an undo step of its own, never joined with
    // the user's edits around it.
    replaceInput: (text) => input.dispatch({
      changes: { from: 0, to: input.state.doc.length, insert: text },
      userEvent: text ? "input" : "delete",
      annotations: isolateHistory.of("full"),
    }),
    insertAtInputStart: (text) => input.dispatch({
      changes: { from: 0, insert: text },
      userEvent: "input",
      annotations: isolateHistory.of("full"),
    }),
    decimalsText: () => decimals.value,
    decimalsSelectionStart: () => decimals.selectionStart ?? 0,
    replaceDecimals: (text, caret) => {
      decimals.value = text;
      decimals.setSelectionRange(caret, caret);
    },
    leaveBox: () => document.activeElement?.blur(),
    closeWindow: () => window.close(),
    inputDoc: () => input.state.doc,
    inputCaret,
    inputTopLine,
    restoreBoxes: (text, decimalsText, line, column, top) => {
      input.dispatch({
        changes: { from: 0, to: input.state.doc.length, insert: text },
        annotations: Transaction.addToHistory.of(false),
      });
      decimals.value = decimalsText;
      const { doc } = input.state;
      const caretLine = doc.line(Math.min(line, doc.lines - 1) + 1);
      const topLine = doc.line(Math.min(top, doc.lines - 1) + 1);
      input.dispatch({
        selection: { anchor: caretLine.from + Math.min(column, caretLine.length) },
        effects: EditorView.scrollIntoView(topLine.from, { y: "start" }),
      });
    },
    keepAfter: (delay) => {
      clearTimeout(keepTimer);
      keepTimer = setTimeout(() => withCore(() => page.keepDue()), delay);
    },
    runPostedSoon: () => setTimeout(() => withCore(() => page.runPosted()), 0),
    showKeepNotice: (notice) => {
      document.title = notice ? `${form.caption} - ${notice}` : form.caption;
      if (notice) speaker.textContent = notice;
    },
  });

  calculate.addEventListener("click", () => run(true));
  copy.addEventListener("click", () => {
    const text = core.clipboardText(result.state.doc.toString());
    if (text !== null) copyToClipboard(text);
  });
  link.addEventListener("click", (event) => {
    event.preventDefault();
    withCore(() => page.about());
  });
  // Esc, from any control, before the control's own keys (a box with a selection would first
  // take Esc to drop the selection); an input method's Esc ends its composition instead.
  window_.addEventListener("keydown", (event) => {
    if (event.key !== "Escape" || event.isComposing) return;
    event.preventDefault();
    event.stopPropagation();
    withCore(() => page.escape());
  }, true);
  // Typed text keeps the characters the form's rule keeps, the rest dropped; pasting passes.
  decimals.addEventListener("beforeinput", (event) => {
    if (event.inputType !== "insertText" || event.data === null) return;
    const kept = core.decimalsInput(event.data, false);
    if (kept === event.data) return;
    event.preventDefault();
    if (kept) decimals.setRangeText(kept, decimals.selectionStart, decimals.selectionEnd, "end");
  });
  // An input method's text is typed text too: a page cannot refuse a composition, so once it is
  // committed, what the box does not keep goes.
  let beforeComposition = null;
  decimals.addEventListener("compositionstart", () => {
    beforeComposition = {
      value: decimals.value, start: decimals.selectionStart, end: decimals.selectionEnd,
    };
  });
  decimals.addEventListener("compositionend", (event) => {
    if (beforeComposition === null) return;
    const { value, start, end } = beforeComposition;
    beforeComposition = null;
    const kept = core.decimalsInput(event.data ?? "", false);
    decimals.value = value.slice(0, start) + kept + value.slice(end);
    decimals.setSelectionRange(start + kept.length, start + kept.length);
  });
  decimals.addEventListener("input", () => {
    touched = true;
    withCore(() => page.decimalsChanged());
    speech.onDecimalsChanged(performance.now());
    speakCaretResult();
  });
  decimals.addEventListener("blur", () => withCore(() => page.decimalsLeft()));

  // The layout rule sizes the two boxes for the window's client area: here the viewport, when the
  // style sheet lays out the form (on a screen wide enough for it); on a narrow one the style sheet
  // lays the form out as a column, which it says in the form's --layout.
  const layOut = () => {
    if (getComputedStyle(window_).getPropertyValue("--layout").trim() === "column") {
      for (const box of [inputBox, resultBox]) box.style.removeProperty("width");
      resultBox.style.removeProperty("height");
      return;
    }
    // The rule works in the form's pixels: the client area in them, its sizes back in CSS pixels.
    let sizes = null;
    const { clientWidth, clientHeight } = document.documentElement;
    callCore(() => {
      sizes = core.layout(Math.floor(clientWidth / scale), Math.floor(clientHeight / scale));
    });
    if (sizes === null) return;
    const [inputWidth, resultWidth, resultHeight] = sizes;
    inputBox.style.width = scaled(inputWidth);
    resultBox.style.width = scaled(resultWidth);
    resultBox.style.height = scaled(resultHeight);
  };
  window.addEventListener("resize", layOut);
  layOut();

  input.focus();
  // When the page became usable, in milliseconds from the start of its navigation.
  document.documentElement.dataset.readyAt = String(performance.now());
  document.documentElement.dataset.ready = "1";

  // The kept document arrives once it has been read; the page is usable before.
  if (store) {
    store.onOutcome = (written, why) => withCore(() => page.keepOutcome(written, why));
    withCore(() => page.keepIn(store));
    // The page hidden, left or frozen (it may be discarded then, without another word): the
    // document is kept now.
    const keepNow = () => withCore(() => page.keepNow());
    document.addEventListener("visibilitychange", () => {
      if (document.visibilityState === "hidden") keepNow();
    });
    window.addEventListener("pagehide", keepNow);
    document.addEventListener("freeze", keepNow);
  }
  const restored = store?.open(() => touched).then((read) => {
    if (read) {
      restoring = true;
      try {
        withCore(() => page.restore(read));
      } finally {
        restoring = false;
      }
    }
    store.noteRestored(input.state.doc);
    // When the kept document was in the boxes, from the start of the page's navigation.
    document.documentElement.dataset.restoredAt = String(performance.now());
  });
  document.documentElement.dataset.keeping = store ? "on" : "off";
  return { input, result, core, store, restored };
}
