// SPDX-License-Identifier: MIT
// GBK input made well-formed for the core's texts.
#pragma once

#include <string_view>

#include "text/text.h"

namespace tavrel::app::filter {

// Makes one GBK input arriving in chunks well-formed: a lead byte (81..FE) keeps the byte after
// it only when that is a second byte of the code page (40..7E, 80..FE) and otherwise becomes
// "?", so that a lead byte never takes a line break with it; the byte 0 becomes "?".
class GbkCleanStream {
 public:
  // Returns the clean bytes of the complete characters that this chunk finishes; a lead byte at
  // its end waits for the next chunk.
  text::Text convert(std::string_view chunk);

  // Returns what is left at the end of the input: "?" for a lead byte without its second byte.
  text::Text finish();

 private:
  char m_lead = 0;  // a lead byte waiting for its second byte, or 0
};

}  // namespace tavrel::app::filter
