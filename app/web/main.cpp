// SPDX-License-Identifier: MIT
// The web page's core: the page over the calculation core, bound to the page's script. The
// script gives an object with the Editors' operations (page.h) under their script names:
// inputLineCount(), inputLines(first, end), replaceResultLines(first, end, text) (end -1 for "to
// the end"), showResultEnd(), replaceInput(text), insertAtInputStart(text), decimalsText(),
// decimalsSelectionStart(), replaceDecimals(text, caret), leaveBox() and closeWindow(), and for
// keeping the document inputDoc() (the editor's text object, which no edit changes),
// inputCaret() ([line, column]), inputTopLine(), restoreBoxes(text, decimals, line, column, top),
// keepAfter(ms), runPostedSoon() and showKeepNotice(text). The page's store (keeping.js) gives
// keep(text, decimals, line, column, top, empty) and flush(), and reports each write's outcome to
// the window's keepOutcome(written, trouble).
#include <emscripten/bind.h>
#include <emscripten/emscripten.h>
#include <emscripten/val.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "app/core/fatal_error.h"
#include "app/filter/filter.h"
#include "app/keep/store.h"
#include "app/web/code_page.h"
#include "app/web/page.h"
#include "app/window/caret_speech.h"
#include "app/window/form.h"
#include "app/window/form_controller.h"
#include "app/window/pictures.h"

namespace {

using emscripten::val;
using tavrel::app::web::Page;
namespace window = tavrel::app::window;
namespace form = tavrel::app::window::form;

namespace keep = tavrel::app::keep;

// The input box's text as the editor holds it (a CodeMirror Text, which no edit changes): taking
// it costs nothing, and the page's store writes it without its passing through the core.
class EditorText : public keep::TextSnapshot {
 public:
  explicit EditorText(val text) : m_text(std::move(text)) {}
  std::string utf8() const override { return m_text.call<std::string>("toString"); }
  bool empty() const override { return m_text["length"].as<double>() == 0; }
  const val& text() const { return m_text; }

 private:
  val m_text;
};

// The page's store (keeping.js) as the controller reaches it.
class ScriptStore : public keep::Store {
 public:
  explicit ScriptStore(val store) : m_store(std::move(store)) {}

  void keep(keep::Kept document) override {
    const auto* editor_text = dynamic_cast<const EditorText*>(document.input.get());
    const val text = editor_text != nullptr ? editor_text->text() : val(document.input->utf8());
    m_store.call<void>("keep", text, document.decimals, static_cast<double>(document.caret.line),
                       static_cast<double>(document.caret.column),
                       static_cast<double>(document.top_line), document.empty());
  }
  // The page cannot wait for its browser's writes: the latest document's writing starts now, all
  // of it before this returns, as a page that goes away needs.
  void flush() override { m_store.call<void>("flush"); }
  void set_sink(keep::OutcomeSink sink) override { m_sink = std::move(sink); }

  // A write's outcome, from the page's store.
  void report(bool written, const std::string& trouble) {
    if (m_sink) m_sink(keep::Outcome{written, trouble});
  }

 private:
  val m_store;
  keep::OutcomeSink m_sink;
};

// The page's editors as the script's object reaches them.
class ScriptEditors : public tavrel::app::web::Editors {
 public:
  explicit ScriptEditors(val editors) : m_editors(std::move(editors)) {}

  std::size_t input_line_count() override {
    return static_cast<std::size_t>(m_editors.call<double>("inputLineCount"));
  }
  std::string input_lines(std::size_t first, std::size_t end) override {
    return m_editors.call<std::string>("inputLines", static_cast<double>(first),
                                       static_cast<double>(end));
  }
  void replace_result_lines(std::size_t first, std::size_t end, std::string_view lines) override {
    const double to =
        end == tavrel::app::core::ResultBox::kToTheEnd ? -1.0 : static_cast<double>(end);
    m_editors.call<void>("replaceResultLines", static_cast<double>(first), to, std::string(lines));
  }
  void show_result_end() override { m_editors.call<void>("showResultEnd"); }
  void replace_input(std::string_view text) override {
    m_editors.call<void>("replaceInput", std::string(text));
  }
  void insert_at_input_start(std::string_view text) override {
    m_editors.call<void>("insertAtInputStart", std::string(text));
  }
  std::string decimals_text() override { return m_editors.call<std::string>("decimalsText"); }
  std::size_t decimals_selection_start() override {
    return static_cast<std::size_t>(m_editors.call<double>("decimalsSelectionStart"));
  }
  void replace_decimals(std::string_view text, std::size_t caret) override {
    m_editors.call<void>("replaceDecimals", std::string(text), static_cast<double>(caret));
  }
  void leave_box() override { m_editors.call<void>("leaveBox"); }
  void close_window() override { m_editors.call<void>("closeWindow"); }

