// SPDX-License-Identifier: MIT
// The web page's editor glue: the form as the core describes it, the two boxes as CodeMirror
// views, and the handlers. Every rule lives in the core (app/web, app/window, app/core); this
// file only builds the page, hands the core the changed lines, and shows what it writes.
import { Annotation, EditorState, Transaction } from "@codemirror/state";
import { EditorView, drawSelection, keymap } from "@codemirror/view";
import { defaultKeymap, history, historyKeymap, isolateHistory } from "@codemirror/commands";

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

function editor(parent, label, extensions) {
  return new EditorView({
    parent,
    state: EditorState.create({
      extensions: [
        history(),
        drawSelection(),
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
  const core = await createCore();
  const form = core.form();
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
  root.append(window_, speaker);

  let page = null;
  // The live region says the caret line's result when the window's rule (core.CaretSpeech)
  // decides; a page cannot tell whether a screen reader listens, and the region is silent
  // without one.
  const speech = new core.CaretSpeech();
  let speakTimer = 0;
  const caretLine = () => input.state.doc.lineAt(input.state.selection.main.head).number - 1;
  const caretLines = {
    accessibilityActive: () => true,
    inputFocused: () => input.contentDOM.contains(document.activeElement),
    caretLine,
    resultLine: (line) => line < result.state.doc.lines ? result.state.doc.line(line + 1).text : "",
  };
  const speakCaretResult = () => {
    clearTimeout(speakTimer);
    const due = speech.due();
    if (due === null) return;
    speakTimer = setTimeout(() => {
      const text = speech.speakDue(performance.now(), caretLines);
      // A region speaks a change: the same text again gets a no-break space, which is not read.
      if (text !== null) speaker.textContent = text === speaker.textContent ? `${text}\u00a0` : text;
      speakCaretResult();
    }, Math.max(0, due - performance.now()));
  };
  const run = (everything) => (everything ? page.calculate() : page.inputChanged());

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
        page.noteInputChange(first, last, doc.lines);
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
      dblclick: () => (page.doubleClicked(), true),
    }),
  ]);
  const result = editor(resultBox, controls.result.label, [
    EditorView.updateListener.of((update) => {
      const byUser = update.transactions.some((t) => t.docChanged && !t.annotation(coreWrite));
      if (byUser) page.noteResultChange();
    }),
  ]);

  page = new core.PageWindow({
    inputLineCount: () => input.state.doc.lines,
    inputLines: (first, end) => {
      const doc = input.state.doc;
      return doc.sliceString(doc.line(first + 1).from, doc.line(end).to);
    },
    replaceResultLines: (first, end, text) => {
      const doc = result.state.doc;
      const from = first < doc.lines ? doc.line(first + 1).from : doc.length;
      const to = end < 0 || end >= doc.lines ? doc.length : doc.line(end + 1).from;
      result.dispatch({
        changes: { from, to, insert: text },
        annotations: [coreWrite.of(true), Transaction.addToHistory.of(false)],
      });
    },
    showResultEnd: () => {
      const end = result.state.doc.length;
      result.dispatch({
        selection: { anchor: end },
        scrollIntoView: true,
        annotations: [coreWrite.of(true), Transaction.addToHistory.of(false)],
      });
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
  });

  calculate.addEventListener("click", () => run(true));
  copy.addEventListener("click", () => {
    const text = core.clipboardText(result.state.doc.toString());
    if (text !== null) copyToClipboard(text);
  });
  link.addEventListener("click", (event) => {
    event.preventDefault();
    page.about();
  });
  // Esc, from any control, before the control's own keys (a box with a selection would first
  // take Esc to drop the selection); an input method's Esc ends its composition instead.
  window_.addEventListener("keydown", (event) => {
    if (event.key !== "Escape" || event.isComposing) return;
    event.preventDefault();
    event.stopPropagation();
    page.escape();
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
    speech.onDecimalsChanged(performance.now());
    speakCaretResult();
  });
  decimals.addEventListener("blur", () => page.decimalsLeft());

  // The layout rule sizes the two boxes for the window's client area: here the viewport, on a
  // screen wide enough for the form; a narrow one lays the form out as a column (CSS).
  const layOut = () => {
    if (!window.matchMedia("(min-width: 400px)").matches) {
      for (const box of [inputBox, resultBox]) box.style.removeProperty("width");
      resultBox.style.removeProperty("height");
      return;
    }
    const [inputWidth, resultWidth, resultHeight] =
      core.layout(document.documentElement.clientWidth, document.documentElement.clientHeight);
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
