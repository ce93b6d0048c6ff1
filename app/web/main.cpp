// SPDX-License-Identifier: MIT
// The web page's core: the page over the calculation core, bound to the page's script. The
// script gives an object with inputLineCount(), inputLines(first, end), replaceResultLines(first,
// end, text) and showResultEnd(); end is -1 for "to the end".
#include <emscripten/bind.h>
#include <emscripten/val.h>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>

#include "app/core/decimals.h"
#include "app/core/version.h"
#include "app/filter/filter.h"
#include "app/web/code_page.h"
#include "app/web/page.h"
#include "app/window/caret_speech.h"
#include "app/window/form.h"
#include "app/window/pictures.h"
#include "eval/script_component.h"

namespace {

using emscripten::val;
using tavrel::app::web::Page;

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

 private:
  val m_editors;
};

// The page's window as the script holds it: the editors and the page over them.
class PageWindow {
 public:
  explicit PageWindow(val editors) : m_editors(std::move(editors)), m_page(m_editors) {}
  void note_input_change(double first, double last, double count) {
    m_page.note_input_change(static_cast<std::size_t>(first), static_cast<std::size_t>(last),
                             static_cast<std::size_t>(count));
  }
  void note_result_change() { m_page.note_result_change(); }
  void run(const std::string& decimals, bool everything) { m_page.run(decimals, everything); }

 private:
  ScriptEditors m_editors;
  Page m_page;
};

// The page's side of the caret line's speech rule: the script's object gives
// accessibilityActive(), inputFocused(), caretLine() and resultLine(line), lines counted from 0.
class ScriptCaretLines : public tavrel::app::window::CaretLineView {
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
  static tavrel::app::window::Millis millis(double now) {
    return static_cast<tavrel::app::window::Millis>(now);
  }
  tavrel::app::window::CaretSpeech m_speech;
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

std::string tidy_decimals(const std::string& text) {
  return tavrel::app::web::tidy_decimals_text(text);
}

bool accepts_decimals_char(double code) {
  return tavrel::app::core::accepts_decimals_char(static_cast<char32_t>(code));
}

// Returns the layout rule's sizes for a client area: [input width, result width, result height].
val layout(double client_width, double client_height) {
  const tavrel::app::window::BoxLayout sizes = tavrel::app::window::layout_rule(
      static_cast<int>(client_width), static_cast<int>(client_height),
      tavrel::app::window::form::kResult.rect.top);
  val out = val::array();
  out.call<void>("push", sizes.input_width, sizes.result_width, sizes.result_height);
  return out;
}

// Returns the picture ("icon" or "symbol") as its 256 pixels, each 0xAARRGGBB.
val picture(const std::string& which) {
  const tavrel::app::window::Picture pixels =
      which == "icon" ? tavrel::app::window::window_icon() : tavrel::app::window::decimals_symbol();
  val out = val::array();
  for (const std::uint32_t pixel : pixels) out.call<void>("push", static_cast<double>(pixel));
  return out;
}

std::string version() {
  return std::string(
      tavrel::app::core::kVersionLine.substr(0, tavrel::app::core::kVersionLine.size() - 1));
}

}  // namespace

EMSCRIPTEN_BINDINGS(tavrel) {
  emscripten::class_<PageWindow>("PageWindow")
      .constructor<val>()
      .function("noteInputChange", &PageWindow::note_input_change)
      .function("noteResultChange", &PageWindow::note_result_change)
      .function("run", &PageWindow::run);
  emscripten::class_<PageCaretSpeech>("CaretSpeech")
      .constructor<>()
      .function("onInputChanged", &PageCaretSpeech::on_input_changed)
      .function("onCaretLine", &PageCaretSpeech::on_caret_line)
      .function("onDecimalsChanged", &PageCaretSpeech::on_decimals_changed)
      .function("onInputFocused", &PageCaretSpeech::on_input_focused)
      .function("due", &PageCaretSpeech::due)
      .function("speakDue", &PageCaretSpeech::speak_due);
  emscripten::function("formJson", &tavrel::app::web::form_json);
  emscripten::function("tidyDecimals", &tidy_decimals);
  emscripten::function("acceptsDecimalsChar", &accepts_decimals_char);
  emscripten::function("clipboardText", &clipboard_text);
  emscripten::function("calculateText", &calculate_text);
  emscripten::function("version", &version);
  emscripten::function("layout", &layout);
  emscripten::function("picture", &picture);
}