  std::shared_ptr<const keep::TextSnapshot> input_snapshot() override {
    return std::make_shared<EditorText>(m_editors.call<val>("inputDoc"));
  }
  keep::Place input_caret() override {
    const val caret = m_editors.call<val>("inputCaret");
    return {static_cast<std::size_t>(caret[0].as<double>()),
            static_cast<std::size_t>(caret[1].as<double>())};
  }
  std::size_t input_top_line() override {
    return static_cast<std::size_t>(m_editors.call<double>("inputTopLine"));
  }
  void restore_boxes(const keep::Restored& document) override {
    m_editors.call<void>(
        "restoreBoxes", document.input, document.decimals, static_cast<double>(document.caret.line),
        static_cast<double>(document.caret.column), static_cast<double>(document.top_line));
  }
  void keep_after(std::chrono::milliseconds delay) override {
    m_editors.call<void>("keepAfter", static_cast<double>(delay.count()));
  }
  void run_posted_soon() override { m_editors.call<void>("runPostedSoon"); }
  void show_keep_notice(std::string_view notice) override {
    m_editors.call<void>("showKeepNotice", std::string(notice));
  }

 private:
  val m_editors;
};

// Returns the document the page's store read ({text, decimals, line, column, top, setAside}).
keep::Restored restored_document(const val& read) {
  keep::Restored document;
  document.input = read["text"].as<std::string>();
  document.decimals = read["decimals"].as<std::string>();
  document.caret = {static_cast<std::size_t>(read["line"].as<double>()),
                    static_cast<std::size_t>(read["column"].as<double>())};
  document.top_line = static_cast<std::size_t>(read["top"].as<double>());
  const val names = read["setAside"];
  const auto count = names["length"].as<unsigned>();
  for (unsigned i = 0; i < count; ++i) document.set_aside.push_back(names[i].as<std::string>());
  return document;
}

// The page's window as the script holds it: the editors, and the page over them, whose
// controller each event goes to.
class PageWindow {
 public:
  explicit PageWindow(val editors) : m_editors(std::move(editors)), m_page(m_editors) {}
  void note_input_change(double first, double last, double count) {
    controller().note_input_change(static_cast<std::size_t>(first), static_cast<std::size_t>(last),
                                   static_cast<std::size_t>(count));
  }
  void input_changed() { controller().on_input_changed(); }
  void note_result_change() { controller().on_result_changed(); }
  void calculate() { controller().on_calculate(); }
  void about() { controller().on_about(); }
  void double_clicked() { controller().on_input_double_click(); }
  void decimals_left() {
    if (controller().on_decimals_left()) controller().on_decimals_changed();
  }
  void decimals_changed() { controller().on_decimals_changed(); }
  void escape() { controller().on_escape(); }

  // Keeping: the page's store (keeping.js) keeps the document from now on.
  void keep_in(val store) {
    m_store.emplace(std::move(store));
    controller().keep_in(&*m_store);
  }
  void restore(val read) { controller().restore(restored_document(read)); }
  void keep_due() { controller().on_keep_due(); }
  void keep_now() { controller().keep_now(); }
  void keep_outcome(bool written, const std::string& trouble) {
    if (m_store) m_store->report(written, trouble);
  }
  void run_posted() { m_page.run_posted(); }

 private:
  window::FormController& controller() { return m_page.controller(); }

