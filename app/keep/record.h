// SPDX-License-Identifier: MIT
// The kept documents' file formats: the text file, plain UTF-8, and the record beside it, a
// versioned text of key=value lines that a later release reads:
//
//   tavrel-kept-document=1
//   decimals=2
//   caret=12,5
//   top=3
//
// Keys a release does not know are skipped; a value's backslash, CR and LF are written "\\", "\r"
// and "\n".
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "app/keep/kept.h"

namespace tavrel::app::keep {

// The version this release writes.
inline constexpr int kRecordVersion = 1;

// What the record holds.
struct Record {
  std::string decimals;
  Place caret;
  std::size_t top_line = 0;
};

// Returns the record's file text.
std::string encode_record(const Record& record);

// Reads a record's file text; returns false, leaving `record` as it was, when the text is not a
// record (no version line first, or a version later than any this release knows).
bool decode_record(std::string_view file, Record& record);

// Makes stored text fit to restore: every byte that begins no UTF-8 sequence, and every NUL,
// becomes U+FFFD; CR LF and lone CRs become LF and a leading byte order mark goes, as an editor
// may have written them. Returns false when the text was damaged (a byte was replaced), true when
// at most its line ends and mark changed.
bool repair_text(std::string& text);

}  // namespace tavrel::app::keep
