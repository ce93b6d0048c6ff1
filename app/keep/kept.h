// SPDX-License-Identifier: MIT
// What a window keeps of itself between runs of the program: the input box's text and the
// decimal places box's text as the user sees them, with the input box's caret and first line in
// view. Restored at the next start; the result box is recomputed from them.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace tavrel::app::keep {

// A place in the input box: a line (the first is 0) and a column counted in UTF-16 units within
// it, which is how every toolkit counts.
struct Place {
  std::size_t line = 0;
  std::size_t column = 0;
  friend bool operator==(const Place&, const Place&) = default;
};

// The input box's text as it stood at one instant, read later and possibly on another thread, so
// that taking it costs the window no more than its toolkit's copy of the text.
class TextSnapshot {
 public:
  virtual ~TextSnapshot() = default;
  // Returns the text as UTF-8, lines ending in LF, every character the box shows included (also
  // those GBK has no bytes for). May be called on any thread, more than once.
  virtual std::string utf8() const = 0;
  // Returns whether the text is empty.
  virtual bool empty() const = 0;
};

// A snapshot of text already in UTF-8 (tests, and front ends whose text is at hand).
class Utf8Snapshot : public TextSnapshot {
 public:
  explicit Utf8Snapshot(std::string text) : m_text(std::move(text)) {}
  std::string utf8() const override { return m_text; }
  bool empty() const override { return m_text.empty(); }

 private:
  std::string m_text;
};

// What a window hands its store to keep.
struct Kept {
  std::shared_ptr<const TextSnapshot> input;  // never null
  std::string decimals;                       // UTF-8
  Place caret;                                // the input box's caret
  std::size_t top_line = 0;                   // the input box's first line in view

  // Returns whether there is nothing to keep: both boxes empty, as the form starts.
  bool empty() const { return input->empty() && decimals.empty(); }
};

// A kept document as read back, for the window to restore.
struct Restored {
  std::string input;     // UTF-8, lines ending in LF
  std::string decimals;  // UTF-8
  Place caret;
  std::size_t top_line = 0;
  // The stored files found damaged and set aside (renamed, never deleted), as the user finds them
  // in the folder; the window says so.
  std::vector<std::string> set_aside;
};

}  // namespace tavrel::app::keep
