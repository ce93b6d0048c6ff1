// SPDX-License-Identifier: MIT
// In-memory boxes that record every operation a run makes on them.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "app/core/run_calculation.h"

namespace tavrel::app::core::testing {

// Keeps the three box texts in memory and, before each get, set or append, adds one entry to log,
// so a test can check both the final texts and the order of the calls a run makes.
class RecordingBoxes : public Boxes {
 public:
  explicit RecordingBoxes(text::Text input_text = {}, text::Text decimals_text = {},
                          text::Text result_text = {})
      : input(std::move(input_text)),
        result(std::move(result_text)),
        decimals(std::move(decimals_text)) {}

  text::Text input;
  text::Text result;
  text::Text decimals;
  // Each entry names the operation and the box and, for set and append, carries the text written.
  std::vector<std::string> log;  // "get input", "set result ...", "append result ..."

  text::Text get_text(Box box) override {
    log.push_back("get " + name(box));
    return box_text(box);
  }
  void set_text(Box box, std::string_view t) override {
    log.push_back("set " + name(box) + " " + std::string(t));
    box_text(box) = t;
  }
  void append_text(Box box, std::string_view t) override {
    log.push_back("append " + name(box) + " " + std::string(t));
    box_text(box).append(t);
  }

 private:
  // Gives the box name used in the log entries.
  static std::string name(Box box) {
    switch (box) {
      case Box::input:
        return "input";
      case Box::result:
        return "result";
      case Box::decimals:
        return "decimals";
    }
    // Reached only for a Box value outside the three named cases.
    return "?";
  }
  // Any box other than input or result maps to decimals.
  text::Text& box_text(Box box) {
    return box == Box::input ? input : box == Box::result ? result : decimals;
  }
};

}  // namespace tavrel::app::core::testing
