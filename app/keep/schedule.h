// SPDX-License-Identifier: MIT
// When a window keeps its document: at most a second after the typing pauses, and at most five
// seconds behind while the typing goes on. Plain arithmetic on a clock the caller reads.
#pragma once

#include <chrono>
#include <optional>

namespace tavrel::app::keep {

using Clock = std::chrono::steady_clock;

inline constexpr std::chrono::milliseconds kAfterPause{1000};
inline constexpr std::chrono::milliseconds kLongestBehind{5000};
// How soon a write that failed is tried again.
inline constexpr std::chrono::milliseconds kRetry{2000};

class Schedule {
 public:
  // Records a change at `now`; returns when the document is due to be kept.
  Clock::time_point note_change(Clock::time_point now);
  // Records that the document was taken to be kept (everything changed so far).
  void note_kept() { m_first_unkept.reset(); }
  // Returns whether there are changes not yet taken.
  bool pending() const { return m_first_unkept.has_value(); }

 private:
  std::optional<Clock::time_point> m_first_unkept;
};

}  // namespace tavrel::app::keep
