// SPDX-License-Identifier: MIT
// The form's behaviour, decided once for every front end: the calculation run on every change
// of the input box and on the calculate button, the about link, the double-click clear, the
// decimal places box (what typed text it keeps, the tidy when it loses the focus and where the
// caret goes then), the layout of a minimised window, what Esc does, and keeping the window's
// document (what is kept, when, and what the user is told). A front end passes its events on and
// does what the controller asks through FormView, with its toolkit's calls.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/core/live_run.h"
#include "app/core/result_cache.h"
#include "app/keep/kept.h"
#include "app/keep/schedule.h"
#include "app/keep/store.h"
#include "app/window/form.h"
#include "eval/script_component.h"
#include "text/text.h"

namespace tavrel::app::window {

// The kind of front end a controller serves.
enum class FrontEnd {
  kDesktop,  // a window of its own, which Esc closes
  kPage,     // a web page, which cannot close its browser's window
};

// What Esc does.
enum class EscapeAction {
  kCloseWindow,  // the window closes, and the program ends
  kLeaveBox,     // the focus leaves the control that has it, in one press
};

// How text reaches the decimal places box.
enum class Arrival {
  kTyped,   // a key, a typed string, an input method's commit
  kPasted,  // pasted (or dropped) text
};

// Returns what Esc does in a front end of this kind.
EscapeAction escape_action(FrontEnd kind);

// Returns what the decimal places box keeps of text arriving in it (UTF-16): typed text
// character by character, each kept when core::accepts_decimals_char accepts it and dropped
// otherwise, the rest kept in order (a surrogate pair is one character, a lone surrogate none);
// pasted text whole.
std::u16string decimals_input(std::u16string_view arriving, Arrival how);

// Returns the sizes of the two boxes for a client area of this size: a minimised window's client
// area counts as 0 x 0, whatever size the toolkit reports, so both widths and the result box's
// height are 0 until the window is restored.
BoxLayout layout_for(int client_width, int client_height, bool minimised);

// What the controller has a front end do, each with its toolkit's calls. Every text the
// controller writes (the empty text, the about text, a tidied count of decimals) is ASCII: the
// same bytes in GBK, in UTF-8 and as UTF-16 units.
class FormView {
 public:
  virtual ~FormView() = default;

  // Returns the input box as blocks whose changes the front end reports (note_input_change), or
  // null for a front end that reads the box whole (input_text).
  virtual core::InputBlocks* input_blocks() = 0;
  // Returns the input box's whole text in GBK, line breaks as CR LF; asked when input_blocks()
  // is null.
  virtual text::Text input_text() = 0;
  // Replaces the input box's whole text (line breaks CR LF) as one undo step of its own, never
  // joined with the edits before or after it.
  virtual void replace_input(std::string_view t) = 0;
  // Puts t (line breaks CR LF) before the input box's first character as one undo step of its
  // own; the text after it stays as it is, characters GBK has no bytes for included.
  virtual void insert_at_input_start(std::string_view t) = 0;

  // Returns the decimal places box's text in GBK.
  virtual text::Text decimals_text() = 0;
  // Returns where the decimal places box's selection begins (the caret when nothing is
  // selected), counted in the box's own characters.
  virtual std::size_t decimals_selection_start() = 0;
  // Replaces the decimal places box's text and puts the caret at `caret`, with nothing selected.
  virtual void replace_decimals(std::string_view t, std::size_t caret) = 0;

  // Closes the window.
  virtual void close_window() = 0;
  // Takes the focus out of the control that has it.
  virtual void leave_box() = 0;

  // Called after every run with whether the input box and the result box hold lines longer than
  // the controller's long_line; a front end whose wrapping slows down on such lines adapts it.
  virtual void after_run(bool long_input_lines, bool long_result_lines);

