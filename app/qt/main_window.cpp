// SPDX-License-Identifier: MIT
#include "app/qt/main_window.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>
#include <QPushButton>
#include <QResizeEvent>
#include <QScreen>
#include <QShortcut>
#include <QTextBlock>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <climits>
#include <initializer_list>
#include <memory>
#include <utility>

#include "app/qt/accessibility.h"
#include "app/qt/box_snapshot.h"
#include "app/qt/box_text.h"
#include "app/qt/edit_boxes.h"
#include "app/qt/hyperlinker.h"
#include "app/qt/look.h"
#include "app/qt/speech.h"
#include "app/window/form.h"
#include "app/window/pictures.h"

namespace tavrel::app::qt {
namespace {

namespace form = window::form;

// How soon a keep that waits for a large change to be read is tried again.
constexpr std::chrono::milliseconds kReadingRetry{50};

// Gives a new control its form name and its place; the form lists its controls top first, so
// each new one goes beneath the ones made before it in the same parent.
template <typename Widget>
Widget* place(Widget* widget, const window::Control& control) {
  widget->setObjectName(QString::fromUtf8(control.name));
  widget->setGeometry(control.rect.left, control.rect.top, control.rect.width, control.rect.height);
  widget->lower();
  return widget;
}

// A label: black text on the button-face colour, left-aligned and vertically centred on one line,
// "&" shown as it stands.
QLabel* make_label(const window::Control& control, QWidget* parent) {
  auto* label = new QLabel(QString::fromUtf8(control.text), parent);
  label->setTextFormat(Qt::PlainText);
  label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  label->setWordWrap(false);
  label->setAutoFillBackground(true);
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText, form_colour(window::kTextColour));
  label->setPalette(palette);
  return label;
}

// A picture box: no border, button-face background, its picture (if any) at the top-left corner.
QLabel* make_picture_box(QWidget* parent, const QImage& picture = QImage()) {
  auto* box = new QLabel(parent);
  box->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  box->setAutoFillBackground(true);
  if (!picture.isNull()) box->setPixmap(QPixmap::fromImage(picture));
  return box;
}

// A push button that is not the default button.
QPushButton* make_button(const window::Control& control, QWidget* parent) {
  auto* button = new QPushButton(QString::fromUtf8(control.text), parent);
  button->setAutoDefault(false);
  button->setDefault(false);
  button->setFocusPolicy(Qt::StrongFocus);
  return button;
}

}  // namespace

MainWindow::MainWindow(core::ResultCache& results, QWidget* parent)
    : MainWindow(&results, parent) {}

MainWindow::MainWindow(QWidget* parent) : MainWindow(nullptr, parent) {}

MainWindow::MainWindow(core::ResultCache* results, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint) {
  setObjectName(QString::fromUtf8(form::kWindow));
  setWindowTitle(QString::fromUtf8(window::kCaption));
  QIcon icon;  // offered from 16 to 256 px, each drawn pixel for pixel
  for (const int factor : {1, 2, 3, 4, 8, 16})
    icon.addPixmap(QPixmap::fromImage(picture_image(window::window_icon(), factor)));
  setWindowIcon(icon);
  install_font_substitutions();
  setFont(control_font(window::kTextHeight));
  QPalette palette = this->palette();
  palette.setColor(QPalette::Window, palette.color(QPalette::Button));
  setPalette(palette);

  install_form_accessibility();
  createControls();
  fit_captions_to_face(*this);
  m_inputChunks = std::make_unique<TextChunks>(*m_input->document());
  m_keepTimer = new QTimer(this);
  m_keepTimer->setSingleShot(true);
  window::FormView& view = *this;
  core::ResultBox& resultBox = *this;
  m_controller =
      std::make_unique<window::FormController>(window::FrontEnd::kDesktop, view, resultBox, results,
                                               static_cast<std::size_t>(PlainBox::kLongBlock));
  connectHandlers();
  new CaretLineSpeaker(m_input, m_result, m_decimals, this);
  applyTabOrder();
  m_input->setFocus();

  // While the window is hidden these only record its place and size; showing it delivers the
  // move and then the resize event, and the resize runs the layout rule.
  resize(window::kClientWidth, window::kClientHeight);
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    const QRect area = screen->geometry();
    move(area.x() + window::centred(area.width(), window::kOuterWidth),
         area.y() + window::centred(area.height(), window::kOuterHeight));
  }
}

