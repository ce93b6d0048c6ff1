// SPDX-License-Identifier: MIT
// The system's code page, as the input conversions ask it: one character at a time.
#pragma once

#include <string>

namespace tavrel::app::core {

// tavrel-cli on Linux and the web page answer with the GBK table (gbk_code_page.h), written from
// the Linux window's toolkit codec; the Windows programs with code page 936.
class CodePage {
 public:
  virtual ~CodePage() = default;

  // Returns the GBK bytes that the code page writes for the basic-plane character c (0x80 or
  // above, no surrogate) standing alone: none (a character it drops), one or two bytes; a
  // character it cannot hold gives "?".
  virtual std::string encode(char16_t c) = 0;
};

}  // namespace tavrel::app::core
