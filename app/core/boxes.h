// SPDX-License-Identifier: MIT
// A window's three edit boxes as the box operations reach them.
#pragma once

#include <string_view>

#include "text/text.h"

namespace tavrel::app::core {

// The three edit boxes of the window.
enum class Box {
  kInput,     // 编辑框1
  kResult,    // 编辑框2
  kDecimals,  // 编辑框3
};

// The box operations; the window and the tests' in-memory boxes provide them.
class Boxes {
 public:
  virtual ~Boxes() = default;
  // Returns the box's complete current text, line breaks as CR LF.
  virtual text::Text get_text(Box box) = 0;
  // Replaces the box's whole text.
  virtual void set_text(Box box, std::string_view t) = 0;
  // Adds t after the box's current last byte.
  virtual void append_text(Box box, std::string_view t) = 0;
};

}  // namespace tavrel::app::core