MainWindow::~MainWindow() {
  // The controls are destroyed after this part of the window: no handler may run on the way.
  for (QObject* control : std::initializer_list<QObject*>{m_input, m_result, m_calculate, m_copy,
                                                          m_link, m_decimals}) {
    control->disconnect(this);
  }
}

void MainWindow::connectHandlers() {
  window::FormController* controller = m_controller.get();
  connect(m_calculate, &QPushButton::clicked, this, [controller] { controller->on_calculate(); });
  connect(m_input, &PlainBox::changed, this, [controller] { controller->on_input_changed(); });
  TextChunks* chunks = m_inputChunks.get();
  connect(m_input, &PlainBox::blocksChanged, this,
          [controller, chunks](std::size_t first, std::size_t last, std::size_t count) {
            chunks->note_change(first, last, count);
            controller->note_input_change(first, last, count);
          });
  connect(m_result, &QPlainTextEdit::textChanged, this,
          [controller] { controller->on_result_changed(); });
  connect(m_copy, &QPushButton::clicked, this, &MainWindow::copyResult);
  connect(m_link, &Hyperlinker::pressed, this, [controller] { controller->on_about(); });
  connect(m_input, &PlainBox::doubleClicked, this,
          [controller] { controller->on_input_double_click(); });
  connect(m_decimals, &DecimalsBox::leaving, this,
          [controller] { controller->on_decimals_left(); });
  connect(m_decimals, &QLineEdit::textChanged, this,
          [controller] { controller->on_decimals_changed(); });
  connect(m_keepTimer, &QTimer::timeout, this, [this, controller] {
    // A large change (a paste) still being read in the idle time waits for it, rather than be
    // read whole while the window waits; it is read in a few seconds even at 64 MB.
    if (m_inputChunks->reading()) return m_keepTimer->start(kReadingRetry);
    controller->on_keep_due();
  });
  // Esc, from whichever control has the focus.
  auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
  connect(escape, &QShortcut::activated, this, [controller] { controller->on_escape(); });
}

void MainWindow::applyTabOrder() {
  QWidget* before = nullptr;
  for (const window::Control* control : form::kTabOrder) {
    auto* stop = findChild<QWidget*>(QString::fromUtf8(control->name));
    if (before != nullptr) setTabOrder(before, stop);
    before = stop;
  }
}

QWidget* MainWindow::parentOf(const window::Control& control) {
  if (control.parent == nullptr) return this;
  return findChild<QWidget*>(QString::fromUtf8(control.parent->name));
}

void MainWindow::createControls() {
  // The script component is a plain object of the window: the controller evaluates with its own.
  (new QObject(this))->setObjectName(QString::fromUtf8(form::kScript.name));

  m_link = place(new Hyperlinker(QString::fromUtf8(form::kLink.text), parentOf(form::kLink)),
                 form::kLink);
  m_link->setFont(control_font(window::kLinkTextHeight));

  // The panel comes before the controls it holds, which need their parent; stacking is among
  // siblings, so the order within either set is the form's.
  m_decimalsPanel = place(make_picture_box(parentOf(form::kDecimalsPanel)), form::kDecimalsPanel);
  m_decimals = place(new DecimalsBox(parentOf(form::kDecimals)), form::kDecimals);
  m_decimalsCaption = place(make_label(form::kDecimalsCaption, parentOf(form::kDecimalsCaption)),
                            form::kDecimalsCaption);
  m_decimalsSymbol = place(
      make_picture_box(parentOf(form::kDecimalsSymbol), picture_image(window::decimals_symbol())),
      form::kDecimalsSymbol);

  m_copy = place(make_button(form::kCopy, parentOf(form::kCopy)), form::kCopy);
  m_heading = place(make_label(form::kHeading, parentOf(form::kHeading)), form::kHeading);
  m_result = place(new PlainBox(parentOf(form::kResult)), form::kResult);
  m_calculate = place(make_button(form::kCalculate, parentOf(form::kCalculate)), form::kCalculate);
  m_input = place(new PlainBox(parentOf(form::kInput)), form::kInput);
  for (const window::AccessibleName& entry : form::kAccessibleNames) {
    findChild<QWidget*>(QString::fromUtf8(entry.control->name))
        ->setAccessibleName(QString::fromUtf8(entry.name));
  }
  // The caption stays the box's label for a screen reader (and its keyboard buddy).
  m_decimalsCaption->setBuddy(m_decimals);
}

