// SPDX-License-Identifier: MIT
// The caret line's result, said to a screen reader as the window's rule decides
// (window::CaretSpeech): a live region, a 1 x 1 static control marked polite through Dynamic
// Annotation, takes the text and tells the system it changed. The input box's events and the
// system's tick count drive the rule; a timer of the region's own asks it again when its pause
// ends.
#pragma once

#include <windows.h>

#include <string>

#include "app/window/caret_speech.h"

struct IAccPropServices;  // the system's accessibility service (oleacc.h)

namespace tavrel::app::win32 {

class LiveRegion {
 public:
  // Makes the region in `parent`, beneath its other controls. Where the system does not take the
  // annotation (older systems; Wine answers E_NOTIMPL) the region still holds the text.
  LiveRegion(HWND parent, HINSTANCE instance);
  ~LiveRegion();
  LiveRegion(const LiveRegion&) = delete;
  LiveRegion& operator=(const LiveRegion&) = delete;

  HWND handle() const { return m_region; }
  // Puts the text in the region and tells a screen reader that it changed.
  void say(const std::wstring& text);

 private:
  HWND m_region = nullptr;
  IAccPropServices* m_services = nullptr;
  bool m_com_started = false;
};

class CaretLineSpeaker : private window::CaretLineView {
 public:
  // Speaks for the input box from a live region in `parent`; the boxes must outlive the speaker.
  CaretLineSpeaker(HWND parent, HINSTANCE instance, HWND input, HWND result);
  ~CaretLineSpeaker() override;
  CaretLineSpeaker(const CaretLineSpeaker&) = delete;
  CaretLineSpeaker& operator=(const CaretLineSpeaker&) = delete;

  // The input box's text changed (its caret's line is asked for when the pause ends, not on
  // every keystroke: reading it means reading the box's text).
  void on_input_changed();
  // A key that moves the caret, or a click, went to the input box.
  void on_caret_maybe_moved();
  // The decimal places box's text changed.
  void on_decimals_changed();
  // The input box got the focus.
  void on_input_focused();

 private:
  static LRESULT CALLBACK region_proc(HWND region, UINT message, WPARAM wparam, LPARAM lparam,
                                      UINT_PTR id, DWORD_PTR self);
  bool accessibility_active() override;
  bool input_focused() override;
  std::size_t caret_line() override;
  std::string result_line(std::size_t line) override;

  // Sets the timer for the rule's next moment, if any.
  void schedule();
  void speak_if_due();

  HWND m_input;
  HWND m_result;
  LiveRegion m_region;
  window::CaretSpeech m_speech;
};

}  // namespace tavrel::app::win32
