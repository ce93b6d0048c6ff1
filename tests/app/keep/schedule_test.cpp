// SPDX-License-Identifier: MIT
// When a window keeps its document.
#include "app/keep/schedule.h"

#include <gtest/gtest.h>

namespace tavrel::app::keep {
namespace {

using std::chrono::milliseconds;

TEST(Schedule, KeepsASecondAfterThePauseAndNeverMoreThanFiveSecondsBehind) {
  Schedule schedule;
  const Clock::time_point start{};
  EXPECT_FALSE(schedule.pending());
  EXPECT_EQ(schedule.note_change(start), start + milliseconds(1000));
  EXPECT_TRUE(schedule.pending());
  // Typing on: each key moves the time a second on, up to five seconds after the first change.
  EXPECT_EQ(schedule.note_change(start + milliseconds(300)), start + milliseconds(1300));
  EXPECT_EQ(schedule.note_change(start + milliseconds(3900)), start + milliseconds(4900));
  EXPECT_EQ(schedule.note_change(start + milliseconds(4500)), start + milliseconds(5000));
  EXPECT_EQ(schedule.note_change(start + milliseconds(7000)), start + milliseconds(5000));
  // Once taken, the next change starts a new count.
  schedule.note_kept();
  EXPECT_FALSE(schedule.pending());
  EXPECT_EQ(schedule.note_change(start + milliseconds(8000)), start + milliseconds(9000));
}

}  // namespace
}  // namespace tavrel::app::keep