PlainBox* MainWindow::plainBox(core::Box box) const {
  return box == core::Box::kInput ? m_input : m_result;
}

text::Text MainWindow::get_text(core::Box box) {
  if (box == core::Box::kDecimals) return from_box_text(m_decimals->text());
  return from_box_text(plainBox(box)->toPlainText());
}

void MainWindow::set_text(core::Box box, std::string_view t) {
  if (box == core::Box::kDecimals) return m_decimals->setText(to_box_text(t));
  plainBox(box)->replaceText(to_box_text(t), box == core::Box::kInput);
}

void MainWindow::append_text(core::Box box, std::string_view t) {
  if (box == core::Box::kDecimals) {
    m_decimals->end(false);
    return m_decimals->insert(to_box_text(t));
  }
  plainBox(box)->appendText(to_box_text(t));
}

std::size_t MainWindow::block_count() {
  return m_input->blockCount();
}

core::BlockText MainWindow::read_blocks(std::size_t first, std::size_t end) {
  return m_input->readBlocks(first, end);
}

void MainWindow::replace_lines(std::size_t first, std::size_t end, std::string_view lines) {
  m_result->replaceLines(first, end, lines);
}

void MainWindow::show_end() {
  m_result->showEnd();
}

void MainWindow::resizeEvent(QResizeEvent* event) {
  applyLayout(event->size().width(), event->size().height());
}

void MainWindow::changeEvent(QEvent* event) {
  // The toolkit sends no resize on minimising: the change of state lays the boxes out.
  if (event->type() == QEvent::WindowStateChange) applyLayout(width(), height());
  QWidget::changeEvent(event);
}

void MainWindow::applyLayout(int clientWidth, int clientHeight) {
  const window::BoxLayout layout = window::layout_for(clientWidth, clientHeight, isMinimized());
  // Two separate resizes of the result box, one per property, as the rule sets them.
  m_input->resize(layout.input_width, m_input->height());
  m_result->resize(layout.result_width, m_result->height());
  m_result->resize(m_result->width(), layout.result_height);
}

void MainWindow::closeEvent(QCloseEvent* event) {
  m_controller->keep_now();
  event->accept();
}

void MainWindow::mousePressEvent(QMouseEvent* event) {
  const QWidget* under = childAt(event->position().toPoint());
  const QByteArray name = under != nullptr ? under->objectName().toUtf8() : form::kWindow;
  if (event->button() != Qt::LeftButton || !window::drags_window(name.toStdString())) {
    return QWidget::mousePressEvent(event);
  }
  QWindow* handle = windowHandle();
  if (handle != nullptr && handle->startSystemMove()) return;
  // No window manager to hand the move to: follow the mouse until the button is released.
  m_dragOffset = pos() - event->globalPosition().toPoint();
}

void MainWindow::mouseMoveEvent(QMouseEvent* event) {
  if (!m_dragOffset || !(event->buttons() & Qt::LeftButton)) return QWidget::mouseMoveEvent(event);
  move(event->globalPosition().toPoint() + *m_dragOffset);
}

void MainWindow::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) m_dragOffset.reset();
  QWidget::mouseReleaseEvent(event);
}

