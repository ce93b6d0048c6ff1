// SPDX-License-Identifier: MIT
// A small seeded source of numbers for generated test and benchmark inputs.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string_view>

namespace tavrel::support {

// splitmix64: the same sequence on every platform and standard library.
class RandomSource {
 public:
  explicit RandomSource(std::uint64_t seed) : m_state(seed) {}

  // Returns the next number of the sequence.
  std::uint64_t next() {
    std::uint64_t z = (m_state += 0x9E3779B97F4A7C15u);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
    return z ^ (z >> 31);
  }

  // Returns the next number of 0..bound-1.
  std::uint64_t below(std::uint64_t bound) { return next() % bound; }

  // Returns one of the choices.
  std::string_view pick(std::initializer_list<std::string_view> choices) {
    return choices.begin()[below(choices.size())];
  }

 private:
  std::uint64_t m_state;
};

}  // namespace tavrel::support
