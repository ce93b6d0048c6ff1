// SPDX-License-Identifier: MIT
// The decimal places box in the main window: what typing lets in, what pasting and input methods
// do, and the tidy when the box loses the focus (the form's controller's rules, through the
// toolkit).
#include <QApplication>
#include <QClipboard>
#include <QFocusEvent>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QTest>
#include <memory>

#include "support/qt/window_fixture.h"

using tavrel::support::qt::typeText;

// Each slot runs between init and cleanup, so every test starts with a freshly shown window and
// the decimals box holding the focus.
class DecimalsBoxTest : public QObject, tavrel::support::qt::WindowFixture {
  Q_OBJECT

 private slots:
  void init();
  void cleanup();

  void typingAndTidy_data();
  void typingAndTidy();
  void typedStringKeepsTheRest();
  void controlKeysPass();
  void pasteIsNotFiltered();
  void inputMethodCommitIsFiltered();
  void caretAfterTidy_data();
  void caretAfterTidy();
  void selectionSurvivesTheFocus();
  void contextMenuDoesNotTidy();

 private:
  // The tidy runs when the box loses the focus, and the focus change may not land at once, so
  // QTRY_VERIFY keeps handling events until the other control has the focus.
  void moveFocusAway() {
    m_other->setFocus();
    QTRY_VERIFY(m_other->hasFocus());
  }

  // Both pointers are set in init and belong to the window, so they are not valid after cleanup
  // closes it.
  QLineEdit* m_box = nullptr;
  QWidget* m_other = nullptr;
};

// The window must be shown before its boxes are looked up; the focus goes to the decimals box so
// that typed keys reach it and moveFocusAway later causes a focus out.
void DecimalsBoxTest::init() {
  QVERIFY(showWindow());
  m_box = decimals();
  m_other = input();
  m_box->setFocus();
  QTRY_VERIFY(m_box->hasFocus());
}

void DecimalsBoxTest::cleanup() {
  closeWindow();
}

// The "shown" column checks only the key filter: ASCII digits and minus signs pass, anywhere in
// the text. The "tidied" column checks the reading done on focus out. For example, "5-3" tidies to
// "5" because reading stops at the second minus, "--5" and "-" tidy to an empty box, and
// out-of-range values clamp to the 32-bit limits.
void DecimalsBoxTest::typingAndTidy_data() {
  QTest::addColumn<QString>("typed");
  QTest::addColumn<QString>("shown");   // after typing
  QTest::addColumn<QString>("tidied");  // after losing the focus

  QTest::newRow("letter") << "a"
                          << ""
                          << "";
  QTest::newRow("point") << "."
                         << ""
                         << "";
  QTest::newRow("blank") << " 5"
                         << "5"
                         << "5";
  QTest::newRow("plus_sign") << "+5"
                             << "5"
                             << "5";
  QTest::newRow("mixed") << "1a2.3"
                         << "123"
                         << "123";
  // The emoji is a surrogate pair, and both halves are refused while the 5 is kept.
  QTest::newRow("outside_the_bmp") << QStringLiteral(
                                          "\U0001F600"
                                          "5")
                                   << "5"
                                   << "5";
  // Full-width digits are not ASCII digits, so the filter refuses them.
  QTest::newRow("full_width_digits") << QStringLiteral("１２") << ""
                                     << "";
  QTest::newRow("leading_zeros") << "007"
                                 << "007"
                                 << "7";
  // A value of zero tidies to an empty box, not to "0".
  QTest::newRow("zero") << "0"
                        << "0"
                        << "";
  QTest::newRow("minus") << "-"
                         << "-"
                         << "";
  QTest::newRow("double_minus") << "--5"
                                << "--5"
                                << "";
  QTest::newRow("minus_after_digits") << "5-3"
                                      << "5-3"
                                      << "5";
  QTest::newRow("negative") << "-12"
                            << "-12"
                            << "-12";
  QTest::newRow("above_int32") << "99999999999"
                               << "99999999999"
                               << "2147483647";
  QTest::newRow("below_int32") << "-99999999999"
                               << "-99999999999"
                               << "-2147483648";
  // 2^64 + 1 wraps to 1 in the 64-bit reading before the 32-bit limit applies.
  QTest::newRow("wraps_modulo_2_64") << "18446744073709551617"
                                     << "18446744073709551617"
                                     << "1";
}

void DecimalsBoxTest::typingAndTidy() {
  QFETCH(QString, typed);
  QFETCH(QString, shown);
  QFETCH(QString, tidied);

  // "shown" is compared before the focus leaves, so it reflects the filter alone; "tidied" is
  // compared after it leaves.
  typeText(m_box, typed);
  QCOMPARE(m_box->text(), shown);
  moveFocusAway();
  QCOMPARE(m_box->text(), tidied);
}

void DecimalsBoxTest::typedStringKeepsTheRest() {
  // One key event that types a string (as a keyboard's compose or macro key may): the refused
  // character goes, the others stay.
  QTest::sendKeyEvent(QTest::Click, m_box, Qt::Key_unknown, QStringLiteral("12a3"), Qt::NoModifier);
  QCOMPARE(m_box->text(), QStringLiteral("123"));
  // When a string has no accepted character, the text is left as it was.
  QTest::sendKeyEvent(QTest::Click, m_box, Qt::Key_unknown, QStringLiteral("abc"), Qt::NoModifier);
  QCOMPARE(m_box->text(), QStringLiteral("123"));
}