  // Keeping the window's document; a front end that keeps nothing need not give these.
  // Returns the input box's text as it stands, to be read later on any thread; the toolkit's own
  // copy of the text at most, no conversion on the window's thread.
  virtual std::shared_ptr<const keep::TextSnapshot> input_snapshot();
  // Returns the decimal places box's text as UTF-8, as the user sees it.
  virtual std::string decimals_utf8();
  // Returns where the input box's caret is.
  virtual keep::Place input_caret();
  // Returns the input box's first line in view.
  virtual std::size_t input_top_line();
  // Puts a kept document in the boxes: the input box's text as its first state (no undo step),
  // the decimal places box's text, the caret (clamped to the text) and the first line in view.
  virtual void restore_boxes(const keep::Restored& document);
  // Calls the controller's on_keep_due once, `delay` (never below 0) from now; a later call
  // replaces an earlier one that has not fired.
  virtual void keep_after(std::chrono::milliseconds delay);
  // Runs `task` on the window's thread soon, from any thread; dropped when the window has gone.
  virtual void post(std::function<void()> task);
  // Tells the user about keeping: `notice` (UTF-8) while there is something to say, empty when
  // all is well again. The desktops show it in the window's title, where a screen reader finds
  // it too.
  virtual void show_keep_notice(std::string_view notice);
};

// The notices of keeping, as the user reads them.
// Returns the notice for writes that fail: what failed, and that the text is still there.
std::string failing_notice(std::string_view trouble);
// Returns the notice for stored files found damaged and set aside under these names.
std::string set_aside_notice(const std::vector<std::string>& names);

class FormController {
 public:
  // Serves `view`, writing results into `results`, both of which must outlive the controller.
  // The controller keeps computed result lines in `cache` when one is given (it must outlive
  // the controller), else in one of its own. Lines longer than long_line bytes are reported to
  // after_run.
  FormController(FrontEnd kind, FormView& view, core::ResultBox& results,
                 core::ResultCache* cache = nullptr,
                 std::size_t long_line = std::numeric_limits<std::size_t>::max());

  // The input box changed (typing, pasting, cutting, undoing, or the controller's own edits):
  // one run follows, unless the change is the controller's, which runs once itself.
  void on_input_changed();
  // Records that blocks first..last (both included) of the input box's count blocks are new or
  // altered; for a front end that gives input_blocks().
  void note_input_change(std::size_t first, std::size_t last, std::size_t count);
  // The result box changed by another hand than the run's: the next run writes it whole.
  void on_result_changed() { m_live.note_result_change(); }

  // The calculate button: one run that recomputes every line under the decimal places box.
  void on_calculate();
  // The about link: the about text goes in front of the input as one undo step, then exactly
  // one run.
  void on_about();
  // A double-click in the input box: the box is emptied as one undo step of its own, then
  // exactly one run, also when the box was empty already.
  void on_input_double_click();

  // The decimal places box lost the focus: its text is tidied (core::tidy_decimals). When that
  // changes it, the box shows the new text with the caret where the old selection began (at
  // most at its end); returns true then. An unchanged text keeps its caret and selection.
  bool on_decimals_left();

  // Esc: closes the window of a desktop front end; in a page, the focus leaves the box. Returns
  // what it did.
  EscapeAction on_escape();

  // Keeping. The controller keeps the window's document in `store` (null: nothing is kept),
  // which must outlive the controller or a later keep_in(nullptr).
  void keep_in(keep::Store* store);
  // Puts a kept document in the boxes, then one run; a document with files set aside shows
  // set_aside_notice. Not itself a change to keep.
  void restore(const keep::Restored& document);
  // The decimal places box's text changed (it is kept; no run follows).
  void on_decimals_changed();
  // The time FormView::keep_after asked for has come: the document goes to the store when it
  // changed since it was last taken, or when the last write failed.
  void on_keep_due();
  // A clean end (the window closing, the session ending, a signal, the page hidden, the fatal
  // path): the document goes to the store now, and returns once the store has written it.
  void keep_now();
  // Returns whether a store keeps the document.
  bool keeping() const { return m_store != nullptr; }
  // Reads the time from `now` instead of the steady clock (tests).
  void use_clock(keep::Clock::time_point (*now)()) { m_now = now; }

  ~FormController();
  FormController(const FormController&) = delete;
  FormController& operator=(const FormController&) = delete;

  FrontEnd kind() const { return m_kind; }

 private:
  void run(bool everything);
  // Makes an edit of the input box, then the one run that follows it.
  template <typename Edit>
  void edit_input(Edit edit);

  FrontEnd m_kind;
  FormView& m_view;
  std::unique_ptr<core::ResultCache> m_own_cache;
  eval::ScriptComponent m_script;
  core::LiveRun m_live;
  bool m_editing = false;  // the input box's change notices are the controller's own edit's

  void note_keep_change();
  void take_and_keep();
  void on_keep_outcome(const keep::Outcome& outcome);
  void show_notice();

  keep::Store* m_store = nullptr;
  keep::Schedule m_schedule;
  keep::Clock::time_point (*m_now)() = &keep::Clock::now;
  bool m_restoring = false;              // the boxes' change notices are the restore's
  bool m_retrying = false;               // the last write failed
  std::string m_trouble;                 // why, while it fails
  std::vector<std::string> m_set_aside;  // files set aside at the start
};

}  // namespace tavrel::app::window
