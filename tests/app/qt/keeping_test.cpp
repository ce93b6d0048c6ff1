// SPDX-License-Identifier: MIT
// The main window's side of keeping its document, offscreen, over a store that records what it
// is given: what a restore puts in the boxes, what is taken to keep and when, and what the title
// says.
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QTextCursor>
#include <QTextDocument>
#include <random>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "app/keep/schedule.h"
#include "app/keep/store.h"
#include "app/qt/box_snapshot.h"
#include "app/qt/edit_boxes.h"
#include "app/qt/main_window.h"
#include "support/qt/full_run.h"
#include "support/qt/window_fixture.h"

using tavrel::app::qt::PlainBox;
using tavrel::support::qt::typeText;
namespace keep = tavrel::app::keep;

namespace {

// A store that records what it is asked to keep and hands its sink to the test.
class RecordingStore : public keep::Store {
 public:
  void keep(keep::Kept document) override { kept.push_back(std::move(document)); }
  void flush() override { ++flushes; }
  void set_sink(keep::OutcomeSink s) override { sink = std::move(s); }

  std::vector<keep::Kept> kept;
  int flushes = 0;
  keep::OutcomeSink sink;
};

QString fromUtf8(const std::string& text) {
  return QString::fromStdString(text);
}

}  // namespace

Q_DECLARE_METATYPE(keep::Place)

class KeepingTest : public QObject, tavrel::support::qt::WindowFixture {
  Q_OBJECT

 private slots:
  void init();
  void cleanup();

  void snapshotFollowsEveryEdit();
  void restoreAndKeepAgain_data();
  void restoreAndKeepAgain();
  void restoreShowsTheFirstLineInView();
  void linesCutByLineSeparators();
  void typingIsKeptOnceDue();
  void largePasteKeptOnceRead();
  void keptAfterTheWindowWasHeld();
  void closingKeepsAtOnce();
  void noticesInTheTitle();

 private:
  tavrel::app::window::FormController& controller() { return m_window->controller(); }
  RecordingStore m_store;
};

void KeepingTest::init() {
  m_store = RecordingStore();
  QVERIFY(showWindow());
}

void KeepingTest::cleanup() {
  closeWindow();
}

void KeepingTest::snapshotFollowsEveryEdit() {
  // The snapshot's chunks, read again only where the box changed, against the whole text read
  // at once, after each of many seeded edits: typing, deleting across lines, large pastes
  // (cut into many chunks, and read a chunk at a time while events are handled in between),
  // undo and redo, and emptying.
  PlainBox box;
  tavrel::app::qt::TextChunks chunks(*box.document());
  connect(&box, &PlainBox::blocksChanged, &box,
          [&chunks](std::size_t first, std::size_t last, std::size_t count) {
            chunks.note_change(first, last, count);
          });
  std::mt19937 random(20261213);
  const auto below = [&random](int n) {
    return n <= 0 ? 0 : static_cast<int>(random() % static_cast<unsigned>(n));
  };
  const QString pieces[] = {QStringLiteral("1+2"), QStringLiteral("\n"), QStringLiteral("apples "),
                            QString::fromUtf8("\xC2\xA0\xF0\x9F\x98\x80"),
                            QString(QChar::LineSeparator)};
  QString many;
  for (int i = 0; i < 5000; ++i) many += QString::number(i) + QStringLiteral("*3\n");
  box.replaceText(many, false);  // several chunks from the start
  for (int step = 0; step < 400; ++step) {
    QTextDocument& document = *box.document();
    const int length = document.characterCount() - 1;
    QTextCursor cursor(&document);
    cursor.setPosition(below(length + 1));
    const int kind = below(20);
    if (kind < 10) {
      QString typed;
      for (int n = below(6); n >= 0; --n) typed += pieces[below(5)];
      cursor.insertText(typed);
    } else if (kind < 15) {
      cursor.setPosition(std::min(length, cursor.position() + below(400)), QTextCursor::KeepAnchor);
      cursor.removeSelectedText();
    } else if (kind < 17) {
      document.undo();
    } else if (kind < 18) {
      document.redo();
    } else if (kind < 19) {
      cursor.insertText(many);
    } else if (below(4) == 0) {
      box.replaceText(QString(), false);
    }
    for (int turns = below(3); turns > 0; --turns) QCoreApplication::processEvents();
    if (below(3) != 0) continue;
    QCOMPARE(chunks.snapshot()->utf8(), tavrel::app::qt::box_snapshot(document)->utf8());
  }
  QCOMPARE(chunks.snapshot()->utf8(), tavrel::app::qt::box_snapshot(*box.document())->utf8());
  // A large paste is read while the event loop is idle, until none of it is left to read.
  QTextCursor(box.document()).insertText(many);
  QVERIFY(chunks.reading());
  QTRY_VERIFY(!chunks.reading());
  QCOMPARE(chunks.snapshot()->utf8(), tavrel::app::qt::box_snapshot(*box.document())->utf8());
}

