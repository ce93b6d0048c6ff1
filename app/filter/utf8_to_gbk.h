// SPDX-License-Identifier: MIT
// UTF-8 input on its way into the core's GBK texts, through the system's code page.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "app/core/code_page.h"
#include "app/filter/gbk_table.h"
#include "text/text.h"

namespace tavrel::app::filter {

// Returns the UTF-8 bytes in GBK: "?" for a malformed sequence, for a character outside the
// basic plane and for U+0000; every other character as the table gives it. Sets *malformed, when
// given, if a sequence was malformed.
text::Text utf8_to_gbk(std::string_view utf8, GbkTable& table, bool* malformed = nullptr);

// Converts one UTF-8 input arriving in chunks to GBK: a sequence cut by a chunk's end waits for
// the next chunk, and a byte-order mark at the very start is skipped.
class Utf8ToGbkStream {
 public:
  explicit Utf8ToGbkStream(core::CodePage& code_page) : m_code_page(code_page) {}

  // Returns the GBK bytes of the complete characters that this chunk finishes.
  text::Text convert(std::string_view chunk);

  // Returns the GBK bytes of what is left at the end of the input ("?" for a cut sequence).
  text::Text finish();

  // The table of the conversions, made on first use; the other conversions of a run share it.
  GbkTable& table();

  // Returns whether the input opened with the byte-order mark of UTF-8.
  bool opened_with_mark() const { return m_opened_with_mark; }

  // Returns whether the bytes converted since the last forget_input() held a malformed sequence.
  bool saw_malformed() const { return m_malformed; }

  // Forgets what opened_with_mark() and saw_malformed() tell, for the next input.
  void forget_input() { m_opened_with_mark = m_malformed = false; }

 private:
  core::CodePage& m_code_page;
  std::string m_pending;
  bool m_at_start = true;
  bool m_opened_with_mark = false;
  bool m_malformed = false;
  std::unique_ptr<GbkTable> m_table;  // 256 KB, made on first use
};

}  // namespace tavrel::app::filter
