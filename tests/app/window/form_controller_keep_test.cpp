// SPDX-License-Identifier: MIT
// The form's controller keeping the window's document, with the form in memory and a store that
// records what it is given: what is kept, when, what a restore does, and what the user is told.
#include <gtest/gtest.h>

#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/window/form_controller.h"
#include "support/memory_boxes.h"

namespace tavrel::app::window {
namespace {

using std::chrono::milliseconds;

// The form in memory, with the keeping calls of a front end (texts ASCII, so GBK is UTF-8).
class KeepingForm : public support::MemoryForm {
 public:
  KeepingForm() : MemoryForm(true) {}

  std::shared_ptr<const keep::TextSnapshot> input_snapshot() override {
    std::string text = input_box();
    for (std::size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at))
      text.erase(at, 1);
    return std::make_shared<keep::Utf8Snapshot>(text);
  }
  std::string decimals_utf8() override { return decimals; }
  keep::Place input_caret() override { return caret_place; }
  std::size_t input_top_line() override { return top_line; }
  void restore_boxes(const keep::Restored& document) override {
    ++restores;
    std::string text;
    for (const char c : document.input) text += c == '\n' ? std::string("\r\n") : std::string(1, c);
    replace_input(text);
    undo_steps.clear();
    replace_decimals(document.decimals, 0);
    caret_place = document.caret;
    top_line = document.top_line;
  }
  void keep_after(milliseconds delay) override { timers.push_back(delay); }
  void post(std::function<void()> task) override { posted.push_back(std::move(task)); }
  void show_keep_notice(std::string_view notice) override { notices.emplace_back(notice); }

  // Runs what was posted, as the window's event loop would.
  void run_posted() {
    while (!posted.empty()) {
      auto task = std::move(posted.front());
      posted.pop_front();
      task();
    }
  }

  keep::Place caret_place;
  std::size_t top_line = 0;
  int restores = 0;
  std::vector<milliseconds> timers;
  std::deque<std::function<void()>> posted;
  std::vector<std::string> notices;
};

// A store that records what it is given and answers each keep with the outcome set beforehand,
// on the writer's side (the sink), as a store's thread would.
class RecordingStore : public keep::Store {
 public:
  void keep(keep::Kept document) override {
    kept.push_back({document.input->utf8(), document.decimals, document.caret, document.top_line});
    if (m_sink) m_sink(next);
  }
  void flush() override { ++flushes; }
  void set_sink(keep::OutcomeSink sink) override { m_sink = std::move(sink); }
  bool has_sink() const { return static_cast<bool>(m_sink); }

  struct Written {
    std::string input;
    std::string decimals;
    keep::Place caret;
    std::size_t top_line;
  };
  std::vector<Written> kept;
  int flushes = 0;
  keep::Outcome next;

 private:
  keep::OutcomeSink m_sink;
};

struct KeepingController : testing::Test {
  KeepingController() {
    form.controller = &controller;
    controller.keep_in(&store);
  }

