// SPDX-License-Identifier: MIT
#include "app/keep/schedule.h"

#include <algorithm>

namespace tavrel::app::keep {

Clock::time_point Schedule::note_change(Clock::time_point now) {
  // Only the first change since note_kept starts the five-second limit.
  if (!m_first_unkept) m_first_unkept = now;
  // Changes at 0 s and 4.5 s are due at 5 s, not 5.5 s.
  return std::min(now + kAfterPause, *m_first_unkept + kLongestBehind);
}

}  // namespace tavrel::app::keep
