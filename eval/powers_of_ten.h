// SPDX-License-Identifier: MIT
// The powers of ten as doubles, for reading and writing numbers.
#pragma once

#include <array>
#include <cstddef>

namespace tavrel::eval {

// 10^0 to 10^22: every power of ten that a double holds exactly.
inline constexpr std::array<double, 23> kExactPowersOfTen = {
    1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
    1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// The greatest k of kExactPowersOfTen.
inline constexpr int kLargestExactPower = static_cast<int>(kExactPowersOfTen.size()) - 1;

namespace detail {

// 10^-22 to 10^22, the negative powers as 1 / 10^k: a quotient of two exact values, correctly
// rounded, and so the double nearest to 10^-k.
inline constexpr std::array<double, 2 * kExactPowersOfTen.size() - 1> kNearPowersOfTen = [] {
  std::array<double, 2 * kExactPowersOfTen.size() - 1> powers{};
  for (std::size_t k = 0; k < kExactPowersOfTen.size(); ++k) {
    powers[kExactPowersOfTen.size() - 1 + k] = kExactPowersOfTen[k];
    powers[kExactPowersOfTen.size() - 1 - k] = 1.0 / kExactPowersOfTen[k];
  }
  return powers;
}();

// The double nearest to 10^k for k in 23..308.
double far_power_of_ten(int k);

}  // namespace detail

// Returns the double nearest to 10^k for k in -22..308; exact for k in 0..22.
inline double power_of_ten(int k) {
  if (k <= kLargestExactPower) {
    return detail::kNearPowersOfTen[static_cast<std::size_t>(k + kLargestExactPower)];
  }
  return detail::far_power_of_ten(k);
}

}  // namespace tavrel::eval