// Editing and shortcut keys are not filtered. Backspace, Home then Delete, and Ctrl+A then Ctrl+X
// all work, and the cut puts the remaining "2" on the clipboard.
void DecimalsBoxTest::controlKeysPass() {
  typeText(m_box, QStringLiteral("123"));
  QTest::keyClick(m_box, Qt::Key_Backspace);
  QCOMPARE(m_box->text(), QStringLiteral("12"));
  QTest::keyClick(m_box, Qt::Key_Home);
  QTest::keyClick(m_box, Qt::Key_Delete);
  QCOMPARE(m_box->text(), QStringLiteral("2"));
  QTest::keyClick(m_box, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClick(m_box, Qt::Key_X, Qt::ControlModifier);  // cut
  QCOMPARE(m_box->text(), QString());
  QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("2"));
}

// A paste bypasses the key filter and shows its text as is. Only the tidy on focus out reduces it,
// skipping leading blanks and stopping at the first other character.
void DecimalsBoxTest::pasteIsNotFiltered() {
  QGuiApplication::clipboard()->setText(QStringLiteral("ab 7"));
  QTest::keyClick(m_box, Qt::Key_V, Qt::ControlModifier);
  QCOMPARE(m_box->text(), QStringLiteral("ab 7"));
  moveFocusAway();
  QCOMPARE(m_box->text(), QString());  // no digits before the first other character

  // The focus must come back so that the second paste goes into the box and a second focus out
  // tidies it, giving "42" from " 42x".
  m_box->setFocus();
  QTRY_VERIFY(m_box->hasFocus());
  QGuiApplication::clipboard()->setText(QStringLiteral(" 42x"));
  QTest::keyClick(m_box, Qt::Key_V, Qt::ControlModifier);
  moveFocusAway();
  QCOMPARE(m_box->text(), QStringLiteral("42"));
}

// An input method's commit string is filtered character by character, like a typed string, so the
// full-width ２ is dropped along with the letter.
void DecimalsBoxTest::inputMethodCommitIsFiltered() {
  QInputMethodEvent commit;
  commit.setCommitString(QStringLiteral("1a２2"));
  QApplication::sendEvent(m_box, &commit);
  QCOMPARE(m_box->text(), QStringLiteral("12"));

  QInputMethodEvent letters;
  letters.setCommitString(QStringLiteral("ab"));
  QApplication::sendEvent(m_box, &letters);
  QCOMPARE(m_box->text(), QStringLiteral("12"));
}

// In these rows, a caret past the new end is clamped to it: "007" with the caret at 3 becomes "7"
// with the caret at 1. A selection leaves the caret where the selection began.
void DecimalsBoxTest::caretAfterTidy_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<int>("selectionStart");
  QTest::addColumn<int>("selectionLength");  // 0: the caret alone
  QTest::addColumn<QString>("tidied");
  QTest::addColumn<int>("caret");

  QTest::newRow("caret_inside") << " 5" << 1 << 0 << "5" << 1;
  QTest::newRow("caret_beyond_new_end") << "007" << 3 << 0 << "7" << 1;
  QTest::newRow("selection_start") << " 12" << 1 << 2 << "12" << 1;
  QTest::newRow("all_selected") << "12a" << 0 << 3 << "12" << 0;
  // An unchanged text keeps its caret.
  QTest::newRow("unchanged") << "75" << 1 << 0 << "75" << 1;
}

void DecimalsBoxTest::caretAfterTidy() {
  QFETCH(QString, text);
  QFETCH(int, selectionStart);
  QFETCH(int, selectionLength);
  QFETCH(QString, tidied);
  QFETCH(int, caret);

  // setText goes around the key filter, so any text can be staged before the tidy.
  m_box->setText(text);
  if (selectionLength > 0) {
    m_box->setSelection(selectionStart, selectionLength);
  } else {
    m_box->setCursorPosition(selectionStart);
  }
  moveFocusAway();
  QCOMPARE(m_box->text(), tidied);
  QCOMPARE(m_box->cursorPosition(), caret);
}

void DecimalsBoxTest::selectionSurvivesTheFocus() {
  // A text the tidy leaves as it is keeps its selection while the box lacks the focus (hidden
  // by the palette) and shows it again when the focus comes back by the mouse.
  m_box->setText(QStringLiteral("1234"));
  m_box->setSelection(1, 2);
  moveFocusAway();
  QCOMPARE(m_box->selectedText(), QStringLiteral("23"));
  QCOMPARE(m_box->palette().color(QPalette::Inactive, QPalette::Highlight), QColor(Qt::white));
  // The focus comes back by the mouse, and the kept selection must still be there.
  m_box->setFocus(Qt::MouseFocusReason);
  QTRY_VERIFY(m_box->hasFocus());
  QCOMPARE(m_box->selectedText(), QStringLiteral("23"));
  // A text the tidy changes loses it: the caret goes where the selection began.
  m_box->setText(QStringLiteral("0071"));
  m_box->setSelection(2, 2);
  moveFocusAway();
  QCOMPARE(m_box->text(), QStringLiteral("71"));
  QVERIFY(!m_box->hasSelectedText());
}

void DecimalsBoxTest::contextMenuDoesNotTidy() {
  m_box->setText(QStringLiteral("007"));
  // These events are sent straight to the box without moving the focus. A popup reason, as when
  // the context menu opens, must not tidy; a tab reason must.
  QFocusEvent popup(QEvent::FocusOut, Qt::PopupFocusReason);
  QApplication::sendEvent(m_box, &popup);
  QCOMPARE(m_box->text(), QStringLiteral("007"));
  QFocusEvent away(QEvent::FocusOut, Qt::TabFocusReason);
  QApplication::sendEvent(m_box, &away);
  QCOMPARE(m_box->text(), QStringLiteral("7"));
}

// QTEST_MAIN supplies main() with an application object, and the .moc include is needed because
// the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(DecimalsBoxTest)
#include "decimals_box_test.moc"
