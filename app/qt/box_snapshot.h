// SPDX-License-Identifier: MIT
// The input box's text taken for keeping: the document's own characters copied as they are
// stored, turned into UTF-8 later on the store's thread.
#pragma once

#include <memory>

#include "app/keep/kept.h"

class QTextDocument;

namespace tavrel::app::qt {

// Returns the document's text as it stands, to be read later on any thread. The window's thread
// pays for one copy of the stored characters (QTextDocument holds no string of its text to
// share); the line breaks and the conversion to UTF-8 wait for utf8().
std::shared_ptr<const keep::TextSnapshot> box_snapshot(const QTextDocument& document);

}  // namespace tavrel::app::qt
