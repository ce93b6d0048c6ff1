// SPDX-License-Identifier: MIT
// Where an item of a long list of counts begins, added up from whichever end is nearer: an edit
// near the end of a long text costs as little as one near its start.
#pragma once

#include <cstddef>
#include <iterator>
#include <numeric>
#include <vector>

namespace tavrel::app::core {

// Returns the sum of counts[0, index) when total is the sum of all counts, adding up from the
// nearer end. index is at most counts.size().
template <typename Count>
std::size_t sum_before(const std::vector<Count>& counts, std::size_t index, std::size_t total) {
  const auto at = counts.begin() + static_cast<std::ptrdiff_t>(index);
  if (index <= counts.size() / 2) return std::accumulate(counts.begin(), at, std::size_t{0});
  return total - std::accumulate(at, counts.end(), std::size_t{0});
}

}  // namespace tavrel::app::core
