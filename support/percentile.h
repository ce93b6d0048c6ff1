// SPDX-License-Identifier: MIT
// The figures the benchmark programs print about their timings.
#pragma once

#include <vector>

namespace tavrel::support {

// Returns the sample at `fraction` (0 to 1) of the way through the sorted samples, taking the
// nearest one: 0.5 gives the median, 0.95 the 95th percentile. The samples must not be empty.
double percentile(std::vector<double> samples, double fraction);

}  // namespace tavrel::support
