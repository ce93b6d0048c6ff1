// SPDX-License-Identifier: MIT
// Keeping the window's document on the fatal path, before the report's box, while the text can
// still be read.
#pragma once

#include <thread>

#include "app/window/form_controller.h"

namespace tavrel::app::window {

// While it lives, a fatal error raised on the thread that made it first has `controller` keep
// its document (FormController::keep_now). A fatal error on another thread (the store's writer
// among them) goes straight to its report: that thread cannot wait for itself.
class FatalKeeping {
 public:
  explicit FatalKeeping(FormController& controller);
  ~FatalKeeping();
  FatalKeeping(const FatalKeeping&) = delete;
  FatalKeeping& operator=(const FatalKeeping&) = delete;
};

}  // namespace tavrel::app::window
