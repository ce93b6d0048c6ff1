// SPDX-License-Identifier: MIT
#include "app/qt/edit_boxes.h"

#include <QFocusEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QPalette>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>
#include <limits>
#include <utility>

#include "app/qt/box_text.h"
#include "app/qt/look.h"
#include "app/qt/plain_characters.h"
#include "app/window/form_controller.h"
#include "text/line_ends.h"

namespace tavrel::app::qt {
namespace {

// Black text on white; the selection is hidden while the box does not have the focus.
void set_edit_colours(QWidget* box) {
  QPalette palette = box->palette();
  palette.setColor(QPalette::Base, form_colour(window::kEditBoxColour));
  palette.setColor(QPalette::Text, form_colour(window::kTextColour));
  palette.setColor(QPalette::Inactive, QPalette::Highlight, form_colour(window::kEditBoxColour));
  palette.setColor(QPalette::Inactive, QPalette::HighlightedText, form_colour(window::kTextColour));
  box->setPalette(palette);
}

// Returns the characters of typed text that the decimal places box keeps.
QString typable(const QString& text) {
  const std::u16string kept = window::decimals_input(
      {reinterpret_cast<const char16_t*>(text.utf16()), static_cast<std::size_t>(text.size())},
      window::Arrival::kTyped);
  return QString::fromUtf16(kept.data(), static_cast<qsizetype>(kept.size()));
}

// Returns true when the key event types characters into the box rather than working a control
// key: it carries printable text and no Ctrl, Alt or Meta (Ctrl+V gives "v" on some platforms).
bool types_characters(const QKeyEvent& event) {
  const auto codes = event.text().toUcs4();  // a surrogate pair as one character
  const auto commands = Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;
  return !codes.isEmpty() && QChar::isPrint(codes.front()) && !(event.modifiers() & commands);
}

// Returns blocks [first, end) of a multi-line box as its text reads them (every line break as
// CR LF, a no-break space as a blank, as core_text of the box's text gives them), with the
// number of pieces its own line breaks cut each block into.
core::BlockText block_text(const QTextDocument& document, std::size_t first, std::size_t end) {
  QString raw = raw_blocks(document, first, end);
  const bool at_end = end >= static_cast<std::size_t>(document.blockCount());
  core::BlockText stretch;
  // The same characters that the document's toPlainText turns into line breaks and blanks.
  stretch.pieces = to_plain_characters(
      {reinterpret_cast<char16_t*>(raw.data()), static_cast<std::size_t>(raw.size())},
      at_end && first < end);
  stretch.bytes = from_box_text(raw);
  // Converted with the break after it, the stretch reads as its part of the whole text (a lone
  // surrogate at its end is "?", as there); the break itself is not part of it.
  if (!at_end && first < end) stretch.bytes.resize(stretch.bytes.size() - 2);
  return stretch;
}

// Returns where blocks [first, end) of a document begin and end as character positions, the
// break after the last one included; an end past the last block means the document's end.
std::pair<int, int> line_range(const QTextDocument& document, std::size_t first, std::size_t end) {
  const auto count = static_cast<std::size_t>(document.blockCount());
  const auto position = [&](std::size_t line) {
    if (line >= count) return document.characterCount() - 1;
    return document.findBlockByNumber(static_cast<int>(line)).position();
  };
  return {position(first), position(end)};
}

// Returns the first and the last block that a change of `added` characters at `position` left
// new or altered.
std::pair<std::size_t, std::size_t> changed_blocks(const QTextDocument& document, int position,
                                                   int added) {
  const QTextBlock first = document.findBlock(position);
  const QTextBlock last =
      document.findBlock(std::clamp(position + added, 0, document.characterCount() - 1));
  const auto count = static_cast<std::size_t>(document.blockCount());
  if (!first.isValid() || !last.isValid()) return {0, count - 1};
  return {static_cast<std::size_t>(first.blockNumber()),
          static_cast<std::size_t>(last.blockNumber())};
}

}  // namespace

QString raw_blocks(const QTextDocument& document, std::size_t first, std::size_t end) {
  const auto count = static_cast<std::size_t>(document.blockCount());
  end = std::min(end, count);
  if (first >= end) return {};
  const QTextBlock from = document.findBlockByNumber(static_cast<int>(first));
  // A long stretch is cheaper to cut out of the whole text than to collect block by block.
  if ((end - first) * 4 > count) {
    QString all = document.toRawText();
    const int start = from.position();
    if (end == count) return start == 0 ? all : all.mid(start);
    return all.mid(start, document.findBlockByNumber(static_cast<int>(end)).position() - start);
  }
  QString raw;
  std::size_t i = first;
  for (QTextBlock block = from; block.isValid() && i < end; block = block.next(), ++i) {
    raw += block.text();
    if (i + 1 < count) raw += QChar(QChar::ParagraphSeparator);
  }
  return raw;
}

PlainBox::PlainBox(QWidget* parent) : QPlainTextEdit(parent) {
  setLineWrapMode(QPlainTextEdit::WidgetWidth);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setTabChangesFocus(true);  // the boxes are tab stops
  setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
  set_edit_colours(this);
  connect(this, &QPlainTextEdit::textChanged, this, [this] {
    if (!m_quiet) emit changed();
  });
  // The document reports a change before it lays the changed blocks out, so the wrap mode can
  // still change in time.
  connect(document(), &QTextDocument::contentsChange, this, [this](int position, int, int added) {
    watchBlockLengths(position, added);
    reportBlocks(position, added);
  });
}

void PlainBox::replaceText(const QString& text, bool undoable) {
  m_quiet = true;
  if (undoable) {
    QTextCursor cursor(document());
    cursor.beginEditBlock();
    cursor.select(QTextCursor::Document);
    cursor.insertText(text);
    cursor.endEditBlock();
    setTextCursor(cursor);
  } else {
    setPlainText(text);
  }
  m_quiet = false;
  emit changed();
}

void PlainBox::insertAtStart(const QString& text) {
  m_quiet = true;
  QTextCursor(document()).insertText(text);  // a new cursor stands at the start
  m_quiet = false;
  emit changed();
}

void PlainBox::appendText(const QString& text) {
  moveCursor(QTextCursor::End);
  ensureCursorVisible();
  m_quiet = true;
  // Switching undo off and on again drops the undo steps, so the append cannot be undone.
  document()->setUndoRedoEnabled(false);
  insertPlainText(text);
  document()->setUndoRedoEnabled(true);
  ensureCursorVisible();  // as typing keeps the caret in view
  m_quiet = false;
  emit changed();
}

void PlainBox::replaceLines(std::size_t first, std::size_t end, std::string_view lines) {
  // Result lines hold no CR but in the CR LF that ends each; the box's line break is LF.
  const QString text = to_box_text(text::crlf_to_lf(lines));
  const auto [from, to] = line_range(*document(), first, end);
  m_quiet = true;
  // Switching undo off and on again drops the undo steps, as appendText does.
  document()->setUndoRedoEnabled(false);
  QTextCursor cursor(document());
  cursor.beginEditBlock();
  cursor.setPosition(from);
  cursor.setPosition(to, QTextCursor::KeepAnchor);
  cursor.insertText(text);
  cursor.endEditBlock();
  document()->setUndoRedoEnabled(true);
  m_quiet = false;
}

void PlainBox::showEnd() {
  moveCursor(QTextCursor::End);
  ensureCursorVisible();
  emit changed();
}

core::BlockText PlainBox::readBlocks(std::size_t first, std::size_t end) const {
  return block_text(*document(), first, end);
}

std::size_t PlainBox::blockCount() const {
  return static_cast<std::size_t>(document()->blockCount());
}

void PlainBox::restoreText(const QString& text, int top, int line, int column) {
  replaceText(text, false);
  const QTextDocument& doc = *document();
  const int last = doc.blockCount() - 1;
  // From the end, a line above the view scrolls in as the first line in view.
  moveCursor(QTextCursor::End);
  setTextCursor(QTextCursor(doc.findBlockByNumber(std::clamp(top, 0, last))));
  const QTextBlock block = doc.findBlockByNumber(std::clamp(line, 0, last));
  int at = std::clamp(column, 0, block.length() - 1);  // the length counts the line break
  // A column between the two halves of a surrogate pair goes before the pair.
  if (at > 0 && block.text().at(at - 1).isHighSurrogate()) --at;
  QTextCursor caret(block);
  caret.setPosition(block.position() + at);
  setTextCursor(caret);
}

int PlainBox::firstBlockInView() const {
  return firstVisibleBlock().blockNumber();
}

void PlainBox::reportBlocks(int position, int added) {
  const auto [first, last] = changed_blocks(*document(), position, added);
  emit blocksChanged(first, last, blockCount());
}

void PlainBox::relaxWrapping() {
  if (!m_wrapAnywhere) return;
  m_wrapAnywhere = false;
  setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
}

void PlainBox::watchBlockLengths(int position, int added) {
  QTextDocument* doc = document();
  if (m_wrapAnywhere) {
    if (doc->characterCount() <= kLongBlock) relaxWrapping();
    return;
  }
  const QTextBlock last = doc->findBlock(std::min(position + added, doc->characterCount() - 1));
  for (QTextBlock block = doc->findBlock(position); block.isValid(); block = block.next()) {
    if (block.length() - 1 > kLongBlock) {  // the length counts the block's line break
      m_wrapAnywhere = true;
      setWordWrapMode(QTextOption::WrapAnywhere);
      return;
    }
    if (block == last) break;
  }
}

void PlainBox::mouseDoubleClickEvent(QMouseEvent* event) {
  emit doubleClicked();
  QPlainTextEdit::mouseDoubleClickEvent(event);
}

DecimalsBox::DecimalsBox(QWidget* parent) : QLineEdit(parent) {
  setMaxLength(std::numeric_limits<int>::max());
  set_edit_colours(this);
}

void DecimalsBox::keyPressEvent(QKeyEvent* event) {
  if (!types_characters(*event)) return QLineEdit::keyPressEvent(event);
  const QString kept = typable(event->text());
  if (kept == event->text()) return QLineEdit::keyPressEvent(event);
  if (!kept.isEmpty()) insert(kept);
  event->accept();
}

void DecimalsBox::inputMethodEvent(QInputMethodEvent* event) {
  const QString kept = typable(event->commitString());
  if (kept == event->commitString()) return QLineEdit::inputMethodEvent(event);
  QInputMethodEvent filtered(event->preeditString(), event->attributes());
  filtered.setCommitString(kept, event->replacementStart(), event->replacementLength());
  QLineEdit::inputMethodEvent(&filtered);
  event->setAccepted(filtered.isAccepted());
}

void DecimalsBox::focusOutEvent(QFocusEvent* event) {
  // A context menu takes the focus only for as long as it is open.
  if (event->reason() == Qt::PopupFocusReason) return QLineEdit::focusOutEvent(event);
  const QString before = text();
  const int start = selectionStart();
  const qsizetype length = selectedText().size();
  emit leaving();
  QLineEdit::focusOutEvent(event);
  // The selection stays, hidden while the box lacks the focus, unless the tidy replaced the text.
  if (text() == before && start >= 0 && length > 0) setSelection(start, static_cast<int>(length));
}

}  // namespace tavrel::app::qt
