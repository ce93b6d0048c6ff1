// SPDX-License-Identifier: MIT
// The main window: its controls, the box operations of the calculation run, and the toolkit's
// side of the form's controller, which decides what the handlers do.
#pragma once

#include <QPoint>
#include <QWidget>
#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "app/core/boxes.h"
#include "app/core/live_run.h"
#include "app/core/result_cache.h"
#include "app/window/form_controller.h"
#include "text/text.h"

class QLabel;
class QPushButton;
class QTimer;

namespace tavrel::app::qt {

class DecimalsBox;
class Hyperlinker;
class PlainBox;
class TextChunks;

class MainWindow : public QWidget,
                   public core::Boxes,
                   private core::InputBlocks,
                   private core::ResultBox,
                   private window::FormView {
  Q_OBJECT

 public:
  // Makes the window with all its controls, centred on the primary screen; its move and resize
  // events wait until it is shown, so the layout rule runs once before it appears. The window
  // keeps its computed result lines in `results`, which must outlive it.
  explicit MainWindow(core::ResultCache& results, QWidget* parent = nullptr);
  // As above, with a cache of the window's own.
  explicit MainWindow(QWidget* parent = nullptr);
  ~MainWindow() override;

  // Returns the box's text in GBK, line breaks as CR LF.
  text::Text get_text(core::Box box) override;
  // Replaces the box's whole text; the box reports one change, also for the same text. On the
  // input box it is one undo step.
  void set_text(core::Box box, std::string_view t) override;
  // Inserts t after the box's last character, with the caret there and scrolled into view.
  void append_text(core::Box box, std::string_view t) override;

  // Returns the form's controller, for the program to keep the window's document with.
  window::FormController& controller() { return *m_controller; }
  // Returns whether a large change of the input box (a paste) is still being read, while the
  // window is idle, into the text it keeps.
  bool readingForKeeping() const;

 protected:
  // Every close (Esc, the close button, Alt+F4, a signal, the session ending) keeps the
  // document before the window goes.
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;
  // Presses on the form's drag targets (the window's empty client area, a label or a picture box)
  // move the window.
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  MainWindow(core::ResultCache* results, QWidget* parent);
  void createControls();
  // Returns the control's parent widget: the window, or the control of the form it lies in.
  QWidget* parentOf(const window::Control& control);
  void applyTabOrder();
  void connectHandlers();
  // Returns the input box or the result box.
  PlainBox* plainBox(core::Box box) const;
  void applyLayout(int clientWidth, int clientHeight);
  void copyResult();

  std::size_t block_count() override;
  core::BlockText read_blocks(std::size_t first, std::size_t end) override;
  void replace_lines(std::size_t first, std::size_t end, std::string_view lines) override;
  void show_end() override;

  core::InputBlocks* input_blocks() override { return this; }
  text::Text input_text() override;
  void replace_input(std::string_view t) override;
  void insert_at_input_start(std::string_view t) override;
  text::Text decimals_text() override;
  std::size_t decimals_selection_start() override;
  void replace_decimals(std::string_view t, std::size_t caret) override;
  void close_window() override;
  void leave_box() override;
  void after_run(bool longInputLines, bool longResultLines) override;

  std::shared_ptr<const keep::TextSnapshot> input_snapshot() override;
  std::string decimals_utf8() override;
  keep::Place input_caret() override;
  std::size_t input_top_line() override;
  void restore_boxes(const keep::Restored& document) override;
  void keep_after(std::chrono::milliseconds delay) override;
  void post(std::function<void()> task) override;
  void show_keep_notice(std::string_view notice) override;

  Hyperlinker* m_link = nullptr;
  DecimalsBox* m_decimals = nullptr;
  QLabel* m_decimalsCaption = nullptr;
  QLabel* m_decimalsSymbol = nullptr;
  QLabel* m_decimalsPanel = nullptr;
  QPushButton* m_copy = nullptr;
  QLabel* m_heading = nullptr;
  PlainBox* m_result = nullptr;
  QPushButton* m_calculate = nullptr;
  PlainBox* m_input = nullptr;
  std::unique_ptr<TextChunks> m_inputChunks;  // the input box's text, to keep
  QTimer* m_keepTimer = nullptr;              // when the controller's keeping is due
  std::unique_ptr<window::FormController> m_controller;

  // Where the window's top-left corner lies from the pointer while the window follows the mouse
  // (for platforms that cannot move it themselves).
  std::optional<QPoint> m_dragOffset;
};

}  // namespace tavrel::app::qt
