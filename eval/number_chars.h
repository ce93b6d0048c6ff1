// SPDX-License-Identifier: MIT
// Reading and writing the text of a double, exactly as the standard library's floating-point
// <charconv> does, on toolchains whose library has none (the WebAssembly build's): there the
// calls go to fast_float and to fmt's shortest-digit search, which are as exact; elsewhere to the
// standard library itself.
#pragma once

#include <charconv>
#include <cstdint>
#include <cstring>
#include <type_traits>

#if defined(__cpp_lib_to_chars) && __cpp_lib_to_chars >= 201611L
#define TAVREL_STD_FLOAT_CHARCONV 1
#else
#define TAVREL_STD_FLOAT_CHARCONV 0
#endif

namespace tavrel::eval {

// Returns the bits of the value as another type of the same size.
template <typename To, typename From>
To bit_cast(const From& from) {
  static_assert(sizeof(To) == sizeof(From) && std::is_trivially_copyable_v<From>);
  To to;
  std::memcpy(&to, &from, sizeof to);
  return to;
}

// The layer's own conversions; the standard library's where it has them.
namespace portable {

// As std::from_chars(first, last, value, format) for chars_format::fixed or ::general.
std::from_chars_result read_decimal(const char* first, const char* last, double& value,
                                    std::chars_format format);
// As std::from_chars(first, last, value, std::chars_format::hex) for hexadecimal digits without
// a point or an exponent: the whole number they write, correctly rounded.
std::from_chars_result read_hex_digits(const char* first, const char* last, double& value);
// As std::to_chars(first, last, value): the shortest text that reads back as value, in fixed or
// scientific form, whichever is shorter (fixed on a tie).
std::to_chars_result write_shortest(char* first, char* last, double value);
// As std::to_chars(first, last, value, std::chars_format::scientific).
std::to_chars_result write_shortest_scientific(char* first, char* last, double value);
// As std::to_chars(first, last, value, std::chars_format::scientific, precision).
std::to_chars_result write_scientific(char* first, char* last, double value, int precision);

}  // namespace portable

#if TAVREL_STD_FLOAT_CHARCONV
inline std::from_chars_result read_decimal(const char* first, const char* last, double& value,
                                           std::chars_format format = std::chars_format::general) {
  return std::from_chars(first, last, value, format);
}
inline std::from_chars_result read_hex_digits(const char* first, const char* last, double& value) {
  return std::from_chars(first, last, value, std::chars_format::hex);
}
inline std::to_chars_result write_shortest(char* first, char* last, double value) {
  return std::to_chars(first, last, value);
}
inline std::to_chars_result write_shortest_scientific(char* first, char* last, double value) {
  return std::to_chars(first, last, value, std::chars_format::scientific);
}
inline std::to_chars_result write_scientific(char* first, char* last, double value, int precision) {
  return std::to_chars(first, last, value, std::chars_format::scientific, precision);
}
#else
inline std::from_chars_result read_decimal(const char* first, const char* last, double& value,
                                           std::chars_format format = std::chars_format::general) {
  return portable::read_decimal(first, last, value, format);
}
using portable::read_hex_digits;
using portable::write_scientific;
using portable::write_shortest;
using portable::write_shortest_scientific;
#endif

}  // namespace tavrel::eval