  ScriptEditors m_editors;
  // Before the page: the controller flushes it as it goes.
  std::optional<ScriptStore> m_store;
  Page m_page;
};

// The page's names of the form's controls, in the form's order (top first).
struct PageName {
  const char* key;
  const window::Control* control;
};
constexpr PageName kPageNames[] = {{"link", &form::kLink},
                                   {"decimals", &form::kDecimals},
                                   {"decimalsCaption", &form::kDecimalsCaption},
                                   {"decimalsSymbol", &form::kDecimalsSymbol},
                                   {"decimalsPanel", &form::kDecimalsPanel},
                                   {"copy", &form::kCopy},
                                   {"heading", &form::kHeading},
                                   {"result", &form::kResult},
                                   {"calculate", &form::kCalculate},
                                   {"input", &form::kInput}};

val page_key(const window::Control* control) {
  for (const PageName& named : kPageNames) {
    if (named.control == control) return val(named.key);
  }
  return val::null();
}

std::string colour_text(window::Colour colour) {
  char text[8];
  std::snprintf(text, sizeof text, "#%06X", static_cast<unsigned>(colour));
  return text;
}

// Returns the form for the page's script: caption, face, character heights, colours, each
// control by its page name (form name, text, spoken name, place, parent's page name or null),
// the page names in the form's order (top first) and in its tab order.
val form_object() {
  val colours = val::object();
  colours.set("text", colour_text(window::kTextColour));
  colours.set("editBox", colour_text(window::kEditBoxColour));
  colours.set("link", colour_text(window::kLinkColour));
  colours.set("linkHover", colour_text(window::kLinkHoverColour));

  val controls = val::object();
  val order = val::array();
  for (const PageName& named : kPageNames) {
    const window::Control& c = *named.control;
    val control = val::object();
    control.set("name", std::string(c.name));
    control.set("text", std::string(c.text));
    control.set("label", std::string(window::accessible_name(c.name)));
    val rect = val::array();
    for (const int v : {c.rect.left, c.rect.top, c.rect.width, c.rect.height}) {
      rect.call<void>("push", v);
    }
    control.set("rect", rect);
    control.set("parent", page_key(c.parent));
    controls.set(named.key, control);
    order.call<void>("push", std::string(named.key));
  }
  val tab_order = val::array();
  for (const window::Control* stop : form::kTabOrder) tab_order.call<void>("push", page_key(stop));

  val out = val::object();
  out.set("caption", std::string(window::kCaption));
  out.set("face", std::string(window::kFace));
  out.set("textHeight", window::kTextHeight);
  out.set("linkTextHeight", window::kLinkTextHeight);
  out.set("colours", colours);
  out.set("controls", controls);
  out.set("order", order);
  out.set("tabOrder", tab_order);
  return out;
}

// Returns what the decimal places box keeps of text arriving in it, typed or pasted.
std::u16string decimals_input(const std::u16string& arriving, bool pasted) {
  return window::decimals_input(arriving,
                                pasted ? window::Arrival::kPasted : window::Arrival::kTyped);
}

// The page's side of the caret line's speech rule: the script's object gives
// accessibilityActive(), inputFocused(), caretLine() and resultLine(line), lines counted from 0.
class ScriptCaretLines : public window::CaretLineView {
 public:
  explicit ScriptCaretLines(val lines) : m_lines(std::move(lines)) {}
  bool accessibility_active() override { return m_lines.call<bool>("accessibilityActive"); }
  bool input_focused() override { return m_lines.call<bool>("inputFocused"); }
  std::size_t caret_line() override {
    return static_cast<std::size_t>(m_lines.call<double>("caretLine"));
  }
  std::string result_line(std::size_t line) override {
    return m_lines.call<std::string>("resultLine", static_cast<double>(line));
  }

 private:
  val m_lines;
};

// The rule as the script holds it, with the page's clock in milliseconds (performance.now()).
class PageCaretSpeech {
 public:
  void on_input_changed(double now) { m_speech.on_input_changed(millis(now)); }
  void on_caret_line(double line, double now) {
    m_speech.on_caret_line(static_cast<std::size_t>(line), millis(now));
  }
  void on_decimals_changed(double now) { m_speech.on_decimals_changed(millis(now)); }
  void on_input_focused(double now) { m_speech.on_input_focused(millis(now)); }
  // Returns when to ask speakDue next, or null.
  val due() const {
    const auto at = m_speech.due();
    return at ? val(static_cast<double>(*at)) : val::null();
  }
  // Returns the text to put in the live region now, or null.
  val speak_due(double now, val lines) {
    ScriptCaretLines view(std::move(lines));
    const auto text = m_speech.speak_due(millis(now), view);
    return text ? val(*text) : val::null();
  }

