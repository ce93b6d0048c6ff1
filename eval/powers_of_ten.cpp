// SPDX-License-Identifier: MIT
#include "eval/powers_of_ten.h"

#include <charconv>

#include "eval/number_chars.h"

namespace tavrel::eval::detail {

// std::pow is off by one unit in the last place for some k (10^23 among them), so the table is
// read from decimal text once.
double far_power_of_ten(int k) {
  static const std::array<double, 309> table = [] {
    std::array<double, 309> powers{};
    for (std::size_t i = 0; i < powers.size(); ++i) {
      std::array<char, 8> text{'1', 'e'};
      char* end = std::to_chars(text.data() + 2, text.data() + text.size(), i).ptr;
      read_decimal(text.data(), end, powers[i]);
    }
    return powers;
  }();
  return table[static_cast<std::size_t>(k)];
}

}  // namespace tavrel::eval::detail
