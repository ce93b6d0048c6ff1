// SPDX-License-Identifier: MIT
#include "app/core/result_cache.h"

#include <gtest/gtest.h>

#include <string>

#include "app/core/result_line.h"
#include "eval/script_component.h"

namespace tavrel::app::core {
namespace {

// The second call with the same line and count is answered from the cache, so computed stays at
// one.
TEST(ResultCache, ComputesEachLineOnce) {
  eval::ScriptComponent script;
  ResultCache cache;
  EXPECT_EQ(cache.result_line("1+1", std::nullopt, script), "1+1=2\r\n");
  EXPECT_EQ(cache.result_line("1+1", std::nullopt, script), "1+1=2\r\n");
  EXPECT_EQ(cache.computed(), 1u);
}

// No count, 2 and 0 are three separate keys, while the fourth call repeats the first and is not
// computed again, so computed ends at 3.
TEST(ResultCache, KeysOnTheDecimalsToo) {
  eval::ScriptComponent script;
  ResultCache cache;
  EXPECT_EQ(cache.result_line("1/3", std::nullopt, script), "1/3=0.3333333333333\r\n");
  EXPECT_EQ(cache.result_line("1/3", 2, script), "1/3=0.33\r\n");
  // A count of 0 is not the same as no count.
  EXPECT_EQ(cache.result_line("1/3", 0, script), "1/3=0\r\n");
  EXPECT_EQ(cache.result_line("1/3", std::nullopt, script), "1/3=0.3333333333333\r\n");
  EXPECT_EQ(cache.computed(), 3u);
}

// Twenty thousand distinct lines overflow a 64 KiB budget, yet each answer must match the uncached
// result_line and held_bytes must never rise above the budget.
TEST(ResultCache, StaysWithinItsBudget) {
  eval::ScriptComponent script;
  const std::size_t budget = 64 * 1024;
  ResultCache cache(budget);
  for (int i = 0; i < 20000; ++i) {
    const std::string line = std::to_string(i) + "+1";
    ASSERT_EQ(cache.result_line(line, std::nullopt, script),
              result_line(line, std::nullopt, script));
    ASSERT_LE(cache.held_bytes(), budget);
  }
  // Recently used lines survive the ageing.
  const std::size_t before = cache.computed();
  // "19999+1" was the last line computed, so it is still held and answering it adds no
  // computation.
  cache.result_line("19999+1", std::nullopt, script);
  EXPECT_EQ(cache.computed(), before);
}

// One 4096-byte line is larger than the whole 1024-byte budget, so the cache still returns its
// result but holds nothing afterwards.
TEST(ResultCache, AnswersGiantLinesWithoutKeepingThem) {
  eval::ScriptComponent script;
  ResultCache cache(1024);
  const std::string giant(4096, '1');
  EXPECT_EQ(cache.result_line(giant, std::nullopt, script),
            result_line(giant, std::nullopt, script));
  EXPECT_EQ(cache.held_bytes(), 0u);
}

}  // namespace
}  // namespace tavrel::app::core
