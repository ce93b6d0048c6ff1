// SPDX-License-Identifier: MIT
// Text values and the operations the rest of the system performs on them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace tavrel::text {

// A text: bytes of the GBK code page, never the byte 0. The empty string is the one value for a
// missing text. Positions are 1-based byte positions; positions, counts and lengths are 32-bit.
using Text = std::string;
using TextList = std::vector<Text>;

// Returns true when the byte begins a two-byte character: the code page's lead bytes 81..FE.
// 80 (the euro sign) and FF are characters of one byte.
inline constexpr bool is_lead_byte(unsigned char b) {
  return b >= 0x81 && b <= 0xFE;
}

// Returns true when the byte can follow a lead byte as the second byte of a two-byte character:
// 40..7E and 80..FE.
inline constexpr bool is_second_byte(unsigned char b) {
  return (b >= 0x40 && b <= 0x7E) || (b >= 0x80 && b <= 0xFE);
}

// Returns the number of bytes of the character that starts at the 0-based index i: two when the
// byte is a lead byte and is not the last byte of t, otherwise one (the character step).
inline std::size_t char_size(std::string_view t, std::size_t i) {
  return is_lead_byte(static_cast<unsigned char>(t[i])) && i + 1 < t.size() ? 2 : 1;
}

// Returns true when the byte at the 0-based index i is a lead byte standing last in t.
inline bool is_lone_lead(std::string_view t, std::size_t i) {
  return i + 1 == t.size() && is_lead_byte(static_cast<unsigned char>(t[i]));
}

// Returns true for the digits "0" to "9".
inline constexpr bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

// Returns true for the blank and the control characters TAB, LF, VT, FF and CR: the white space
// that a number's text may start with.
inline constexpr bool is_white_space(char c) {
  return c == ' ' || (c >= '\t' && c <= '\r');
}

// Returns the length of the longest start of t that has at most limit bytes and does not end in
// the middle of a two-byte character (by the character step).
std::size_t whole_characters(std::string_view t, std::size_t limit);

// Returns the texts joined in order.
Text concat(std::initializer_list<std::string_view> parts);

template <typename... Parts>
Text concat(const Parts&... parts) {
  return concat({std::string_view(parts)...});
}

// Returns -1, 0 or 1 as a is less than, equal to or greater than b, comparing unsigned bytes.
int compare(std::string_view a, std::string_view b);

// Returns the pieces of t between separators; a separator at the very end gives no empty piece.
TextList split_lines(std::string_view t, std::string_view separator);

}  // namespace tavrel::text
