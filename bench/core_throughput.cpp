// SPDX-License-Identifier: MIT
// The calculation core on one thread: a million generated free-text lines made into result lines,
// without and with a decimal count, best of three. Built for this machine and for WebAssembly
// (run under Node.js), the two figures compare the page's core with the desktop's.
//
//   core lines=N decimals=none|2 seconds=... lines_per_s=... checksum=...
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <vector>

#include "app/core/result_line.h"
#include "eval/script_component.h"
#include "support/line_generator.h"

namespace {

using Clock = std::chrono::steady_clock;

// Returns a checksum of the result text, so that both builds are seen to compute the same bytes.
std::uint64_t checksum(const tavrel::text::Text& text) {
  std::uint64_t hash = 1469598103934665603u;
  for (const unsigned char c : text) hash = (hash ^ c) * 1099511628211u;
  return hash;
}

void measure(const std::vector<tavrel::text::Text>& lines, tavrel::app::core::DecimalCount count) {
  double best = 1e9;
  std::uint64_t sum = 0;
  for (int round = 0; round < 3; ++round) {
    tavrel::eval::ScriptComponent script;
    tavrel::text::Text out;
    out.reserve(lines.size() * 24);
    const Clock::time_point start = Clock::now();
    for (const tavrel::text::Text& line : lines) {
      tavrel::app::core::append_result_line(out, line, count, script);
    }
    best = std::min(best, std::chrono::duration<double>(Clock::now() - start).count());
    sum = checksum(out);
  }
  std::printf("core lines=%zu decimals=%s seconds=%.3f lines_per_s=%.0f checksum=%016llx\n",
              lines.size(), count ? "2" : "none", best, static_cast<double>(lines.size()) / best,
              static_cast<unsigned long long>(sum));
  std::fflush(stdout);
}

}  // namespace

int main() {
  tavrel::support::lines::LineGenerator generator(20261213);
  std::vector<tavrel::text::Text> lines(1000000);
  for (tavrel::text::Text& line : lines) line = generator.next();
  measure(lines, std::nullopt);
  measure(lines, 2);
  return 0;
}