 private:
  static window::Millis millis(double now) { return static_cast<window::Millis>(now); }
  window::CaretSpeech m_speech;
};

// Returns the result text that tavrel-cli writes for the text (UTF-8) under the decimal places
// text: the same run over the same bytes, for the page's own test against tavrel-cli.
std::string calculate_text(const std::string& text, const std::string& decimals) {
  tavrel::app::web::PageCodePage code_page;
  return tavrel::app::filter::filter_text(tavrel::app::filter::Encoding::kUtf8, decimals, text,
                                          text.size() + 1, code_page, 0);
}

val clipboard_text(const std::string& result) {
  const auto copied = tavrel::app::web::clipboard_text(result);
  return copied ? val(*copied) : val::null();
}

// Returns the layout rule's sizes for a client area: [input width, result width, result height].
val layout(double client_width, double client_height) {
  const window::BoxLayout sizes =
      window::layout_for(static_cast<int>(client_width), static_cast<int>(client_height), false);
  val out = val::array();
  out.call<void>("push", sizes.input_width, sizes.result_width, sizes.result_height);
  return out;
}

// Returns the picture ("icon" or "symbol") as its 256 pixels, each 0xAARRGGBB.
val picture(const std::string& which) {
  const window::Picture pixels =
      which == "icon" ? window::window_icon() : window::decimals_symbol();
  val out = val::array();
  for (const std::uint32_t pixel : pixels) out.call<void>("push", static_cast<double>(pixel));
  return out;
}

// Returns the report text that the desktops show for a fatal error (code, message).
std::string fatal_report(double code, const std::string& message) {
  return tavrel::app::core::fatal_report(static_cast<std::int32_t>(code), message);
}

std::string error_caption() {
  return tavrel::app::window::kErrorCaption;
}

}  // namespace

// Shows a fatal report with the function the page's script gave the core as showFatalReport.
// Allocates nothing in the core, so that it also serves when memory has run out.
EM_JS(void, show_fatal_report_on_page, (const char* report_utf8), {
  if (Module["showFatalReport"]) Module["showFatalReport"](UTF8ToString(report_utf8));
});

EMSCRIPTEN_BINDINGS(tavrel_fatal_report) {
  tavrel::app::core::set_fatal_reporter(&show_fatal_report_on_page);
  emscripten::function("fatalReport", &fatal_report);
  emscripten::function("errorCaption", &error_caption);
}

EMSCRIPTEN_BINDINGS(tavrel) {
  emscripten::class_<PageWindow>("PageWindow")
      .constructor<val>()
      .function("noteInputChange", &PageWindow::note_input_change)
      .function("inputChanged", &PageWindow::input_changed)
      .function("noteResultChange", &PageWindow::note_result_change)
      .function("calculate", &PageWindow::calculate)
      .function("about", &PageWindow::about)
      .function("doubleClicked", &PageWindow::double_clicked)
      .function("decimalsLeft", &PageWindow::decimals_left)
      .function("decimalsChanged", &PageWindow::decimals_changed)
      .function("escape", &PageWindow::escape)
      .function("keepIn", &PageWindow::keep_in)
      .function("restore", &PageWindow::restore)
      .function("keepDue", &PageWindow::keep_due)
      .function("keepNow", &PageWindow::keep_now)
      .function("keepOutcome", &PageWindow::keep_outcome)
      .function("runPosted", &PageWindow::run_posted);
  emscripten::class_<PageCaretSpeech>("CaretSpeech")
      .constructor<>()
      .function("onInputChanged", &PageCaretSpeech::on_input_changed)
      .function("onCaretLine", &PageCaretSpeech::on_caret_line)
      .function("onDecimalsChanged", &PageCaretSpeech::on_decimals_changed)
      .function("onInputFocused", &PageCaretSpeech::on_input_focused)
      .function("due", &PageCaretSpeech::due)
      .function("speakDue", &PageCaretSpeech::speak_due);
  emscripten::function("form", &form_object);
  emscripten::function("decimalsInput", &decimals_input);
  emscripten::function("clipboardText", &clipboard_text);
  emscripten::function("calculateText", &calculate_text);
  emscripten::function("layout", &layout);
  emscripten::function("picture", &picture);
}
