// SPDX-License-Identifier: MIT
#include "app/web/page.h"

#include <utility>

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

}  // namespace

Page::Page(Editors& editors)
    : m_editors(editors), m_controller(window::FrontEnd::kPage, *this, *this) {}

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

void Page::run_posted() {
  // A task may post another: it runs at the next call.
  std::vector<std::function<void()>> tasks;
  tasks.swap(m_posted);
  for (const std::function<void()>& task : tasks) task();
}

void Page::post(std::function<void()> task) {
  // The page has one thread: the task waits for the script's current task to end.
  if (m_posted.empty()) m_editors.run_posted_soon();
  m_posted.push_back(std::move(task));
}

text::Text Page::input_text() {
  return with_crlf(to_gbk(m_editors.input_lines(0, m_editors.input_line_count())));
}

void Page::replace_input(std::string_view t) {
  // The controller writes ASCII only (FormView), whose GBK bytes are its UTF-8.
  m_editors.replace_input(with_lf(t));
}

void Page::insert_at_input_start(std::string_view t) {
  m_editors.insert_at_input_start(with_lf(t));
}

text::Text Page::decimals_text() {
  return to_gbk(m_editors.decimals_text());
}

void Page::replace_decimals(std::string_view t, std::size_t caret) {
  m_editors.replace_decimals(t, caret);
}

std::string to_gbk(std::string_view utf8) {
  static PageCodePage code_page;
  static filter::GbkTable table(code_page);
  return filter::utf8_to_gbk(utf8, table);
}

std::optional<std::string> clipboard_text(std::string_view result) {
  // The editor's lines already end with LF, the page's plain text line end (a browser on Windows
  // writes them as CR LF).
  return window::clipboard_text(result, window::kUnixLineEnd);
}

}  // namespace tavrel::app::web
