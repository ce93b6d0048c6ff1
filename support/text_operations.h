// SPDX-License-Identifier: MIT
// The text operations by position that the normaliser's stage-by-stage reference is written
// with: cutting, searching and replacing by 1-based byte positions and counts, clamped as the
// reference's rules state, and the removal of blanks. The calculator itself works on whole
// texts and needs none of them.
#pragma once

#include <cstdint>
#include <string_view>

#include "text/text.h"

namespace tavrel::support {

// Returns the number of bytes of t.
std::int32_t length(std::string_view t);

// Returns the first n bytes of t (all of t when n is larger; nothing when n <= 0).
text::Text left(std::string_view t, std::int32_t n);

// Returns the last n bytes of t (all of t when n is larger; nothing when n <= 0).
text::Text right(std::string_view t, std::int32_t n);

// Returns n bytes of t from position p, or the empty text when p lies outside t or n <= 0.
text::Text middle(std::string_view t, std::int32_t p, std::int32_t n);

// Returns the position of the first occurrence of s in t at a character boundary, or -1.
// An empty s gives 1 in a non-empty t and -1 in the empty text.
std::int32_t find(std::string_view t, std::string_view s);

// Returns the position of the last occurrence of s in t at a character boundary, or -1.
// An empty s gives 1 in a non-empty t (not the length) and -1 in the empty text.
std::int32_t find_last(std::string_view t, std::string_view s);

// Returns t with n bytes from position p removed (p and n clamped into t).
text::Text replace_at(std::string_view t, std::int32_t p, std::int32_t n);

// Returns t with n bytes from position p replaced by r (p and n clamped into t).
text::Text replace_at(std::string_view t, std::int32_t p, std::int32_t n, std::string_view r);

// Returns t with every occurrence of s, left to right and without overlap, replaced by r.
text::Text replace_all(std::string_view t, std::string_view s, std::string_view r);

// Returns t without its spaces (20) and ideographic spaces (A1 A1); a lone lead byte is dropped.
text::Text remove_blanks(std::string_view t);

}  // namespace tavrel::support