  core::ResultCache cache;
  KeepingForm form;
  RecordingStore store;
  FormController controller{FrontEnd::kDesktop, form, form.results, &cache};
};

TEST_F(KeepingController, TypingAsksToKeepWithinASecondAndTheDueTimeKeepsWhatChanged) {
  form.type("1+1");
  ASSERT_EQ(form.timers.size(), 1u);
  EXPECT_GT(form.timers.back(), milliseconds(0));
  EXPECT_LE(form.timers.back(), milliseconds(1000));
  EXPECT_TRUE(store.kept.empty());  // nothing on the keystroke itself

  form.caret_place = {0, 3};
  form.decimals = "2";
  controller.on_keep_due();
  ASSERT_EQ(store.kept.size(), 1u);
  EXPECT_EQ(store.kept[0].input, "1+1");
  EXPECT_EQ(store.kept[0].decimals, "2");
  EXPECT_EQ(store.kept[0].caret, (keep::Place{0, 3}));
  EXPECT_EQ(store.flushes, 0);  // on the store's own time

  controller.on_keep_due();  // nothing changed since
  EXPECT_EQ(store.kept.size(), 1u);
}

TEST_F(KeepingController, TheDecimalPlacesBoxIsKeptWithoutARun) {
  const std::size_t runs = form.runs();
  form.decimals = "3";
  controller.on_decimals_changed();
  EXPECT_EQ(form.runs(), runs);
  ASSERT_EQ(form.timers.size(), 1u);
  controller.on_keep_due();
  ASSERT_EQ(store.kept.size(), 1u);
  EXPECT_EQ(store.kept[0].decimals, "3");
}

keep::Clock::time_point g_now;

TEST_F(KeepingController, AWindowHeldPastTheLongestWaitKeepsAtOnce) {
  controller.use_clock([] { return g_now; });
  form.type("1");
  EXPECT_EQ(form.timers.back(), milliseconds(1000));
  g_now += milliseconds(7000);  // a long paste held the window's thread
  form.type("2");
  EXPECT_EQ(form.timers.back(), milliseconds(0));
}

TEST_F(KeepingController, ATidiedDecimalPlacesBoxIsKept) {
  form.decimals = "007";
  EXPECT_TRUE(controller.on_decimals_left());
  ASSERT_EQ(form.timers.size(), 1u);
  controller.on_keep_due();
  ASSERT_EQ(store.kept.size(), 1u);
  EXPECT_EQ(store.kept[0].decimals, form.decimals);
  EXPECT_NE(form.decimals, "007");
}

TEST_F(KeepingController, ACleanEndKeepsAtOnceAndWaitsForTheWrite) {
  form.type("5*5");
  controller.keep_now();
  ASSERT_EQ(store.kept.size(), 1u);
  EXPECT_EQ(store.kept[0].input, "5*5");
  EXPECT_EQ(store.flushes, 1);
}

TEST_F(KeepingController, TheControllersOwnEditsAreKeptToo) {
  form.type("1");
  controller.on_input_double_click();
  controller.keep_now();
  EXPECT_EQ(store.kept.back().input, "");  // an emptied box is kept empty: the store forgets it
  controller.on_about();
  controller.keep_now();
  EXPECT_EQ(store.kept.back().input, form.input_snapshot()->utf8());
  EXPECT_FALSE(store.kept.back().input.empty());
}

TEST_F(KeepingController, ARestorePutsTheDocumentBackRunsOnceAndIsNoChangeToKeep) {
  const std::size_t runs = form.runs();
  controller.restore({"1+1\n2*3", "1", {1, 2}, 1, {}});
  EXPECT_EQ(form.restores, 1);
  EXPECT_EQ(form.input_box(), "1+1\r\n2*3");
  EXPECT_EQ(form.decimals, "1");
  EXPECT_EQ(form.runs(), runs + 1);
  EXPECT_EQ(form.results.result, support::full_run_result("1+1\r\n2*3", "1"));
  EXPECT_TRUE(form.timers.empty());
  EXPECT_TRUE(form.undo_steps.empty());
  EXPECT_EQ(form.notices, std::vector<std::string>{""});
  controller.on_keep_due();
  EXPECT_TRUE(store.kept.empty());
}

TEST_F(KeepingController, DamagedFilesSetAsideAreNamedToTheUser) {
  controller.restore({"", "", {}, 0, {"document-1.damaged-1.txt"}});
  ASSERT_EQ(form.notices.size(), 1u);
  EXPECT_EQ(form.notices[0], set_aside_notice({"document-1.damaged-1.txt"}));
  EXPECT_NE(form.notices[0].find("document-1.damaged-1.txt"), std::string::npos);
}

TEST_F(KeepingController, AFailingWriteIsToldOnceRetriedAndClearedWhenAWriteSucceeds) {
  store.next = {false, "/state/tavrel: Read-only file system"};
  form.type("1+1");
  controller.on_keep_due();
  form.run_posted();
  ASSERT_EQ(form.notices,
            std::vector<std::string>{failing_notice("/state/tavrel: Read-only file system")});
  EXPECT_EQ(form.timers.back(), keep::kRetry);

  // The retry comes without a change; failing again the same way says nothing new.
  controller.on_keep_due();
  form.run_posted();
  EXPECT_EQ(store.kept.size(), 2u);
  EXPECT_EQ(form.notices.size(), 1u);
  EXPECT_EQ(form.timers.back(), keep::kRetry);

  store.next = {};
  controller.on_keep_due();
  form.run_posted();
  EXPECT_EQ(store.kept.size(), 3u);
  EXPECT_EQ(form.notices.back(), "");
  controller.on_keep_due();  // all written: no more retries
  EXPECT_EQ(store.kept.size(), 3u);
}

TEST_F(KeepingController, NoStoreKeepsNothingAndTheControllerLetsGoOfItsStore) {
  controller.keep_in(nullptr);
  EXPECT_FALSE(store.has_sink());
  EXPECT_EQ(store.flushes, 1);  // writes on their way finish before the controller lets go
  form.type("1");
  controller.on_keep_due();
  controller.keep_now();
  EXPECT_TRUE(store.kept.empty());
  EXPECT_TRUE(form.timers.empty());
}

}  // namespace
}  // namespace tavrel::app::window
