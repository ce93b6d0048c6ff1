// SPDX-License-Identifier: MIT
// The GBK bytes of the basic plane's characters as the system's code page writes them.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>

#include "app/core/code_page.h"

namespace tavrel::app::filter {

// The GBK bytes of the code points of the basic plane as the code page writes each alone: none,
// one (ASCII, "?" for what GBK cannot hold, 80 for the euro sign) or two. Each is asked of the
// code page on first use. Bytes that are no whole GBK characters (a lead byte alone, or one
// with a byte that cannot follow it) count as a character the code page cannot hold, "?": so a
// converted text is always well-formed, and its line breaks are those of the input. The
// threads of one run share a table: an entry is one atomic word, and the code page is asked by
// one thread at a time.
class GbkTable {
 public:
  explicit GbkTable(core::CodePage& code_page);

  // Writes the GBK bytes of the basic-plane code point c (0x80 or above) at to; returns the end.
  // Both bytes are stored whatever the size: the caller has room for two, since c came from a
  // UTF-8 sequence of at least two bytes.
  char* write(char* to, char32_t c) {
    std::uint32_t entry = m_entries[c].load(std::memory_order_relaxed);
    if (entry == 0) entry = learn(c);
    to[0] = static_cast<char>(entry);
    to[1] = static_cast<char>(entry >> 8);
    return to + (entry >> 16 & 3);
  }

 private:
  // An entry: the first byte, the second byte, the size, and kKnown; 0 for one not yet asked.
  static constexpr std::uint32_t kKnown = 1u << 24;
  std::uint32_t learn(char32_t c);

  core::CodePage& m_code_page;
  std::mutex m_asking;
  std::array<std::atomic<std::uint32_t>, 0x10000> m_entries{};
};

}  // namespace tavrel::app::filter
