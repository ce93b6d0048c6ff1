// SPDX-License-Identifier: MIT
// Where a window's document is kept: the platform's storage behind one small interface, so that
// the form's controller decides once, for every front end, what is kept and when.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "app/keep/kept.h"

namespace tavrel::app::keep {

// How the last write went.
struct Outcome {
  bool written = true;
  // What failed, for the user (the file and the system's reason), when not written.
  std::string trouble;
};

// Called with each write's outcome, on whichever thread the store wrote on.
using OutcomeSink = std::function<void(const Outcome&)>;

class Store {
 public:
  virtual ~Store() = default;

  // Takes the document to keep and returns at once; the store writes it in its own time, the
  // latest taken last (a document taken while another waits replaces it). A document that is
  // empty (Kept::empty) is forgotten instead: its stored files go. Each write's outcome goes to
  // the sink given to set_sink, if any.
  virtual void keep(Kept document) = 0;

  // Returns once everything taken has been written, or has failed.
  virtual void flush() = 0;

  // Sets where write outcomes go.
  virtual void set_sink(OutcomeSink sink) = 0;
};

}  // namespace tavrel::app::keep
