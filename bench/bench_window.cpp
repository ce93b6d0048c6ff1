// SPDX-License-Identifier: MIT
// The main window's calculation run, offscreen, keeping its document in a folder of its own as
// the program does: first the time from starting the program to a usable window (shown, the kept
// document restored and its results computed) with 0, 1 and 16 MB kept; then keystrokes at the
// start, the middle and the end of inputs of 1,000, 10,000 and 100,000 generated lines, each
// timed from the key press until the window has repainted, beside a run that recomputes and
// rewrites everything; then pastes of lines up to 64 MB, each followed by keeping the document
// (see keeping); and a single pasted line of growing length.
//
//   start kept_bytes=N shown_ms=... usable_ms=... (median of R runs)
//   keystroke lines=N median_ms=... p95_ms=... full_run_ms=...
//   paste bytes=N lines=N paste_ms=... keystroke_ms=...
//   keep bytes=N reading_stall_ms=... take_first_ms=... take_ms=... whole_copy_ms=...
//        utf8_ms=... save_ms=... longest_stall_ms=... idle_stall_ms=...
//   paste_line bytes=N paste_ms=... keystroke_ms=...
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/keep/folder_store.h"
#include "app/posix/kept_folder.h"
#include "app/qt/box_snapshot.h"
#include "app/qt/code_page.h"
#include "app/qt/keeping.h"
#include "app/qt/program.h"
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

using Clock = std::chrono::steady_clock;

double ms_between(Clock::time_point from, Clock::time_point to) {
  return std::chrono::duration<double, std::milli>(to - from).count();
}

// The desktops' store over a folder, as the program keeps in it, that notes when it was given a
// document and when the write ended.
class TimedStore : public tavrel::app::keep::Store {
 public:
  explicit TimedStore(const QString& folder) : m_folder(folder.toStdString()), m_store(m_folder) {
    m_store.open();
  }
  void keep(tavrel::app::keep::Kept document) override {
    m_given = Clock::now();
    m_written = false;
    m_store.keep(std::move(document));
  }
  void flush() override { m_store.flush(); }
  void set_sink(tavrel::app::keep::OutcomeSink sink) override {
    if (!sink) return m_store.set_sink(nullptr);
    m_store.set_sink([this, sink](const tavrel::app::keep::Outcome& outcome) {
      m_done = Clock::now();
      m_written = true;
      sink(outcome);
    });
  }
  // Waits for the next write from now on.
  void await_write() { m_written = false; }
  bool written() const { return m_written; }
  // Returns the milliseconds from the document given to its write ended.
  double save_ms() const { return ms_between(m_given, m_done); }

 private:
  tavrel::app::posix::KeptFolder m_folder;
  tavrel::app::keep::FolderStore m_store;
  Clock::time_point m_given;
  Clock::time_point m_done;  // written on the store's thread before m_written
  std::atomic<bool> m_written = false;
};

// A window shown offscreen, with its cache, keeping its document in a folder of its own as the
// program does, and a way to reach its boxes.
struct Window : tavrel::support::qt::WindowFixture {
  Window() : window((showWindow(), *m_window)), store(folder.path()) {
    window.controller().keep_in(&store);
  }
  ~Window() { window.controller().keep_in(nullptr); }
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
  QTemporaryDir folder;
  TimedStore store;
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
  // The text set is read for keeping while the window is idle, as after a paste; the keys come
  // once that is done.
  QElapsedTimer waited;
  waited.start();
  while (w.window.readingForKeeping() && !waited.hasExpired(60000)) {
    QCoreApplication::processEvents();
  }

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

void keeping(Window& w, tavrel::app::qt::TextChunks& chunks);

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
  // The text as the window holds it to keep, followed here as the window follows it.
  tavrel::app::qt::TextChunks chunks(*w.input()->document());
  QObject::connect(w.input(), &tavrel::app::qt::PlainBox::blocksChanged, w.input(),
                   [&chunks](std::size_t first, std::size_t last, std::size_t count) {
                     chunks.note_change(first, last, count);
                   });
  const QString pasted = tavrel::app::qt::from_gbk(text);
  text = {};
  const double paste_ms = time_ms(w.window, [&] { paste(w.input(), pasted); });
  const double keystroke = keystroke_after_paste(w);
  std::printf("paste bytes=%zu lines=%zu paste_ms=%.0f keystroke_ms=%.1f\n",
              w.window.get_text(Box::kInput).size(), lines, paste_ms, keystroke);
  std::fflush(stdout);
  keeping(w, chunks);
}

