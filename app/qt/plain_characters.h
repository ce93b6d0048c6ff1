// SPDX-License-Identifier: MIT
// A multi-line box's stored characters as its plain text reads them, without the toolkit.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace tavrel::app::qt {

// Turns blocks as the box's document stores them, each but the document's last followed by
// U+2029, into the characters its plain text reads, in place: the block separator U+2029, the
// line separator U+2028 and the frame marks U+FDD0 and U+FDD1 become LF, the no-break space
// U+00A0 a blank. Returns the number of pieces the line separators and frame marks cut each
// block into; the last block counts only when `with_last_block` (it ends the document).
std::vector<std::uint32_t> to_plain_characters(std::span<char16_t> chars, bool with_last_block);

}  // namespace tavrel::app::qt
