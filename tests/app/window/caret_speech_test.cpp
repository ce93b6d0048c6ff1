// SPDX-License-Identifier: MIT
// When the caret line's result is spoken, with a fake clock and a form in memory: each row is a
// script of events and moments at which the front end's timer asks, and what is heard.
#include "app/window/caret_speech.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace tavrel::app::window {
namespace {

// The front end's side, in memory: the boxes' state at the moment the rule asks.
struct FakeLines : CaretLineView {
  bool active = true;
  bool focused = true;
  std::size_t caret = 0;
  std::vector<std::string> results;

  bool accessibility_active() override { return active; }
  bool input_focused() override { return focused; }
  std::size_t caret_line() override { return caret; }
  std::string result_line(std::size_t line) override {
    return line < results.size() ? results[line] : std::string();
  }
};

// One step of a script: an event, a change of the form's state, or the timer asking at `at`.
struct Step {
  enum Kind { kType, kCaret, kDecimals, kFocusIn, kFocus, kActive, kAsk } kind;
  Millis at = 0;
  std::size_t line = 0;                // kCaret: the caret's new line
  bool flag = false;                   // kFocus, kActive
  std::vector<std::string> results{};  // kType, kDecimals: the result box's lines after it
};

Step type(Millis at, std::size_t line, std::vector<std::string> results) {
  return {Step::kType, at, line, false, std::move(results)};
}
Step caret(Millis at, std::size_t line) {
  return {Step::kCaret, at, line};
}
Step decimals(Millis at, std::vector<std::string> results) {
  return {Step::kDecimals, at, 0, false, std::move(results)};
}
Step focus_in(Millis at) {
  return {Step::kFocusIn, at, 0, true};
}
Step focus(bool on) {
  return {Step::kFocus, 0, 0, on};
}
Step active(bool on) {
  return {Step::kActive, 0, 0, on};
}
Step ask(Millis at) {
  return {Step::kAsk, at};
}

struct SpeechCase {
  const char* name;
  std::vector<Step> script;
  std::vector<std::string> heard;  // what the asks returned, in order
};

void PrintTo(const SpeechCase& row, std::ostream* out) {
  *out << row.name;
}

const std::vector<std::string> kOne = {"3+4=7"};
const std::vector<std::string> kTwo = {"3+4=7", "1+1=2"};

const SpeechCase kCases[] = {
    {"after_the_pause", {type(0, 0, kOne), ask(699), ask(700)}, {"3+4=7"}},
    // Keys 300 ms apart restart the pause: nothing is said between them.
    {"not_between_keys",
     {type(0, 0, {"3"}), ask(300), type(300, 0, {"3+4=7"}), ask(700), ask(999), ask(1000)},
     {"3+4=7"}},
    {"once_for_the_same_line_and_text",
     {type(0, 0, kOne), ask(700), type(800, 0, kOne), ask(1500), ask(5000)},
     {"3+4=7"}},
    {"again_when_the_text_changed",
     {type(0, 0, kOne), ask(700), type(800, 0, {"3+5=8"}), ask(1500)},
     {"3+4=7", "3+5=8"}},
    {"another_line_then_back",
     {type(0, 0, kTwo), ask(700), caret(1000, 1), ask(1700), caret(2000, 0), ask(2700)},
     {"3+4=7", "1+1=2", "3+4=7"}},
    // Left and right within the line say nothing; the line's result was heard already.
    {"caret_within_the_line", {type(0, 0, kOne), ask(700), caret(900, 0), ask(5000)}, {"3+4=7"}},
    // An empty result (a line without a formula) is not spoken, and coming back from it speaks
    // the line again.
    {"empty_line_silent_then_back",
     {type(0, 0, {"3+4=7", ""}), ask(700), caret(800, 1), ask(1500), caret(1600, 0), ask(2300)},
     {"3+4=7", "3+4=7"}},
    {"decimals_change",
     {type(0, 0, kOne), ask(700), decimals(800, {"3+4=7.00"}), ask(1500)},
     {"3+4=7", "3+4=7.00"}},
    // The decimal places are typed with the focus in their own box: the result waits until the
    // input box has the focus again, and then for a pause.
    {"waits_for_the_focus",
     {focus(false), decimals(0, {"3+4=7.0"}), ask(700), focus(true), focus_in(900), ask(1599),
      ask(1600)},
     {"3+4=7.0"}},
    {"focus_in_alone_says_nothing",
     {type(0, 0, kOne), ask(700), focus_in(900), ask(1600)},
     {"3+4=7"}},
    {"no_accessibility", {active(false), type(0, 0, kOne), ask(700), active(true), ask(1400)}, {}},
    // Leaving the box before the pause ends: nothing is said while the focus is elsewhere.
    {"focus_left_before_the_pause", {type(0, 0, kOne), focus(false), ask(700), ask(2000)}, {}},
    {"nothing_happened", {ask(0), ask(10000)}, {}},
};

class CaretSpeechTest : public testing::TestWithParam<SpeechCase> {};

TEST_P(CaretSpeechTest, SpeaksWhatTheScriptHears) {
  const SpeechCase& row = GetParam();
  CaretSpeech speech;
  FakeLines lines;
  std::vector<std::string> heard;
  for (const Step& step : row.script) {
    switch (step.kind) {
      case Step::kType:
        lines.caret = step.line;
        lines.results = step.results;
        speech.on_caret_line(step.line, step.at);
        speech.on_input_changed(step.at);
        break;
      case Step::kCaret:
        lines.caret = step.line;
        speech.on_caret_line(step.line, step.at);
        break;
      case Step::kDecimals:
        lines.results = step.results;
        speech.on_decimals_changed(step.at);
        break;
      case Step::kFocusIn:
        speech.on_input_focused(step.at);
        break;
      case Step::kFocus:
        lines.focused = step.flag;
        break;
      case Step::kActive:
        lines.active = step.flag;
        break;
      case Step::kAsk:
        if (auto said = speech.speak_due(step.at, lines)) heard.push_back(*said);
        break;
    }
  }
  EXPECT_EQ(heard, row.heard);
}

INSTANTIATE_TEST_SUITE_P(Scripts, CaretSpeechTest, testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The front end's timer is set from due(): each event moves it, and it is clear once asked.
TEST(CaretSpeech, DueFollowsTheLastEvent) {
  CaretSpeech speech(kSpeechPause);
  FakeLines lines;
  lines.results = kOne;
  EXPECT_EQ(speech.due(), std::nullopt);
  speech.on_input_changed(100);
  EXPECT_EQ(speech.due(), 100 + kSpeechPause);
  speech.on_caret_line(1, 250);
  EXPECT_EQ(speech.due(), 250 + kSpeechPause);
  speech.on_caret_line(1, 400);  // the same line: the pause goes on from 250
  EXPECT_EQ(speech.due(), 250 + kSpeechPause);
  EXPECT_EQ(speech.speak_due(250 + kSpeechPause - 1, lines), std::nullopt);
  EXPECT_EQ(speech.due(), 250 + kSpeechPause);
  lines.caret = 0;
  EXPECT_EQ(speech.speak_due(250 + kSpeechPause, lines), "3+4=7");
  EXPECT_EQ(speech.due(), std::nullopt);
}

}  // namespace
}  // namespace tavrel::app::window
