// SPDX-License-Identifier: MIT
#include "app/web/page.h"

#include <cstdio>
#include <iterator>
#include <vector>

#include "app/core/decimals.h"
#include "app/filter/gbk_table.h"
#include "app/filter/utf8_to_gbk.h"
#include "app/web/code_page.h"
#include "app/window/form.h"
#include "text/line_ends.h"

namespace tavrel::app::web {
namespace {

// Returns the text with each LF written as CR LF. Well-formed GBK holds LF only as a character
// of its own.
std::string with_crlf(std::string_view text) {
  return text::lf_to_crlf(text);
}

// Returns the text with each CR LF written as LF.
std::string with_lf(std::string_view text) {
  return text::crlf_to_lf(text);
}

// Appends the text as a JSON string; the form's texts are UTF-8.
void put_json_string(std::string& out, std::string_view text) {
  out.push_back('"');
  for (const char c : text) {
    if (c == '"' || c == '\\') {
      out.push_back('\\');
      out.push_back(c);
    } else if (static_cast<unsigned char>(c) < 0x20) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned char>(c));
      out.append(escaped);
    } else {
      out.push_back(c);
    }
  }
  out.push_back('"');
}

std::string colour_text(window::Colour colour) {
  char text[8];
  std::snprintf(text, sizeof text, "#%06X", static_cast<unsigned>(colour));
  return text;
}

bool is_tab_stop(const window::Control& control) {
  for (const window::Control* stop : window::form::kTabOrder) {
    if (stop == &control) return true;
  }
  return false;
}

bool in_decimals_panel(const window::Control& control) {
  return &control == &window::form::kDecimals || &control == &window::form::kDecimalsCaption ||
         &control == &window::form::kDecimalsSymbol;
}

}  // namespace

Page::Page(Editors& editors) : m_editors(editors), m_live(*this, m_cache, m_script) {}

void Page::note_input_change(std::size_t first, std::size_t last, std::size_t count) {
  m_live.note_input_change(first, last, count);
}

void Page::run(std::string_view decimals, bool everything) {
  m_live.run(*this, to_gbk(decimals), everything);
}

core::BlockText Page::read_blocks(std::size_t first, std::size_t end) {
  core::BlockText blocks;
  // An editor's line holds no line break of its own: one piece a line.
  blocks.bytes = with_crlf(to_gbk(m_editors.input_lines(first, end)));
  blocks.pieces.assign(end - first, 1);
  return blocks;
}

void Page::replace_lines(std::size_t first, std::size_t end, std::string_view lines) {
  // Result lines are ASCII: the normaliser keeps only the formula characters, and values are
  // written in ASCII; so their GBK bytes are their UTF-8.
  m_editors.replace_result_lines(first, end, with_lf(lines));
}

std::string to_gbk(std::string_view utf8) {
  static PageCodePage code_page;
  static filter::GbkTable table(code_page);
  return filter::utf8_to_gbk(utf8, table);
}

std::string form_json() {
  namespace form = window::form;
  std::string out = "{\"caption\":";
  put_json_string(out, window::kCaption);
  out += ",\"face\":";
  put_json_string(out, window::kFace);
  out += ",\"textHeight\":" + std::to_string(window::kTextHeight);
  out += ",\"linkTextHeight\":" + std::to_string(window::kLinkTextHeight);
  out += ",\"clientWidth\":" + std::to_string(window::kClientWidth);
  out += ",\"clientHeight\":" + std::to_string(window::kClientHeight);
  out += ",\"colours\":{\"text\":\"" + colour_text(window::kTextColour) + "\",\"editBox\":\"" +
         colour_text(window::kEditBoxColour) + "\",\"link\":\"" + colour_text(window::kLinkColour) +
         "\",\"linkHover\":\"" + colour_text(window::kLinkHoverColour) + "\"}";
  out += ",\"about\":";
  put_json_string(out, with_lf(window::kAboutText));
  out += ",\"controls\":{";
  const std::pair<const char*, const window::Control*> named[] = {
      {"link", &form::kLink},
      {"decimals", &form::kDecimals},
      {"decimalsCaption", &form::kDecimalsCaption},
      {"decimalsSymbol", &form::kDecimalsSymbol},
      {"decimalsPanel", &form::kDecimalsPanel},
      {"copy", &form::kCopy},
      {"heading", &form::kHeading},
      {"result", &form::kResult},
      {"calculate", &form::kCalculate},
      {"input", &form::kInput}};
  bool first = true;
  for (const auto& [key, control] : named) {
    if (!first) out.push_back(',');
    first = false;
    put_json_string(out, key);
    out += ":{\"name\":";
    put_json_string(out, control->name);
    out += ",\"text\":";
    put_json_string(out, control->text);
    out += ",\"label\":";
    put_json_string(out, window::accessible_name(control->name));
    const window::Rect& r = control->rect;
    out += ",\"rect\":[" + std::to_string(r.left) + "," + std::to_string(r.top) + "," +
           std::to_string(r.width) + "," + std::to_string(r.height) + "]";
    out += std::string(",\"inPanel\":") + (in_decimals_panel(*control) ? "true" : "false");
    out += std::string(",\"tabStop\":") + (is_tab_stop(*control) ? "true" : "false") + "}";
  }
  out += "},\"tabOrder\":[";
  for (std::size_t i = 0; i < std::size(form::kTabOrder); ++i) {
    if (i > 0) out.push_back(',');
    put_json_string(out, form::kTabOrder[i]->name);
  }
  out += "]}";
  return out;
}

std::string tidy_decimals_text(std::string_view utf8) {
  // The tidy text holds only "-" and digits: ASCII, the same in GBK and UTF-8.
  return core::tidy_decimals(to_gbk(utf8));
}

std::optional<std::string> clipboard_text(std::string_view result) {
  // The editor's lines already end with LF, the page's plain text line end (a browser on Windows
  // writes them as CR LF).
  return window::clipboard_text(result, window::kUnixLineEnd);
}

}  // namespace tavrel::app::web
