// SPDX-License-Identifier: MIT
#include "eval/number_chars.h"

#include <fast_float/fast_float.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>

#define FMT_HEADER_ONLY
#include <fmt/format.h>

namespace tavrel::eval::portable {
namespace {

int hex_digit_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Returns whether a digit of the significand before `end` (an exponent's digits aside) is not 0.
bool has_nonzero_digit(const char* first, const char* end) {
  for (const char* p = first; p != end && *p != 'e' && *p != 'E'; ++p) {
    if (*p >= '1' && *p <= '9') return true;
  }
  return false;
}

// Returns the number of decimal digits of v (at least 1).
int digit_count(std::uint64_t v) {
  int n = 1;
  while (v >= 10) {
    v /= 10;
    ++n;
  }
  return n;
}

// Writes text if it fits in [first, last).
std::to_chars_result put(char* first, char* last, const char* text, std::size_t size) {
  if (static_cast<std::size_t>(last - first) < size) return {last, std::errc::value_too_large};
  return {std::copy_n(text, size, first), std::errc()};
}

// The shortest digits of a positive finite value, and the power of ten of its last digit.
struct Shortest {
  char digits[20];
  int count;
  int exponent;  // the value is digits × 10^exponent
};

Shortest shortest_digits(double positive) {
  const auto decimal = fmt::detail::dragonbox::to_decimal(positive);
  Shortest s{};
  std::uint64_t significand = decimal.significand;
  int exponent = decimal.exponent;
  while (significand % 10 == 0 && significand != 0) {
    significand /= 10;
    ++exponent;
  }
  s.count = digit_count(significand);
  for (int i = s.count - 1; i >= 0; --i) {
    s.digits[i] = static_cast<char>('0' + significand % 10);
    significand /= 10;
  }
  s.exponent = exponent;
  return s;
}

// Writes d[.ddd]e±dd: the exponent with its sign and at least two digits.
std::string scientific_text(const Shortest& s) {
  std::string text(1, s.digits[0]);
  if (s.count > 1) {
    text.push_back('.');
    text.append(s.digits + 1, s.digits + s.count);
  }
  const int exponent = s.exponent + s.count - 1;
  text.push_back('e');
  text.push_back(exponent < 0 ? '-' : '+');
  const int magnitude = std::abs(exponent);
  if (magnitude < 10) text.push_back('0');
  text.append(std::to_string(magnitude));
  return text;
}

// Writes the digits in fixed form: zeros after them for a positive exponent, a point (and zeros
// before them) for a negative one.
std::string fixed_text(const Shortest& s) {
  std::string text;
  if (s.exponent >= 0) {
    text.assign(s.digits, s.digits + s.count);
    text.append(static_cast<std::size_t>(s.exponent), '0');
  } else if (-s.exponent < s.count) {
    const int whole = s.count + s.exponent;
    text.assign(s.digits, s.digits + whole);
    text.push_back('.');
    text.append(s.digits + whole, s.digits + s.count);
  } else {
    text = "0.";
    text.append(static_cast<std::size_t>(-s.exponent - s.count), '0');
    text.append(s.digits, s.digits + s.count);
  }
  return text;
}

template <typename Write>
std::to_chars_result write_signed(char* first, char* last, double value, Write write) {
  std::string text = std::signbit(value) ? "-" : "";
  text += write(value == 0 ? Shortest{{'0'}, 1, 0} : shortest_digits(std::fabs(value)));
  return put(first, last, text.data(), text.size());
}

}  // namespace

std::from_chars_result read_decimal(const char* first, const char* last, double& value,
                                    std::chars_format format) {
  double read = 0;
  const auto fast_format = format == std::chars_format::fixed ? fast_float::chars_format::fixed
                                                              : fast_float::chars_format::general;
  const fast_float::from_chars_result result =
      fast_float::from_chars(first, last, read, fast_format);
  if (result.ec != std::errc()) return {first, std::errc::invalid_argument};
  // As the standard library: beyond the range of a double, or a value that is not 0 read as 0,
  // is out of range, and the value is left as it was.
  if (std::isinf(read) || (read == 0 && has_nonzero_digit(first, result.ptr))) {
    return {result.ptr, std::errc::result_out_of_range};
  }
  value = read;
  return {result.ptr, std::errc()};
}

std::from_chars_result read_hex_digits(const char* first, const char* last, double& value) {
  const char* end = first;
  while (end != last && hex_digit_value(*end) >= 0) ++end;
  if (end == first) return {first, std::errc::invalid_argument};
  const char* p = first;
  while (p != end && *p == '0') ++p;
  // The first 16 significant digits as a whole number, the rest kept only as whether any is not
  // 0 (a sticky bit below the rounding place: ties then break as the whole digits would), and a
  // power of two for the digits left out. The conversion of the 64 bits rounds once, correctly.
  std::uint64_t top = 0;
  int kept = 0;
  for (; p != end && kept < 16; ++p, ++kept) {
    top = top << 4 | static_cast<std::uint64_t>(hex_digit_value(*p));
  }
  const auto dropped = static_cast<long>(end - p);
  bool sticky = false;
  for (; p != end; ++p) sticky = sticky || *p != '0';
  if (sticky) top |= 1;
  const double scaled = dropped > 300
                            ? std::numeric_limits<double>::infinity()
                            : std::ldexp(static_cast<double>(top), static_cast<int>(4 * dropped));
  if (std::isinf(scaled)) return {end, std::errc::result_out_of_range};
  value = scaled;
  return {end, std::errc()};
}

std::to_chars_result write_shortest(char* first, char* last, double value) {
  return write_signed(first, last, value, [value](const Shortest& s) {
    std::string fixed = fixed_text(s);
    std::string scientific = scientific_text(s);
    if (scientific.size() < fixed.size()) return scientific;
    // A whole number in fixed form: of the texts of that length that read back as the value, the
    // nearest, which is its exact digits (above 2^53 the shortest digits and zeros may differ).
    if (s.exponent > 0) return fmt::format("{:.0f}", std::fabs(value));
    return fixed;
  });
}

std::to_chars_result write_shortest_scientific(char* first, char* last, double value) {
  return write_signed(first, last, value, [](const Shortest& s) { return scientific_text(s); });
}

std::to_chars_result write_scientific(char* first, char* last, double value, int precision) {
  fmt::memory_buffer text;
  fmt::format_to(std::back_inserter(text), "{:.{}e}", value, precision);
  return put(first, last, text.data(), text.size());
}

}  // namespace tavrel::eval::portable
