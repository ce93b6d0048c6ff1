// SPDX-License-Identifier: MIT
#include "app/filter/gbk_clean.h"

namespace tavrel::app::filter {

text::Text GbkCleanStream::convert(std::string_view chunk) {
  text::Text out;
  out.reserve(chunk.size() + 1);
  std::size_t i = 0;
  // A lead byte held from the previous chunk pairs with this chunk's first byte. Otherwise it
  // becomes "?" and i stays 0, so that byte (an LF, say) is read again below as itself.
  if (m_lead != 0 && !chunk.empty()) {
    const auto b = static_cast<unsigned char>(chunk[0]);
    if (text::is_second_byte(b)) {
      out.push_back(m_lead);
      out.push_back(chunk[0]);
      i = 1;
    } else {
      out.push_back('?');
    }
    m_lead = 0;
  }
  while (i < chunk.size()) {
    // Runs of ASCII without the byte 0 go across whole.
    std::size_t end = i;
    while (end < chunk.size() && static_cast<unsigned char>(chunk[end] - 1) < 0x7F) ++end;
    out.append(chunk, i, end - i);
    if (end == chunk.size()) break;
    const auto b = static_cast<unsigned char>(chunk[end]);
    i = end + 1;
    if (!text::is_lead_byte(b)) {
      out.push_back(b == 0 ? '?' : chunk[end]);  // 0 is no character; 80 and FF stand alone
    } else if (i == chunk.size()) {
      m_lead = chunk[end];
    } else if (text::is_second_byte(static_cast<unsigned char>(chunk[i]))) {
      out.append(chunk, end, 2);
      ++i;
    } else {
      // i is not advanced past the follower, so it is read again on the next pass.
      out.push_back('?');
    }
  }
  return out;
}

text::Text GbkCleanStream::finish() {
  const bool cut = m_lead != 0;
  // Cleared so the next input starts with no lead byte waiting.
  m_lead = 0;
  return cut ? text::Text("?") : text::Text();
}

}  // namespace tavrel::app::filter
