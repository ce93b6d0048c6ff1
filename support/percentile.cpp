// SPDX-License-Identifier: MIT
#include "support/percentile.h"

#include <algorithm>
#include <cstddef>

namespace tavrel::support {

// The vector is sorted in place; the nearest rank is then read from the sorted order.
double percentile(std::vector<double> samples, double fraction) {
  std::sort(samples.begin(), samples.end());
  // Adding 0.5 before truncating rounds to the nearest index: five samples at 0.5 give 2.5, so
  // index 2.
  const auto at =
      static_cast<std::size_t>(fraction * static_cast<double>(samples.size() - 1) + 0.5);
  return samples[at];
}

}  // namespace tavrel::support
