// SPDX-License-Identifier: MIT
// The surrogates of UTF-16: the code units that write a character outside the basic plane as a
// pair, a high one (D800..DBFF) and a low one (DC00..DFFF).
#pragma once

namespace tavrel::text {

// Returns true for a high or a low surrogate.
inline constexpr bool is_surrogate(char32_t u) {
  return u >= 0xD800 && u <= 0xDFFF;
}

// Returns true for a high surrogate, the first of a pair.
inline constexpr bool is_high_surrogate(char32_t u) {
  return u >= 0xD800 && u <= 0xDBFF;
}

// Returns true for a low surrogate, the second of a pair.
inline constexpr bool is_low_surrogate(char32_t u) {
  return u >= 0xDC00 && u <= 0xDFFF;
}

}  // namespace tavrel::text
