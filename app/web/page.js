// SPDX-License-Identifier: MIT
// The web page's editor glue: the form as the core describes it, the two boxes as CodeMirror
// views, and the handlers. Every rule lives in the core (app/web, app/window, app/core); this
// file only builds the page, hands the core the changed lines, and shows what it writes.
import { Annotation, EditorState, Transaction } from "@codemirror/state";
import { EditorView, drawSelection, keymap } from "@codemirror/view";
import { defaultKeymap, history, historyKeymap } from "@codemirror/commands";

// Marks the result box's changes that the core wrote, as opposed to the user's.
const coreWrite = Annotation.define();

// A page cannot close its window: Esc takes the focus out of the box it is in.
const leaveOnEscape = keymap.of([{ key: "Escape", run: (view) => (view.contentDOM.blur(), true) }]);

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
  const run = (everything) => page.run(decimals.value, everything);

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
      if (byUser) page.noteResultChange();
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
  decimals.addEventListener("input", () => {
    speech.onDecimalsChanged(performance.now());
    speakCaretResult();
  });
  decimals.addEventListener("blur", () => {
    const tidied = core.tidyDecimals(decimals.value);
    if (tidied !== decimals.value) decimals.value = tidied;
  });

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