void KeepingTest::restoreAndKeepAgain_data() {
  QTest::addColumn<QByteArray>("text");  // UTF-8, lines ending in LF
  QTest::addColumn<QByteArray>("decimalsText");
  QTest::addColumn<keep::Place>("caret");
  QTest::addColumn<keep::Place>("caretShown");  // as clamped to the text

  QTest::newRow("lines") << QByteArray("1+2\n3 apples * 4\n") << QByteArray("2")
                         << keep::Place{1, 5} << keep::Place{1, 5};
  // Characters GBK has no bytes for, a no-break space and a pair of surrogates stay as they are.
  QTest::newRow("beyond_gbk") << QByteArray(
                                     "\xF0\x9F\x98\x80+1\n\xE2\x82\xAC\xC2\xA0"
                                     "2")
                              << QByteArray() << keep::Place{0, 2} << keep::Place{0, 2};
  QTest::newRow("caret_inside_a_pair")
      << QByteArray("\xF0\x9F\x98\x80+1") << QByteArray() << keep::Place{0, 1} << keep::Place{0, 0};
  QTest::newRow("caret_past_the_end")
      << QByteArray("12\n345") << QByteArray("-1") << keep::Place{7, 99} << keep::Place{1, 3};
  QTest::newRow("decimals_only") << QByteArray() << QByteArray("3") << keep::Place{}
                                 << keep::Place{};
}

void KeepingTest::restoreAndKeepAgain() {
  QFETCH(QByteArray, text);
  QFETCH(QByteArray, decimalsText);
  QFETCH(keep::Place, caret);
  QFETCH(keep::Place, caretShown);
  controller().keep_in(&m_store);
  // Action: a kept document is restored. Expected: the boxes show it as their first state, with
  // its results, and nothing is kept for it.
  keep::Restored document;
  document.input = text.toStdString();
  document.decimals = decimalsText.toStdString();
  document.caret = caret;
  controller().restore(document);
  // The box's plain text reads a no-break space as a blank; the document holds it.
  QCOMPARE(input()->toPlainText(), QString::fromUtf8(text).replace(QChar(0xA0), u' '));
  QCOMPARE(decimals()->text(), QString::fromUtf8(decimalsText));
  QVERIFY(!input()->document()->isUndoAvailable());
  QCOMPARE(boxText(tavrel::app::core::Box::kResult),
           tavrel::support::qt::fullRunResult(m_window->get_text(tavrel::app::core::Box::kInput),
                                              decimalsText.toStdString()));
  QTest::qWait(1200);  // past the time a change would be due
  QVERIFY(m_store.kept.empty());
  QCOMPARE(m_window->windowTitle(), QStringLiteral("Tavrel"));

  // Action: the window closes. Expected: the same document is kept, the caret where it was put.
  m_window->close();
  QCOMPARE(m_store.kept.size(), std::size_t{1});
  QCOMPARE(m_store.flushes, 1);
  const keep::Kept& kept = m_store.kept.front();
  QCOMPARE(QByteArray::fromStdString(kept.input->utf8()), text);
  QCOMPARE(kept.input->empty(), text.isEmpty());
  QCOMPARE(QByteArray::fromStdString(kept.decimals), decimalsText);
  QCOMPARE(kept.caret, caretShown);
}

void KeepingTest::restoreShowsTheFirstLineInView() {
  QString text;
  for (int i = 0; i < 300; ++i) text += QString::number(i) + QStringLiteral("+1\n");
  keep::Restored document;
  document.input = text.toStdString();
  document.top_line = 200;
  document.caret = {201, 2};
  controller().restore(document);
  auto* box = static_cast<PlainBox*>(input());
  QCOMPARE(box->firstBlockInView(), 200);
  QCOMPARE(box->textCursor().blockNumber(), 201);
  QCOMPARE(box->textCursor().positionInBlock(), 2);
  // The result box follows the run to its end, as after any change.
  controller().keep_in(&m_store);
  m_window->close();
  QCOMPARE(m_store.kept.front().top_line, std::size_t{200});
}

