// SPDX-License-Identifier: MIT
// The input box's text taken for keeping, at a cost to the window's thread that does not grow
// with the text: the text is held in chunks of blocks that are read from the document again only
// when they changed, and a snapshot shares them (implicitly shared strings); the line breaks and
// the conversion to UTF-8 wait for the store's thread. A large change (a paste, a restore) is
// read a chunk at a time while the event loop is idle, so that no snapshot has to read it whole.
#pragma once

#include <QString>
#include <QTimer>
#include <cstddef>
#include <memory>
#include <vector>

#include "app/keep/kept.h"

class QTextDocument;

namespace tavrel::app::qt {

class TextChunks {
 public:
  // Follows `document`, which must outlive it and report every change to note_change.
  explicit TextChunks(const QTextDocument& document);

  // Records that blocks first..last (both included) of the document's count blocks are new or
  // altered, those before and after them as they were.
  void note_change(std::size_t first, std::size_t last, std::size_t count);

  // Returns whether a large change is still being read while the event loop is idle.
  bool reading() const { return m_reader.isActive(); }

  // Returns the document's text as it stands, to be read later on any thread. Only the chunks
  // changed since the last snapshot are read from the document.
  std::shared_ptr<const keep::TextSnapshot> snapshot();

  // The blocks a chunk holds once read (a changed chunk holds every block the change touched
  // until the next snapshot reads it).
  static constexpr std::size_t kChunkBlocks = 512;

 private:
  struct Chunk {
    std::size_t blocks;
    QString raw;  // the blocks as raw_blocks reads them, once read
    bool changed;
  };
  void read_changed();
  // Reads the first kChunkBlocks blocks of the first large changed chunk; stops the reader when
  // none is left.
  void read_some();
  bool large_change_left() const;

  const QTextDocument& m_document;
  std::vector<Chunk> m_chunks;
  std::size_t m_blocks = 1;  // the chunks' blocks: the document's count
  QTimer m_reader;
};

// Returns the whole document's text as it stands (one copy on the calling thread), for a box
// whose changes no TextChunks follows.
std::shared_ptr<const keep::TextSnapshot> box_snapshot(const QTextDocument& document);

}  // namespace tavrel::app::qt
