// SPDX-License-Identifier: MIT
// The layer that writes and reads doubles where a toolchain has no floating-point <charconv>,
// held to the standard library's own answers: the same bytes, the same ends, the same errors.
#include "eval/number_chars.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace tavrel::eval {
namespace {

// Doubles of every magnitude: random bit patterns (subnormals among them), numbers near whole
// numbers and short decimals, and the edges.
std::vector<double> sample_doubles(std::size_t count) {
  std::mt19937_64 random(20261213);
  std::vector<double> values = {0.0,
                                -0.0,
                                1.0,
                                0.1,
                                1e22,
                                1e23,
                                5e-324,
                                1.7976931348623157e308,
                                2.2250738585072014e-308,
                                123456.0,
                                1e15,
                                1e16,
                                1e21,
                                9.5,
                                0.3,
                                1e-7,
                                123e-20};
  while (values.size() < count) {
    const std::uint64_t bits = random();
    double v = bit_cast<double>(bits);
    if (!std::isfinite(v)) continue;
    values.push_back(v);
    values.push_back(static_cast<double>(static_cast<std::int64_t>(bits >> 20)) / 1000.0);
    values.push_back(std::ldexp(static_cast<double>(bits >> 11), -static_cast<int>(bits % 80)));
  }
  return values;
}

std::string standard_text(double v, int mode) {
  char buffer[64];
  const std::to_chars_result r =
      mode == 0 ? std::to_chars(buffer, buffer + sizeof buffer, v)
      : mode == 1
          ? std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::scientific)
          : std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::scientific, mode);
  return std::string(buffer, r.ptr);
}

std::string portable_text(double v, int mode) {
  char buffer[64];
  const std::to_chars_result r =
      mode == 0   ? portable::write_shortest(buffer, buffer + sizeof buffer, v)
      : mode == 1 ? portable::write_shortest_scientific(buffer, buffer + sizeof buffer, v)
                  : portable::write_scientific(buffer, buffer + sizeof buffer, v, mode);
  return std::string(buffer, r.ptr);
}

TEST(NumberChars, WritesAsTheStandardLibraryDoes) {
  // 0: shortest, fixed or scientific; 1: shortest scientific; 12 and 16: scientific with that
  // many digits after the point.
  for (const double v : sample_doubles(60000)) {
    for (const int mode : {0, 1, 12, 16}) {
      ASSERT_EQ(portable_text(v, mode), standard_text(v, mode)) << v << " mode " << mode;
    }
  }
}

void expect_same_read(const std::string& text, std::chars_format format) {
  double standard = -1;
  double portable = -1;
  const auto want = std::from_chars(text.data(), text.data() + text.size(), standard, format);
  const auto got =
      format == std::chars_format::hex
          ? portable::read_hex_digits(text.data(), text.data() + text.size(), portable)
          : portable::read_decimal(text.data(), text.data() + text.size(), portable, format);
  ASSERT_EQ(got.ec, want.ec) << text;
  ASSERT_EQ(got.ptr - text.data(), want.ptr - text.data()) << text;
  ASSERT_EQ(bit_cast<std::uint64_t>(portable), bit_cast<std::uint64_t>(standard)) << text;
}

// Returns length random characters from the alphabet.
std::string random_text(std::mt19937_64& random, const std::string& alphabet, std::size_t length) {
  std::string text;
  for (std::size_t i = 0; i < length; ++i) text.push_back(alphabet[random() % alphabet.size()]);
  return text;
}

TEST(NumberChars, ReadsAsTheStandardLibraryDoes) {
  std::mt19937_64 random(7);
  const std::string digits = "0123456789";
  const std::size_t lengths[] = {1, 2, 5, 15, 16, 17, 19, 20, 25, 40, 330, 800};
  for (int round = 0; round < 4000; ++round) {
    const std::size_t length = lengths[random() % std::size(lengths)];
    std::string whole = random_text(random, digits, length);
    std::string fraction = random_text(random, digits, lengths[random() % std::size(lengths)]);
    // Numerals as the evaluator reads them: "5.", ".5", "0089", long runs of digits.
    for (const std::string& numeral : {whole, whole + ".", "." + fraction, whole + "." + fraction,
                                       "0." + std::string(330, '0') + fraction}) {
      expect_same_read(numeral, std::chars_format::fixed);
    }
    // Digits and an exponent, as the text-to-number conversion builds them; far beyond the range
    // of a double both ways.
    const int exponent = static_cast<int>(random() % 800) - 400;
    expect_same_read(whole + "e" + std::to_string(exponent), std::chars_format::general);
    expect_same_read(whole + "e" + std::to_string(exponent * 10), std::chars_format::general);
    // Hexadecimal digits of a whole number, as the octal numerals are regrouped.
    expect_same_read(random_text(random, "0123456789abcdef", 1 + random() % 300),
                     std::chars_format::hex);
  }
  for (const char* edge : {"0", "000", "1e400", "1e-400", "0e999", "ffffffffffffffff",
                           "1fffffffffffff", "20000000000001", "20000000000003"}) {
    expect_same_read(edge, edge[0] == 'f' || edge[1] == 'f' || edge[0] == '2'
                               ? std::chars_format::hex
                               : std::chars_format::general);
  }
}

}  // namespace
}  // namespace tavrel::eval
