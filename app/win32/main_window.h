// SPDX-License-Identifier: MIT
// The main window on the Win32 API: its controls, made in the form's order, and the toolkit's side
// of the form's controller, which decides what the handlers do.
#pragma once

#include <windows.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/core/live_run.h"
#include "app/core/result_cache.h"
#include "app/keep/folder_store.h"
#include "app/keep/kept.h"
#include "app/win32/accessibility.h"
#include "app/win32/edit_boxes.h"
#include "app/win32/kept_text.h"
#include "app/win32/live_region.h"
#include "app/win32/look.h"
#include "app/window/form.h"
#include "app/window/form_controller.h"

namespace tavrel::app::win32 {

class MainWindow : private window::FormView {
 public:
  // Registers the window classes; returns false when that fails. Once per process, before the
  // first window.
  static bool register_classes(HINSTANCE instance);

  // Makes the window with all its controls, centred on the primary screen and not yet shown;
  // the layout rule has run once for its client area. The window keeps its computed result
  // lines in `results`, which must outlive it. window() is null when it could not be made.
  MainWindow(HINSTANCE instance, core::ResultCache& results);
  ~MainWindow() override;
  MainWindow(const MainWindow&) = delete;
  MainWindow& operator=(const MainWindow&) = delete;

  HWND window() const { return m_window; }
  HWND input_box() const { return m_input; }
  HWND result_box() const { return m_result; }
  HWND decimals_box() const { return m_decimals; }

  // The dots per inch the window is laid out for: every place, size and font height of the form
  // is a pixel at 96 dpi, scaled by dpi() / 96.
  int dpi() const { return m_look->dpi(); }
  // Returns the window of the form's control, or null.
  HWND handle_of(const window::Control& control) const;
  // What annotating the controls for screen readers answered (S_OK, or the failure with which
  // the window went on without names).
  HRESULT accessibility_status() const { return m_accessibility_status; }

  // Asks `look` from now on what the system's look is (high contrast), instead of the system;
  // `look` must outlive the window. The window draws itself again.
  void set_system_look(const SystemLook& look);

  // Handles what the window does with a message before it is dispatched (Esc goes to the form's
  // controller, a press on the empty client area, a label or a picture box drags the window, Tab
  // moves the focus);
  // returns true when the message is done with.
  bool handle_before_dispatch(const MSG& message);

  // From now on no handler runs and the window takes no input, for the fatal report.
  void hold_events();

  // Keeps the window's document in `store` (which must outlive the window) from a message of
  // its own, so that the window shows first: the store is opened and what it kept is restored.
  void keep_in(keep::FolderStore& store);
  // The form's controller, for the fatal path's keeping.
  window::FormController& controller() { return m_controller; }

 private:
  static LRESULT CALLBACK window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
  static LRESULT CALLBACK input_proc(HWND box, UINT message, WPARAM wparam, LPARAM lparam,
                                     UINT_PTR id, DWORD_PTR self);
  static LRESULT CALLBACK decimals_proc(HWND box, UINT message, WPARAM wparam, LPARAM lparam,
                                        UINT_PTR id, DWORD_PTR self);
  LRESULT handle(UINT message, WPARAM wparam, LPARAM lparam);
  void on_command(HWND control, WORD code);

  void create_controls();
  HWND make_control(const wchar_t* window_class, const window::Control& control, DWORD style,
                    DWORD extended_style, HFONT font);
  void apply_layout(int client_width, int client_height, bool minimised);
  // Takes the system's look anew and draws every control again.
  void follow_system_look();

  core::InputBlocks* input_blocks() override { return nullptr; }
  text::Text input_text() override;
  void replace_input(std::string_view t) override;
  void insert_at_input_start(std::string_view t) override;
  text::Text decimals_text() override;
  std::size_t decimals_selection_start() override;
  void replace_decimals(std::string_view t, std::size_t caret) override;
  void close_window() override;
  void leave_box() override;

  std::shared_ptr<const keep::TextSnapshot> input_snapshot() override;
  std::string decimals_utf8() override;
  keep::Place input_caret() override;
  std::size_t input_top_line() override;
  void restore_boxes(const keep::Restored& document) override;
  void keep_after(std::chrono::milliseconds delay) override;
  void post(std::function<void()> task) override;
  void show_keep_notice(std::string_view notice) override;
  // Returns the input box's text as last taken for keeping (taken now if it was not).
  const std::wstring& text_taken();
  // Runs a task that post sent.
  void run_posted(LPARAM task);

  // Returns the form's control that this window of the form is, or null.
  const window::Control* control_of(HWND handle) const;

  // A length of the form in pixels at the window's DPI.
  int scaled(int form_pixels) const { return m_look->scaled(form_pixels); }
  // Makes the fonts and pictures for the DPI and gives them to the window and its controls.
  void use_look(int dpi);
  void place_controls();
  void change_dpi(int dpi, const RECT& suggested);
  // Focus kept while the window is inactive or minimised.
  void remember_focus();
  bool restore_focus();

  HINSTANCE m_instance;
  ResultBox m_result_box;
  window::FormController m_controller;

  HWND m_window = nullptr;
  HWND m_link = nullptr;
  HWND m_decimals = nullptr;
  HWND m_decimals_caption = nullptr;
  HWND m_decimals_symbol = nullptr;
  HWND m_decimals_panel = nullptr;
  HWND m_copy = nullptr;
  HWND m_heading = nullptr;
  HWND m_result = nullptr;
  HWND m_calculate = nullptr;
  HWND m_input = nullptr;

  // Each control's window beside its control of the form, in the order they were made.
  ScreenReaderNames::Controls m_controls;

  const SystemLook* m_system_look;
  bool m_high_contrast = false;
  std::unique_ptr<DpiLook> m_look;
  HBRUSH m_white = nullptr;
  HWND m_last_focus = nullptr;
  // Names for screen readers while the controls exist; removed on WM_DESTROY.
  std::unique_ptr<ScreenReaderNames> m_screen_reader_names;
  HRESULT m_accessibility_status = E_FAIL;
  // Says the caret line's result to a screen reader; removed on WM_DESTROY.
  std::unique_ptr<CaretLineSpeaker> m_speaker;

  bool m_held = false;
  // The window posted tasks go to; null once it is being destroyed. Read on any thread.
  std::atomic<HWND> m_post_target{nullptr};
  // The input box's text as the controller last took it, for the caret's and the first line's
  // places.
  SnapshotPool m_snapshots;
  std::shared_ptr<const keep::TextSnapshot> m_taken;
  // The caret's offset and place in that text, as input_caret last found them.
  std::size_t m_caret_offset = 0;
  keep::Place m_caret;
  const keep::TextSnapshot* m_caret_text = nullptr;  // the text they were found in
  bool m_closing_in_code = false;  // destroyed by the destructor: the program does not end
};

}  // namespace tavrel::app::win32