// Returns the milliseconds `take` holds the thread.
template <typename Take>
double held_ms(Take&& take) {
  const Clock::time_point start = Clock::now();
  take();
  return ms_between(start, Clock::now());
}

// Runs the event loop, with a timer that ticks every millisecond, until done() (or, with no
// done, for `at_most`); returns the longest gap between ticks: the longest the loop was held.
template <typename Done>
double longest_stall_until(Done&& done, std::chrono::milliseconds at_most) {
  QEventLoop loop;
  QTimer tick;
  const Clock::time_point end = Clock::now() + at_most;
  Clock::time_point last = Clock::now();
  double longest = 0;
  QObject::connect(&tick, &QTimer::timeout, &loop, [&] {
    const Clock::time_point now = Clock::now();
    longest = std::max(longest, ms_between(last, now));
    last = now;
    if (done() || now >= end) loop.quit();
  });
  tick.start(1);
  loop.exec();
  return longest;
}

// Keeps the window's document as typing does, a second after a key, and prints what it costs.
// The window's share: reading the pasted text into the chunks of the text to keep, a chunk at a
// time while the event loop is idle (the longest the loop was held meanwhile; the window and this
// benchmark each read their own), then taking the text (the first time after the paste, and
// after a key; beside it, a copy of the whole text as the document gives it). The store's share:
// the text to UTF-8, and the whole save from taken to written. Then the longest the event loop was
// held while a key's save went on, beside the longest it was held in a second with nothing to do
// (what the machine's other work costs it).
void keeping(Window& w, tavrel::app::qt::TextChunks& chunks) {
  const double reading_stall_ms =
      longest_stall_until([&] { return !chunks.reading(); }, std::chrono::minutes(5));
  std::shared_ptr<const tavrel::app::keep::TextSnapshot> snapshot;
  const double first_ms = held_ms([&] { snapshot = chunks.snapshot(); });
  const double copy_ms =
      held_ms([&] { tavrel::app::qt::box_snapshot(*w.input()->document())->empty(); });
  std::size_t bytes = 0;
  const double utf8_ms = held_ms([&] { bytes = snapshot->utf8().size(); });
  w.placeCaret(0);
  w.type(QStringLiteral("5"));
  const double later_ms = held_ms([&] { chunks.snapshot(); });

  // What the paste left to keep is written first, so that the write timed is the key's.
  QCoreApplication::processEvents();
  w.store.flush();
  const double idle_ms = longest_stall_until([] { return false; }, std::chrono::seconds(1));
  w.store.await_write();
  w.type(QStringLiteral("7"));
  const double save_stall_ms =
      longest_stall_until([&] { return w.store.written(); }, std::chrono::minutes(5));
  std::printf(
      "keep bytes=%zu reading_stall_ms=%.1f take_first_ms=%.2f take_ms=%.2f whole_copy_ms=%.1f "
      "utf8_ms=%.1f save_ms=%.0f longest_stall_ms=%.1f idle_stall_ms=%.1f\n",
      bytes, reading_stall_ms, first_ms, later_ms, copy_ms, utf8_ms, w.store.save_ms(),
      save_stall_ms, idle_ms);
  std::fflush(stdout);
}

