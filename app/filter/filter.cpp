// SPDX-License-Identifier: MIT
#include "app/filter/filter.h"

#include <algorithm>
#include <utility>

#include "app/core/decimals.h"
#include "app/core/result_line.h"

namespace tavrel::app::filter {

Filter::Filter(Encoding encoding, std::string_view decimals, core::CodePage& code_page, Sink sink,
               std::size_t workers, std::string_view line_end)
    : m_encoding(encoding),
      m_utf8(code_page),
      m_results(core::decimal_count(core::tidy_decimals(decimals)), m_utf8.table(), workers,
                std::move(sink), line_end) {}

void Filter::feed(std::string_view bytes) {
  if (m_at_start && !bytes.empty()) {
    // The first two bytes decide: they wait until both have come, unless the first can begin
    // no byte-order mark of UTF-16.
    const std::size_t take = std::min(bytes.size(), 2 - m_opening.size());
    m_opening.append(bytes.substr(0, take));
    bytes.remove_prefix(take);
    if (m_opening.size() < 2 && (m_opening == "\xFF" || m_opening == "\xFE")) return;
    choose_encoding(m_opening);
  }
  convert(bytes);
}

void Filter::end_of_input() {
  if (m_at_start) choose_encoding(m_opening);  // an input of less than two bytes
  if (m_utf16) {
    take_gbk(m_utf16->finish());
  } else {
    take_gbk(m_encoding == Encoding::kGbk ? m_gbk.finish() : m_utf8.finish());
  }
  m_lines.finish([this](std::string_view line) { m_results.add_line(line); });
  m_utf16.reset();
  m_at_start = m_line_open = true;
}

void Filter::choose_encoding(std::string_view opening) {
  m_at_start = false;
  m_utf8.forget_input();
  m_results.take_malformed_utf8();  // what the workers found belongs to the inputs before
  m_not_utf8 = false;
  const bool little = opening == "\xFF\xFE", big = opening == "\xFE\xFF";
  m_marked = little || big;
  if (little || big) {
    m_utf16.emplace(m_utf8.table(), big);  // the mark itself is no text
  } else {
    convert(opening);
  }
  m_opening.clear();
}

void Filter::convert(std::string_view bytes) {
  if (bytes.empty()) return;
  if (m_utf16) {
    take_gbk(m_utf16->convert(bytes));
    return;
  }
  if (m_line_open) {
    // Up to the first LF the bytes may go on with a line or a sequence begun before, or open
    // the input with its mark: they go through this thread's conversion and split.
    const std::size_t lf = bytes.find('\n');
    const std::size_t end = lf == std::string_view::npos ? bytes.size() : lf + 1;
    convert_here(bytes.substr(0, end));
    bytes.remove_prefix(end);
    m_line_open = lf == std::string_view::npos;
    if (m_line_open) return;
  }
  // From here lines begin afresh: their bytes up to the last LF go to the workers whole.
  const std::size_t lf = bytes.rfind('\n');
  const std::size_t whole = lf == std::string_view::npos ? 0 : lf + 1;
  if (whole > 0) m_results.add_raw_lines(m_encoding, bytes.substr(0, whole));
  if (whole < bytes.size()) {
    convert_here(bytes.substr(whole));
    m_line_open = true;
  }
}

void Filter::convert_here(std::string_view bytes) {
  take_gbk(m_encoding == Encoding::kGbk ? m_gbk.convert(bytes) : m_utf8.convert(bytes));
}

void Filter::flush() {
  m_results.hand_over_all();
}

bool Filter::input_not_utf8() {
  m_not_utf8 = m_results.take_malformed_utf8() || m_not_utf8;
  return m_encoding == Encoding::kUtf8 && !m_marked && !m_utf8.opened_with_mark() &&
         (m_not_utf8 || m_utf8.saw_malformed());
}

void Filter::finish() {
  m_lines.finish([this](std::string_view line) { m_results.add_line(line); });
  m_results.hand_over_all();
}

void Filter::take_gbk(std::string_view gbk) {
  m_lines.feed(gbk, [this](std::string_view line) { m_results.add_line(line); });
}

std::string filter_text(Encoding encoding, std::string_view decimals, std::string_view input,
                        std::size_t chunk, core::CodePage& code_page, std::size_t workers) {
  std::string out;
  Filter filter(
      encoding, decimals, code_page, [&out](std::string_view line) { out.append(line); }, workers);
  for (std::size_t i = 0; i < input.size(); i += chunk) filter.feed(input.substr(i, chunk));
  filter.end_of_input();
  filter.finish();
  return out;
}

}  // namespace tavrel::app::filter
