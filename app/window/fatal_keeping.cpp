// SPDX-License-Identifier: MIT
#include "app/window/fatal_keeping.h"

#include <atomic>

#include "app/core/fatal_error.h"

namespace tavrel::app::window {
namespace {

std::atomic<FormController*> g_controller{nullptr};
std::thread::id g_window_thread;

void keep_before_report() {
  // Clearing the pointer in the same step means at most one fatal report keeps the document. Any
  // later report, on any thread, finds null.
  FormController* controller = g_controller.exchange(nullptr);
  if (controller == nullptr || std::this_thread::get_id() != g_window_thread) return;
  try {
    controller->keep_now();
  } catch (...) {
    // The report follows whatever became of the document.
  }
}

}  // namespace

FatalKeeping::FatalKeeping(FormController& controller) {
  // The thread is recorded before the controller is published, so keep_before_report never sees a
  // controller without its thread.
  g_window_thread = std::this_thread::get_id();
  g_controller = &controller;
  core::set_before_fatal_report(&keep_before_report);
}

FatalKeeping::~FatalKeeping() {
  core::set_before_fatal_report(nullptr);
  g_controller = nullptr;
}

}  // namespace tavrel::app::window