void KeepingTest::linesCutByLineSeparators() {
  controller().keep_in(&m_store);
  // Shift+Return breaks the line inside its block; the kept text has a line break there.
  input()->setFocus();
  typeText(input(), QStringLiteral("1+1"));
  QTest::keyClick(input(), Qt::Key_Return, Qt::ShiftModifier);
  typeText(input(), QStringLiteral("2+2"));
  QTest::keyClick(input(), Qt::Key_Left);
  m_window->close();
  const keep::Kept& kept = m_store.kept.back();
  QCOMPARE(kept.input->utf8(), std::string("1+1\n2+2"));
  QCOMPARE(kept.caret, (keep::Place{1, 2}));
}

void KeepingTest::typingIsKeptOnceDue() {
  controller().keep_in(&m_store);
  // Action: a key. Expected: nothing kept at once; kept about a second later, once.
  input()->setFocus();
  typeText(input(), QStringLiteral("7"));
  QVERIFY(m_store.kept.empty());
  QTRY_COMPARE_WITH_TIMEOUT(m_store.kept.size(), std::size_t{1}, 5000);
  QCOMPARE(m_store.kept.front().input->utf8(), std::string("7"));
  // Action: the decimal places alone change. Expected: kept too.
  decimals()->setFocus();
  typeText(decimals(), QStringLiteral("4"));
  QTRY_COMPARE_WITH_TIMEOUT(m_store.kept.size(), std::size_t{2}, 5000);
  QCOMPARE(m_store.kept.back().decimals, std::string("4"));
  QCOMPARE(m_store.flushes, 0);  // keeping in the store's own time
}

void KeepingTest::largePasteKeptOnceRead() {
  controller().keep_in(&m_store);
  // A paste of many lines is read into the kept text while the window is idle; its keep waits
  // for that, then keeps all of it.
  QString pasted;
  for (int i = 0; i < 20000; ++i) pasted += QString::number(i) + QStringLiteral("+1\n");
  tavrel::support::qt::paste(input(), pasted);
  QTRY_COMPARE_WITH_TIMEOUT(m_store.kept.size(), std::size_t{1}, 30000);
  QCOMPARE(QString::fromStdString(m_store.kept.front().input->utf8()), pasted);
}

void KeepingTest::keptAfterTheWindowWasHeld() {
  controller().keep_in(&m_store);
  // State: a key, then the window's thread held longer than the longest wait, as a long paste
  // holds it. Action: another key. Expected: kept at once, not forgotten.
  input()->setFocus();
  typeText(input(), QStringLiteral("1"));
  std::this_thread::sleep_for(tavrel::app::keep::kLongestBehind + std::chrono::milliseconds(200));
  typeText(input(), QStringLiteral("2"));
  QTRY_COMPARE_WITH_TIMEOUT(m_store.kept.size(), std::size_t{1}, 5000);
  QCOMPARE(m_store.kept.front().input->utf8(), std::string("12"));
}

void KeepingTest::closingKeepsAtOnce() {
  controller().keep_in(&m_store);
  // Esc closes the window at once; the text typed just before is kept on the way.
  input()->setFocus();
  typeText(input(), QStringLiteral("9*9"));
  QTest::keyClick(input(), Qt::Key_Escape);
  QVERIFY(!m_window->isVisible());
  QCOMPARE(m_store.kept.size(), std::size_t{1});
  QCOMPARE(m_store.kept.front().input->utf8(), std::string("9*9"));
  QCOMPARE(m_store.flushes, 1);
}

void KeepingTest::noticesInTheTitle() {
  controller().keep_in(&m_store);
  QVERIFY(m_store.sink);
  // Outcomes come from the store's thread: the window shows them from its own.
  m_store.sink(keep::Outcome{false, "disk full"});
  QTRY_COMPARE(
      m_window->windowTitle(),
      QStringLiteral("Tavrel - ") + fromUtf8(tavrel::app::window::failing_notice("disk full")));
  m_store.sink(keep::Outcome{true, {}});
  QTRY_COMPARE(m_window->windowTitle(), QStringLiteral("Tavrel"));

  keep::Restored document;
  document.input = "1";
  document.set_aside = {"document-1.damaged-1.txt"};
  controller().restore(document);
  QCOMPARE(m_window->windowTitle(),
           QStringLiteral("Tavrel - ") +
               fromUtf8(tavrel::app::window::set_aside_notice(document.set_aside)));
}

QTEST_MAIN(KeepingTest)
#include "keeping_test.moc"
