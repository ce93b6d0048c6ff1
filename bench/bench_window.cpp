// SPDX-License-Identifier: MIT
// The main window's calculation run, offscreen: keystrokes at the start, the middle and the end
// of inputs of 1,000, 10,000 and 100,000 generated lines, each timed from the key press until
// the window has repainted, beside a run that recomputes and rewrites everything; then a 64 MB
// paste of lines, and a single pasted line of growing length.
//
//   keystroke lines=N median_ms=... p95_ms=... full_run_ms=...
//   paste bytes=N lines=N paste_ms=... keystroke_ms=...
//   paste_line bytes=N paste_ms=... keystroke_ms=...
#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTextBlock>
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "app/qt/code_page.h"
#include "app/window/form.h"
#include "support/line_generator.h"
#include "support/percentile.h"
#include "support/qt/window_fixture.h"

namespace {

using tavrel::app::core::Box;
using tavrel::support::percentile;
using tavrel::support::qt::paste;
using tavrel::support::qt::select;
using tavrel::support::qt::typeText;
namespace form = tavrel::app::window::form;

// Returns the milliseconds that `action` takes, with the events it leaves handled and the
// window painted anew.
template <typename Action>
double time_ms(QWidget& window, Action&& action) {
  QElapsedTimer timer;
  timer.start();
  action();
  QCoreApplication::processEvents();
  window.repaint();
  return static_cast<double>(timer.nsecsElapsed()) / 1e6;
}

// A window shown offscreen, with its cache, and a way to reach its boxes.
struct Window : tavrel::support::qt::WindowFixture {
  Window() : window((showWindow(), *m_window)) {}
  void placeCaret(int position) { select(input(), position, position); }
  void type(const QString& character) { typeText(input(), character); }
  void backspace() { typeText(input(), QStringLiteral("\b")); }
  // Recomputes every line with nothing cached and writes the whole result box.
  double fullRun() {
    m_results->clear();
    window.set_text(Box::kResult, "");  // a result box written by others is rewritten whole
    auto* calculate = control<QPushButton>(form::kCalculate.name);
    return time_ms(window, [calculate] { calculate->click(); });
  }
  using WindowFixture::input;
  tavrel::app::qt::MainWindow& window;
};

tavrel::text::Text generated_lines(std::size_t count, std::uint64_t seed) {
  tavrel::support::lines::LineGenerator generator(seed);
  tavrel::text::Text text;
  for (std::size_t i = 0; i < count; ++i) text.append(generator.next()).append("\r\n");
  return text;
}

void keystrokes(std::size_t count) {
  Window w;
  w.window.set_text(Box::kInput, generated_lines(count, 20261211));

  // Twenty different characters, so that each keystroke makes a line not computed before.
  const QString typed = QStringLiteral("0123456789+-*/.()abc");
  const QTextDocument& document = *w.input()->document();
  const int middle = document.findBlockByNumber(document.blockCount() / 2).position();
  std::vector<double> samples;
  for (const int where : {0, 1, 2}) {
    for (const QChar character : typed) {
      const int end = document.characterCount() - 1;
      w.placeCaret(where == 0 ? 0 : where == 1 ? middle : end);
      samples.push_back(time_ms(w.window, [&] { w.type(character); }));
      samples.push_back(time_ms(w.window, [&] { w.backspace(); }));
    }
  }
  const double full = w.fullRun();
  std::printf("keystroke lines=%zu median_ms=%.2f p95_ms=%.2f full_run_ms=%.1f\n", count,
              percentile(samples, 0.5), percentile(samples, 0.95), full);
  std::fflush(stdout);
}

// Keystrokes at the start and at the end after a paste; returns the slower one.
double keystroke_after_paste(Window& w) {
  double slowest = 0;
  for (const bool atEnd : {false, true}) {
    w.placeCaret(atEnd ? w.input()->document()->characterCount() - 1 : 0);
    slowest = std::max(slowest, time_ms(w.window, [&] { w.type(QStringLiteral("7")); }));
  }
  return slowest;
}

void paste_lines(std::size_t bytes) {
  tavrel::support::lines::LineGenerator generator(7);
  tavrel::text::Text text;
  std::size_t lines = 0;
  while (text.size() < bytes) {
    text.append(generator.next()).append("\r\n");
    ++lines;
  }
  Window w;
  const QString pasted = tavrel::app::qt::from_gbk(text);
  text = {};
  const double paste_ms = time_ms(w.window, [&] { paste(w.input(), pasted); });
  const double keystroke = keystroke_after_paste(w);
  std::printf("paste bytes=%zu lines=%zu paste_ms=%.0f keystroke_ms=%.1f\n",
              w.window.get_text(Box::kInput).size(), lines, paste_ms, keystroke);
  std::fflush(stdout);
}

void paste_line(std::size_t bytes) {
  Window w;
  const QString pasted(static_cast<qsizetype>(bytes), QLatin1Char('7'));
  const double paste_ms = time_ms(w.window, [&] { paste(w.input(), pasted); });
  const double keystroke = keystroke_after_paste(w);
  std::printf("paste_line bytes=%zu paste_ms=%.0f keystroke_ms=%.1f\n", bytes, paste_ms, keystroke);
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  for (const std::size_t count : {1000, 10000, 100000}) keystrokes(count);
  for (const std::size_t megabytes : {16, 32, 64}) paste_lines(megabytes << 20);
  for (const std::size_t megabytes : {1, 2, 4}) paste_line(megabytes << 20);
  return 0;
}