void MainWindow::copyResult() {
  // Plain text on this desktop ends its lines with LF.
  if (const auto copied =
          window::clipboard_text(get_text(core::Box::kResult), window::kUnixLineEnd)) {
    QGuiApplication::clipboard()->setText(to_box_text(*copied));
  }
}

text::Text MainWindow::input_text() {
  return get_text(core::Box::kInput);
}

void MainWindow::replace_input(std::string_view t) {
  m_input->replaceText(to_box_text(t), true);
}

void MainWindow::insert_at_input_start(std::string_view t) {
  // In front of the box's own text, which may hold characters GBK has no bytes for: a round
  // trip through the core's text would turn them into "?".
  m_input->insertAtStart(to_box_text(t));
}

text::Text MainWindow::decimals_text() {
  return get_text(core::Box::kDecimals);
}

std::size_t MainWindow::decimals_selection_start() {
  return static_cast<std::size_t>(m_decimals->hasSelectedText() ? m_decimals->selectionStart()
                                                                : m_decimals->cursorPosition());
}

void MainWindow::replace_decimals(std::string_view t, std::size_t caret) {
  m_decimals->setText(to_box_text(t));
  m_decimals->setCursorPosition(static_cast<int>(caret));
}

void MainWindow::close_window() {
  close();
}

void MainWindow::leave_box() {
  if (QWidget* focused = focusWidget()) focused->clearFocus();
}

void MainWindow::after_run(bool longInputLines, bool longResultLines) {
  if (!longInputLines) m_input->relaxWrapping();
  if (!longResultLines) m_result->relaxWrapping();
}

bool MainWindow::readingForKeeping() const {
  return m_inputChunks->reading();
}

std::shared_ptr<const keep::TextSnapshot> MainWindow::input_snapshot() {
  return m_inputChunks->snapshot();
}

std::string MainWindow::decimals_utf8() {
  return m_decimals->text().toStdString();
}

keep::Place MainWindow::input_caret() {
  // A line of the kept text is a block, or a piece of one that line separators (Shift+Return)
  // cut; those of the blocks above the caret's are not counted, which would cost a walk over
  // the whole text.
  const QTextCursor caret = m_input->textCursor();
  const QString before = caret.block().text().left(caret.positionInBlock());
  const qsizetype cut = before.lastIndexOf(QChar(QChar::LineSeparator));
  return {static_cast<std::size_t>(caret.blockNumber() + before.count(QChar::LineSeparator)),
          static_cast<std::size_t>(before.size() - (cut + 1))};
}

std::size_t MainWindow::input_top_line() {
  return static_cast<std::size_t>(std::max(0, m_input->firstBlockInView()));
}

void MainWindow::restore_boxes(const keep::Restored& document) {
  const auto clamped = [](std::size_t n) {
    return static_cast<int>(std::min<std::size_t>(n, INT_MAX));
  };
  m_input->restoreText(QString::fromStdString(document.input), clamped(document.top_line),
                       clamped(document.caret.line), clamped(document.caret.column));
  m_decimals->setText(QString::fromStdString(document.decimals));
}

void MainWindow::keep_after(std::chrono::milliseconds delay) {
  // A change noted after the window was held longer than the longest wait (a long paste) is due
  // already: the timer takes no time below zero.
  m_keepTimer->start(std::max(delay, std::chrono::milliseconds(0)));
}

void MainWindow::post(std::function<void()> task) {
  QMetaObject::invokeMethod(this, std::move(task), Qt::QueuedConnection);
}

void MainWindow::show_keep_notice(std::string_view notice) {
  const QString caption = QString::fromUtf8(window::kCaption);
  const QString text = QString::fromUtf8(notice.data(), static_cast<qsizetype>(notice.size()));
  const QString title = text.isEmpty() ? caption : caption + QStringLiteral(" - ") + text;
  if (title == windowTitle()) return;
  setWindowTitle(title);
  // The title names the window for a screen reader; the notice is also said where the focus is.
  tell_name_changed(this);
  if (!text.isEmpty()) speak_for(focusWidget() != nullptr ? focusWidget() : this, text);
}

}  // namespace tavrel::app::qt
