// SPDX-License-Identifier: MIT
#include "app/qt/box_snapshot.h"

#include <QTextDocument>
#include <algorithm>
#include <string>
#include <utility>

#include "app/qt/edit_boxes.h"

namespace tavrel::app::qt {
namespace {

// The document's characters as it stores them, in pieces: blocks end with U+2029, and a block
// may hold line separators U+2028 (Shift+Return) and the frame marks U+FDD0 and U+FDD1; each of
// these is a line break of the text as the box shows it. Every other character stays, the
// no-break space included.
class RawTextSnapshot : public keep::TextSnapshot {
 public:
  explicit RawTextSnapshot(std::vector<QString> pieces) : m_pieces(std::move(pieces)) {}

  std::string utf8() const override {
    std::string text;
    for (const QString& piece : m_pieces) text += utf8_lines(piece);
    return text;
  }

  bool empty() const override {
    return std::all_of(m_pieces.begin(), m_pieces.end(),
                       [](const QString& piece) { return piece.isEmpty(); });
  }

 private:
  static std::string utf8_lines(QString piece) {
    char16_t* const begin = reinterpret_cast<char16_t*>(piece.data());  // a copy of its own
    for (char16_t* c = begin; c != begin + piece.size(); ++c) {
      if (*c == u'\u2029' || *c == u'\u2028' || *c == u'\uFDD0' || *c == u'\uFDD1') *c = u'\n';
    }
    return piece.toStdString();
  }

  const std::vector<QString> m_pieces;
};

// Returns where, in raw blocks, each run of `per` blocks ends (the last at the text's end).
std::vector<qsizetype> run_ends(const QString& raw, std::size_t per) {
  std::vector<qsizetype> ends;
  std::size_t blocks = 0;
  for (qsizetype i = 0; i < raw.size(); ++i) {
    if (raw[i] == QChar(QChar::ParagraphSeparator) && ++blocks % per == 0) ends.push_back(i + 1);
  }
  if (ends.empty() || ends.back() != raw.size()) ends.push_back(raw.size());
  return ends;
}

}  // namespace

TextChunks::TextChunks(const QTextDocument& document)
    : m_document(document),
      m_chunks{{static_cast<std::size_t>(document.blockCount()), QString(), true}},
      m_blocks(static_cast<std::size_t>(document.blockCount())) {
  m_reader.setInterval(0);
  QObject::connect(&m_reader, &QTimer::timeout, &m_reader, [this] { read_some(); });
}

void TextChunks::note_change(std::size_t first, std::size_t last, std::size_t count) {
  // The new blocks first..last took the place of `replaced` blocks from `first` on.
  const std::size_t added = last - first + 1;
  if (first >= m_blocks || count > m_blocks + added - 1) {
    // Not a change the chunks can follow: everything is read again.
    m_chunks = {Chunk{count, QString(), true}};
    m_blocks = count;
    if (count > 2 * kChunkBlocks && !m_reader.isActive()) m_reader.start();
    return;
  }
  const std::size_t replaced = std::min(m_blocks - first, m_blocks + added - count);
  // The chunks that held them become one changed chunk.
  std::size_t start = 0;
  auto from = m_chunks.begin();
  while (from + 1 != m_chunks.end() && start + from->blocks <= first) start += (from++)->blocks;
  std::size_t end = start;
  auto to = from;
  while (to != m_chunks.end() && (to == from || end < first + replaced)) end += (to++)->blocks;
  const std::size_t blocks = end - start - replaced + added;
  m_chunks.insert(m_chunks.erase(from, to), Chunk{blocks, QString(), true});
  m_blocks = count;
  if (blocks > 2 * kChunkBlocks && !m_reader.isActive()) m_reader.start();
}

bool TextChunks::large_change_left() const {
  return std::any_of(m_chunks.begin(), m_chunks.end(), [](const Chunk& chunk) {
    return chunk.changed && chunk.blocks > 2 * kChunkBlocks;
  });
}

void TextChunks::read_some() {
  std::size_t start = 0;
  auto chunk = m_chunks.begin();
  for (; chunk != m_chunks.end(); start += (chunk++)->blocks) {
    if (chunk->changed && chunk->blocks > 2 * kChunkBlocks) break;
  }
  if (chunk == m_chunks.end()) return m_reader.stop();
  // Its first blocks are read; the rest stays a changed chunk of its own.
  const std::size_t rest = chunk->blocks - kChunkBlocks;
  *chunk = Chunk{kChunkBlocks, raw_blocks(m_document, start, start + kChunkBlocks), false};
  m_chunks.insert(chunk + 1, Chunk{rest, QString(), true});
  if (!large_change_left()) m_reader.stop();
}

std::shared_ptr<const keep::TextSnapshot> TextChunks::snapshot() {
  read_changed();
  std::vector<QString> pieces;
  pieces.reserve(m_chunks.size());
  for (const Chunk& chunk : m_chunks) pieces.push_back(chunk.raw);
  return std::make_shared<RawTextSnapshot>(std::move(pieces));
}

void TextChunks::read_changed() {
  if (std::none_of(m_chunks.begin(), m_chunks.end(), [](const Chunk& c) { return c.changed; }))
    return;
  std::vector<Chunk> chunks;
  chunks.reserve(m_chunks.size());
  std::size_t start = 0;
  for (Chunk& chunk : m_chunks) {
    const std::size_t blocks = chunk.blocks;
    if (!chunk.changed) {
      chunks.push_back(std::move(chunk));
      start += blocks;
      continue;
    }
    // A large change (a paste, a restore) is cut into chunks, so that a later change in it
    // reads one of them again.
    const QString raw = raw_blocks(m_document, start, start + blocks);
    qsizetype begin = 0;
    std::size_t left = blocks;
    for (const qsizetype end : run_ends(raw, kChunkBlocks)) {
      const std::size_t run = end == raw.size() ? left : kChunkBlocks;
      chunks.push_back({run, raw.mid(begin, end - begin), false});
      left -= run;
      begin = end;
    }
    start += blocks;
  }
  m_chunks = std::move(chunks);
  m_reader.stop();
}

std::shared_ptr<const keep::TextSnapshot> box_snapshot(const QTextDocument& document) {
  return std::make_shared<RawTextSnapshot>(std::vector<QString>{document.toRawText()});
}

}  // namespace tavrel::app::qt
