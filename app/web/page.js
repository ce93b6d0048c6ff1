// SPDX-License-Identifier: MIT
// The web page's editor glue: the form as the core describes it, the two boxes as CodeMirror
// views, and the handlers. Every rule lives in the core (app/web, app/window, app/core); this
// file only builds the page, hands the core the changed lines, and shows what it writes.
import { Annotation, EditorState, Transaction } from "@codemirror/state";
import { EditorView, keymap } from "@codemirror/view";
import { defaultKeymap, history, historyKeymap } from "@codemirror/commands";

// Marks the result box's changes that the core wrote, as opposed to the user's.
const coreWrite = Annotation.define();

// A page cannot close its window: Esc takes the focus out of the box it is in.
const leaveOnEscape = keymap.of([{ key: "Escape", run: (view) => (view.contentDOM.blur(), true) }]);

// The milliseconds after the last keystroke at which the live region speaks the caret's result.
const kSpeakAfter = 700;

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

// Puts a control at its place of the form (CSS pixels), in the panel or in the window.
function place(node, control) {
  const [left, top, width, height] = control.rect;
  node.classList.add("control");
  node.style.left = `${left}px`;
  node.style.top = `${top}px`;
  node.style.width = `${width}px`;
  node.style.height = `${height}px`;
  node.dataset.form = control.name;
  return node;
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

// Builds the page on `root` and starts it; returns the two editors, for tests and benchmarks.
export async function start(root, createCore) {
  // The core shows its own fatal reports through showFatalReport; a failure the core cannot
  // report (a trap, an abort) reaches the page as an exception, see coreFailed.
  let stopped = false;
  let stop = () => {};
  const core = await createCore({ showFatalReport: (report) => stop(report) });
  const errorCaption = core.errorCaption();
  const bareReport = core.fatalReport(0, "");
  const form = JSON.parse(core.formJson());
  const controls = form.controls;
  document.title = form.caption;
  document.documentElement.style.setProperty("--face", `"${form.face}"`);
  document.documentElement.style.setProperty("--text-height", `${form.textHeight}px`);
  document.documentElement.style.setProperty("--link-height", `${form.linkTextHeight}px`);
  for (const [name, colour] of Object.entries(form.colours)) {
    document.documentElement.style.setProperty(`--${name}`, colour);
  }
  const icon = document.querySelector("link[rel=icon]") ?? element("link", { rel: "icon" });
  icon.href = pictureUrl(core.picture("icon"), 2);
  document.head.append(icon);

  const window_ = element("main", { class: "form", "data-form": "窗口" });
  const speaker = element("div", { id: "spoken", class: "offscreen", "aria-live": "polite", role: "status" });

  // The controls in the order Tab visits them (the form's tab order, then the link); their
  // places come from the form, so the order on the page is the reading order.
  const inputBox = place(element("div", { class: "box" }), controls.input);
  const copy = place(element("button", { type: "button" }, controls.copy.text), controls.copy);
  const calculate = place(element("button", { type: "button" }, controls.calculate.text),
    controls.calculate);
  const panel = place(element("div", { class: "panel", "aria-hidden": "false" }),
    controls.decimalsPanel);
  const symbol = place(element("img", { alt: "", src: pictureUrl(core.picture("symbol"), 1) }),
    controls.decimalsSymbol);
  const decimals = place(element("input", {
    id: "decimals", type: "text", inputmode: "numeric", autocomplete: "off",
    "aria-label": controls.decimals.label,
  }), controls.decimals);
  const caption = place(element("label", { for: "decimals", "aria-hidden": "true" },
    controls.decimalsCaption.text), controls.decimalsCaption);
  panel.append(symbol, caption, decimals);
  const resultBox = place(element("div", { class: "box" }), controls.result);
  const heading = place(element("h1", {}, controls.heading.text), controls.heading);
  const link = place(element("a", { href: "#about", class: "link" }, controls.link.text),
    controls.link);
  window_.append(inputBox, copy, calculate, panel, resultBox, heading, link);
  stop = (report) => {
    stopped = true;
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
  // One timer for the live region, not one a keystroke: each keystroke only moves the time at
  // which to speak, and the timer, once it fires, waits again until that time has come.
  let speakAt = 0;
  let speakTimer = 0;
  const speakWhenDue = () => {
    const wait = speakAt - performance.now();
    if (wait > 1) {
      speakTimer = setTimeout(speakWhenDue, wait);
      return;
    }
    speakTimer = 0;
    if (!input.contentDOM.contains(document.activeElement)) return;
    const line = input.state.doc.lineAt(input.state.selection.main.head).number;
    const results = result.state.doc;
    speaker.textContent = line <= results.lines ? results.line(line).text : "";
  };
  const speakCaretResult = () => {
    speakAt = performance.now() + kSpeakAfter;
    if (speakTimer === 0) speakTimer = setTimeout(speakWhenDue, kSpeakAfter);
  };
  // What the core writes into the result box during one run, kept as transactions and shown as
  // one update of the box when the run ends: a run's replaced lines and the caret at the end
  // cost the box one update, not one each.
  let resultWrites = [];
  const resultState = () => (resultWrites.length > 0 ? resultWrites.at(-1).state : result.state);
  const writeResult = (spec) => {
    resultWrites.push(resultState().update({
      ...spec, annotations: [coreWrite.of(true), Transaction.addToHistory.of(false)],
    }));
  };
  const run = (everything) => callCore(() => {
    try {
      page.run(decimals.value, everything);
    } finally {
      const writes = resultWrites;
      resultWrites = [];
      if (writes.length > 0 && !stopped) result.dispatch(writes);
    }
  });

  const input = editor(inputBox, controls.input.label, [
    EditorView.updateListener.of((update) => {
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
      if (update.docChanged || update.selectionSet) speakCaretResult();
    }),
    EditorView.domEventHandlers({
      // A double-click empties the box, as one undoable step.
      dblclick: (event, view) => {
        view.dispatch({
          changes: { from: 0, to: view.state.doc.length },
          userEvent: "delete",
        });
        return true;
      },
    }),
    leaveOnEscape,
  ]);
  const result = editor(resultBox, controls.result.label, [
    EditorView.updateListener.of((update) => {
      const byUser = update.transactions.some((t) => t.docChanged && !t.annotation(coreWrite));
      if (byUser) callCore(() => page.noteResultChange());
    }),
    leaveOnEscape,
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
  });

  calculate.addEventListener("click", () => run(true));
  copy.addEventListener("click", () => {
    const text = core.clipboardText(result.state.doc.toString());
    if (text !== null) copyToClipboard(text);
  });
  link.addEventListener("click", (event) => {
    event.preventDefault();
    // The about text in front of the input, as one undoable step.
    input.dispatch({ changes: { from: 0, insert: form.about }, userEvent: "input" });
  });
  decimals.addEventListener("beforeinput", (event) => {
    // Typed characters other than "-" and the digits are dropped; pasting passes.
    if (event.inputType !== "insertText" || event.data === null) return;
    for (const character of event.data) {
      if (!core.acceptsDecimalsChar(character.codePointAt(0))) {
        event.preventDefault();
        return;
      }
    }
  });
  // An input method's text is typed text too: once composed, what the box does not take goes.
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
    const kept = [...(event.data ?? "")]
      .filter((character) => core.acceptsDecimalsChar(character.codePointAt(0))).join("");
    decimals.value = value.slice(0, start) + kept + value.slice(end);
    decimals.setSelectionRange(start + kept.length, start + kept.length);
  });
  decimals.addEventListener("blur", () => {
    const tidied = core.tidyDecimals(decimals.value);
    if (tidied !== decimals.value) decimals.value = tidied;
  });

  // The layout rule sizes the two boxes for the window's client area: here the viewport, when the
  // style sheet lays out the form (on a screen wide enough for it); on a narrow one the style sheet
  // lays the form out as a column, which it says in the form's --layout.
  const layOut = () => {
    if (getComputedStyle(window_).getPropertyValue("--layout").trim() === "column") {
      for (const box of [inputBox, resultBox]) box.style.removeProperty("width");
      resultBox.style.removeProperty("height");
      return;
    }
    let sizes = null;
    callCore(() => {
      sizes = core.layout(document.documentElement.clientWidth, document.documentElement.clientHeight);
    });
    if (sizes === null) return;
    const [inputWidth, resultWidth, resultHeight] = sizes;
    inputBox.style.width = `${inputWidth}px`;
    resultBox.style.width = `${resultWidth}px`;
    resultBox.style.height = `${resultHeight}px`;
  };
  window.addEventListener("resize", layOut);
  layOut();

  input.focus();
  // When the page became usable, in milliseconds from the start of its navigation.
  document.documentElement.dataset.readyAt = String(performance.now());
  document.documentElement.dataset.ready = "1";
  return { input, result, core };
}