// With the argument "keep": the keeping figures alone, the text put in the box as a restore puts
// it (much faster than a paste).
void keep_lines(std::size_t bytes) {
  tavrel::support::lines::LineGenerator generator(7);
  tavrel::text::Text text;
  while (text.size() < bytes) text.append(generator.next()).append("\r\n");
  Window w;
  tavrel::app::qt::TextChunks chunks(*w.input()->document());
  QObject::connect(w.input(), &tavrel::app::qt::PlainBox::blocksChanged, w.input(),
                   [&chunks](std::size_t first, std::size_t last, std::size_t count) {
                     chunks.note_change(first, last, count);
                   });
  w.input()->replaceText(tavrel::app::qt::from_gbk(text), false);
  text = {};
  keeping(w, chunks);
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

// The program itself, started by start_figures: writes "shown" when its window has been shown and
// "usable" once the kept document is in the boxes with its results, then closes the window.
constexpr std::string_view kStartChild = "--start-child";

int start_child(int argc, char** argv) {
  tavrel::app::qt::ProgramHooks hooks;
  hooks.once_shown = [](tavrel::app::qt::MainWindow& window) {
    std::printf("shown\n");
    std::fflush(stdout);
    auto* keeping = window.findChild<tavrel::app::qt::DocumentKeeping*>();
    QObject::connect(keeping, &tavrel::app::qt::DocumentKeeping::ready, &window, [&window] {
      std::printf("usable\n");
      std::fflush(stdout);
      window.close();
    });
  };
  return tavrel::app::qt::run_program(argc, argv, hooks);
}

// Returns the milliseconds from starting `program` until it wrote `line`.
std::optional<double> until_line(QProcess& process, QElapsedTimer& clock, const char* line) {
  while (process.waitForReadyRead(60000)) {
    while (process.canReadLine()) {
      if (process.readLine().trimmed() == line)
        return static_cast<double>(clock.nsecsElapsed()) / 1e6;
    }
  }
  return std::nullopt;
}

void start_figures(const char* program, std::size_t bytes, int runs) {
  QTemporaryDir state;
  if (bytes > 0) {
    tavrel::support::lines::LineGenerator generator(11);
    tavrel::text::Text text;
    while (text.size() < bytes) text.append(generator.next()).append("\r\n");
    QDir(state.path()).mkpath(QStringLiteral("tavrel"));
    QFile file(state.path() + QStringLiteral("/tavrel/document-1.txt"));
    if (!file.open(QIODevice::WriteOnly)) return;
    file.write(tavrel::app::qt::from_gbk(text)
                   .replace(QStringLiteral("\r\n"), QStringLiteral("\n"))
                   .toUtf8());
  }
  std::vector<double> shown;
  std::vector<double> usable;
  for (int run = 0; run < runs; ++run) {
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_STATE_HOME"), state.path());
    process.setProcessEnvironment(environment);
    QElapsedTimer clock;
    clock.start();
    process.start(QString::fromLocal8Bit(program), {QString::fromUtf8(kStartChild.data())});
    const std::optional<double> shown_ms = until_line(process, clock, "shown");
    const std::optional<double> usable_ms = until_line(process, clock, "usable");
    process.waitForFinished(60000);
    if (!shown_ms || !usable_ms) {
      std::printf("start kept_bytes=%zu failed\n", bytes);
      return;
    }
    shown.push_back(*shown_ms);
    usable.push_back(*usable_ms);
  }
  std::printf("start kept_bytes=%zu shown_ms=%.0f usable_ms=%.0f (median of %d runs)\n", bytes,
              percentile(shown, 0.5), percentile(usable, 0.5), runs);
  std::fflush(stdout);
}

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  if (argc > 1 && argv[1] == kStartChild) return start_child(argc, argv);
  QApplication application(argc, argv);
  if (argc > 1 && std::string_view(argv[1]) == "keep") {
    for (const std::size_t megabytes : {1, 16, 64}) keep_lines(megabytes << 20);
    return 0;
  }
  for (const std::size_t megabytes : {0, 1, 16}) start_figures(argv[0], megabytes << 20, 5);
  for (const std::size_t count : {1000, 10000, 100000}) keystrokes(count);
  for (const std::size_t megabytes : {1, 16, 32, 64}) paste_lines(megabytes << 20);
  for (const std::size_t megabytes : {1, 2, 4}) paste_line(megabytes << 20);
  return 0;
}
