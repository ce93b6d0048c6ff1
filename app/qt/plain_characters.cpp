// SPDX-License-Identifier: MIT
#include "app/qt/plain_characters.h"

namespace tavrel::app::qt {

std::vector<std::uint32_t> to_plain_characters(std::span<char16_t> chars, bool with_last_block) {
  std::vector<std::uint32_t> block_pieces;
  std::uint32_t pieces = 1;
  for (char16_t& c : chars) {
    switch (c) {
      case u'\u2029':  // paragraph separator: the end of a block
        c = u'\n';
        block_pieces.push_back(pieces);
        pieces = 1;
        break;
      case u'\u2028':  // line separator
      case u'\uFDD0':  // beginning of a frame
      case u'\uFDD1':  // end of a frame
        c = u'\n';
        ++pieces;
        break;
      case u'\u00A0':  // no-break space
        c = u' ';
        break;
      default:
        break;
    }
  }
  if (with_last_block) block_pieces.push_back(pieces);
  return block_pieces;
}

}  // namespace tavrel::app::qt
