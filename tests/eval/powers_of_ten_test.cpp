// SPDX-License-Identifier: MIT
#include "eval/powers_of_ten.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cstdint>
#include <string>

#include "eval/number_chars.h"

namespace tavrel::eval {
namespace {

// Every power, the negative ones made at compile time among them, is the double that the text
// "1e<k>" reads as: the nearest one.
TEST(PowerOfTen, IsTheNearestDoubleOverTheWholeRange) {
  for (int k = -kLargestExactPower; k <= 308; ++k) {
    const std::string text = "1e" + std::to_string(k);
    double nearest = 0;
    tavrel::eval::read_decimal(text.data(), text.data() + text.size(), nearest);
    ASSERT_EQ(tavrel::eval::bit_cast<std::uint64_t>(power_of_ten(k)),
              tavrel::eval::bit_cast<std::uint64_t>(nearest))
        << text;
  }
}

}  // namespace
}  // namespace tavrel::eval
