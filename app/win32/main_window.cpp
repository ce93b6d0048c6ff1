// SPDX-License-Identifier: MIT
#include "app/win32/main_window.h"

#include <commctrl.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>

#include "app/win32/code_page.h"
#include "app/win32/controls.h"
#include "app/win32/kept_text.h"
#include "app/win32/utf8.h"

namespace tavrel::app::win32 {
namespace {

constexpr wchar_t kWindowClass[] = L"TavrelMainWindow";

constexpr DWORD kTextBoxStyle = WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_CLIPSIBLINGS | ES_LEFT |
                                ES_MULTILINE | ES_WANTRETURN | ES_AUTOVSCROLL;
constexpr DWORD kDecimalsBoxStyle =
    WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_CLIPSIBLINGS | ES_LEFT | ES_AUTOHSCROLL;
constexpr DWORD kLabelStyle =
    WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | SS_LEFT | SS_CENTERIMAGE | SS_NOPREFIX;
constexpr DWORD kButtonStyle =
    WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_CLIPSIBLINGS | BS_PUSHBUTTON | BS_CENTER | BS_VCENTER;
constexpr DWORD kPictureStyle = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS;

// The subclasses of the input box and of the decimal places box.
constexpr UINT_PTR kInputSubclass = 1;
constexpr UINT_PTR kDecimalsSubclass = 2;

// The window's timer that says the document is due to be kept.
constexpr UINT_PTR kKeepTimer = 0x4B45;
// The message that carries a task posted to the window (its lParam owns the task).
constexpr UINT kRunTask = WM_APP + 1;

using Task = std::function<void()>;

}  // namespace

bool MainWindow::register_classes(HINSTANCE instance) {
  WNDCLASSEXW window_class{};
  window_class.cbSize = sizeof window_class;
  window_class.lpfnWndProc = &MainWindow::window_proc;
  window_class.hInstance = instance;
  window_class.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  window_class.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  window_class.lpszClassName = kWindowClass;
  return RegisterClassExW(&window_class) != 0 && register_control_classes(instance);
}

// The system's own answers, for a window that is given none other.
const SystemLook kSystemLook{};

MainWindow::MainWindow(HINSTANCE instance, core::ResultCache& results)
    : m_instance(instance),
      m_controller(window::FrontEnd::kDesktop, *this, m_result_box, &results),
      m_system_look(&kSystemLook),
      m_white(CreateSolidBrush(system_colour(window::kEditBoxColour))) {
  // WM_CREATE makes the controls; the WM_SIZE that follows it runs the layout rule. The outer
  // size is the form's at the system's DPI; a window that opens on a screen of another DPI gets
  // WM_DPICHANGED.
  const int dpi = dpi_of(nullptr);
  const int width = MulDiv(window::kOuterWidth, dpi, 96);
  const int height = MulDiv(window::kOuterHeight, dpi, 96);
  CreateWindowExW(0, kWindowClass, from_utf8(window::kCaption).c_str(),
                  WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN,
                  window::centred(GetSystemMetrics(SM_CXSCREEN), width),
                  window::centred(GetSystemMetrics(SM_CYSCREEN), height), width, height, nullptr,
                  nullptr, instance, this);
}

MainWindow::~MainWindow() {
  if (m_window != nullptr) {
    m_closing_in_code = true;
    DestroyWindow(m_window);
  }
  if (m_white != nullptr) DeleteObject(m_white);
}

LRESULT CALLBACK MainWindow::window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_NCCREATE) {
    auto* self = static_cast<MainWindow*>(reinterpret_cast<CREATESTRUCTW*>(lparam)->lpCreateParams);
    self->m_window = window;
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
  }
  auto* self = reinterpret_cast<MainWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (self == nullptr) {
    // A task posted to a window that has gone is dropped.
    if (message == kRunTask) delete reinterpret_cast<Task*>(lparam);
    return DefWindowProcW(window, message, wparam, lparam);
  }
  if (message == WM_NCDESTROY) {
    SetWindowLongPtrW(window, GWLP_USERDATA, 0);
    self->m_window = nullptr;
    return DefWindowProcW(window, message, wparam, lparam);
  }
  return self->handle(message, wparam, lparam);
}

LRESULT MainWindow::handle(UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_CREATE:
      m_high_contrast = m_system_look->high_contrast();
      use_look(dpi_of(m_window));
      create_controls();
      m_screen_reader_names = std::make_unique<ScreenReaderNames>();
      m_screen_reader_names->annotate(m_controls);
      m_accessibility_status = m_screen_reader_names->status();
      m_speaker = std::make_unique<CaretLineSpeaker>(m_window, m_instance, m_input, m_result);
      // Focus rectangles and mnemonics follow the system's keyboard-cue rule from the start.
      SendMessageW(m_window, WM_CHANGEUISTATE, MAKEWPARAM(UIS_INITIALIZE, 0), 0);
      m_post_target = m_window;
      return 0;
    case WM_DPICHANGED:
      if (m_input != nullptr && !m_held) {
        change_dpi(HIWORD(wparam), *reinterpret_cast<const RECT*>(lparam));
      }
      return 0;
    case WM_ACTIVATE:
      // Coming back, the control that had the focus gets it again, not the window itself.
      if (LOWORD(wparam) == WA_INACTIVE) {
        remember_focus();
      } else if (!m_held && restore_focus()) {
        return 0;
      }
      break;
    case WM_SYSCOMMAND:
      if ((wparam & 0xFFF0) == SC_MINIMIZE) remember_focus();
      break;
    case WM_SETTINGCHANGE:
    case WM_SYSCOLORCHANGE:
      // High contrast on or off, or other system colours: every control draws itself again.
      follow_system_look();
      break;
    case WM_SIZE:
      if (m_input != nullptr && !m_held) {
        apply_layout(LOWORD(lparam), HIWORD(lparam), wparam == SIZE_MINIMIZED);
      }
      return 0;
    case WM_COMMAND:
      if (lparam != 0 && !m_held) on_command(reinterpret_cast<HWND>(lparam), HIWORD(wparam));
      return 0;
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORSTATIC:
      return reinterpret_cast<LRESULT>(control_colours(
          reinterpret_cast<HDC>(wparam), message == WM_CTLCOLOREDIT, m_high_contrast, m_white));
    case WM_CLOSE:
      if (m_held) return 0;  // the fatal report ends the program, not the close button
      // Esc, the close button and Alt+F4: the document is kept before the window goes.
      m_controller.keep_now();
      break;
    case WM_QUERYENDSESSION:
      // The session may end without another message: the document is kept now.
      if (!m_held) m_controller.keep_now();
      return TRUE;
    case WM_ENDSESSION:
      if (wparam != FALSE && !m_held) m_controller.keep_now();
      return 0;
    case WM_TIMER:
      if (wparam != kKeepTimer) break;
      KillTimer(m_window, kKeepTimer);
      if (!m_held) m_controller.on_keep_due();
      return 0;
    case kRunTask:
      run_posted(lparam);
      return 0;
    case WM_DESTROY:
      m_post_target = nullptr;
      KillTimer(m_window, kKeepTimer);
      m_speaker.reset();
      m_screen_reader_names.reset();
      if (!m_closing_in_code) PostQuitMessage(0);
      return 0;
    default:
      break;
  }
  return DefWindowProcW(m_window, message, wparam, lparam);
}

void MainWindow::on_command(HWND control, WORD code) {
  if (control == m_input && code == EN_CHANGE) {
    m_controller.on_input_changed();
    if (m_speaker != nullptr) m_speaker->on_input_changed();
  } else if (control == m_decimals && code == EN_CHANGE) {
    m_controller.on_decimals_changed();
    if (m_speaker != nullptr) m_speaker->on_decimals_changed();
  } else if (control == m_result && code == EN_CHANGE) {
    m_controller.on_result_changed();
  } else if (control == m_calculate && code == BN_CLICKED) {
    m_controller.on_calculate();
  } else if (control == m_copy && code == BN_CLICKED) {
    copy_result(m_window, m_result);
  } else if (control == m_link && code == kLinkPressed) {
    m_controller.on_about();
  }
}

void MainWindow::set_system_look(const SystemLook& look) {
  m_system_look = &look;
  follow_system_look();
}

void MainWindow::follow_system_look() {
  m_high_contrast = m_system_look->high_contrast();
  if (m_link != nullptr) set_link_high_contrast(m_link, m_high_contrast);
  RedrawWindow(m_window, nullptr, nullptr,
               RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
}

HWND MainWindow::make_control(const wchar_t* window_class, const window::Control& control,
                              DWORD style, DWORD extended_style, HFONT font) {
  // The window, or the control of the form it lies in, which is made before it.
  HWND parent = control.parent != nullptr ? handle_of(*control.parent) : m_window;
  const window::Rect& at = m_look->place(control);  // fitted to the captions' face
  HWND made = CreateWindowExW(extended_style, window_class, m_look->caption(control).c_str(), style,
                              at.left, at.top, at.width, at.height, parent,
                              reinterpret_cast<HMENU>(static_cast<INT_PTR>(m_controls.size() + 1)),
                              m_instance, nullptr);
  if (made == nullptr) return nullptr;
  m_controls.emplace_back(made, &control);
  // The form lists its controls top first: each new one goes beneath those made before it.
  SetWindowPos(made, HWND_BOTTOM, 0, 0, 0, 0,
               SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_NOREDRAW);
  if (font != nullptr) SendMessageW(made, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  return made;
}

void MainWindow::create_controls() {
  // 脚本组件2, the script component, is no window: the controller holds it.
  m_link = make_control(kLinkClass, window::form::kLink, kPictureStyle, 0, nullptr);
  set_link_font(m_link, m_look->link_font());
  set_link_high_contrast(m_link, m_high_contrast);

  // The panel comes before the three controls it holds, which need their parent; stacking is
  // among siblings, so the order within either set is the form's.
  m_decimals_panel = make_control(kPictureBoxClass, window::form::kDecimalsPanel,
                                  kPictureStyle | WS_CLIPCHILDREN, WS_EX_CONTROLPARENT, nullptr);
  m_decimals = make_control(WC_EDITW, window::form::kDecimals, kDecimalsBoxStyle, WS_EX_CLIENTEDGE,
                            m_look->font());
  m_decimals_caption =
      make_control(WC_STATICW, window::form::kDecimalsCaption, kLabelStyle, 0, m_look->font());
  m_decimals_symbol =
      make_control(kPictureBoxClass, window::form::kDecimalsSymbol, kPictureStyle, 0, nullptr);
  set_picture(m_decimals_symbol, m_look->decimals_symbol());

  m_copy = make_control(WC_BUTTONW, window::form::kCopy, kButtonStyle, 0, m_look->font());
  m_heading = make_control(WC_STATICW, window::form::kHeading, kLabelStyle, 0, m_look->font());
  m_result = make_control(WC_EDITW, window::form::kResult, kTextBoxStyle, WS_EX_CLIENTEDGE,
                          m_look->font());
  m_result_box.attach(m_result);
  m_calculate = make_control(WC_BUTTONW, window::form::kCalculate, kButtonStyle, 0, m_look->font());
  m_input =
      make_control(WC_EDITW, window::form::kInput, kTextBoxStyle, WS_EX_CLIENTEDGE, m_look->font());

  // No limit on the length of the text (the default is 30,000 characters).
  for (HWND box : {m_input, m_result, m_decimals}) SendMessageW(box, EM_SETLIMITTEXT, 0, 0);
  SetWindowSubclass(m_input, &MainWindow::input_proc, kInputSubclass,
                    reinterpret_cast<DWORD_PTR>(this));
  SetWindowSubclass(m_decimals, &MainWindow::decimals_proc, kDecimalsSubclass,
                    reinterpret_cast<DWORD_PTR>(this));
}

LRESULT CALLBACK MainWindow::input_proc(HWND box, UINT message, WPARAM wparam, LPARAM lparam,
                                        UINT_PTR, DWORD_PTR self_data) {
  auto* self = reinterpret_cast<MainWindow*>(self_data);
  // The handler runs before the box itself handles the double-click.
  if (message == WM_LBUTTONDBLCLK && !self->m_held) self->m_controller.on_input_double_click();
  const LRESULT result = DefSubclassProc(box, message, wparam, lparam);
  if (self->m_held || self->m_speaker == nullptr) return result;
  if (message == WM_SETFOCUS) self->m_speaker->on_input_focused();
  if (message == WM_LBUTTONUP || (message == WM_KEYDOWN && moves_caret(wparam))) {
    self->m_speaker->on_caret_maybe_moved();
  }
  return result;
}

LRESULT CALLBACK MainWindow::decimals_proc(HWND box, UINT message, WPARAM wparam, LPARAM lparam,
                                           UINT_PTR, DWORD_PTR self_data) {
  auto* self = reinterpret_cast<MainWindow*>(self_data);
  if (drop_refused_typing(box, message, wparam, lparam)) return 0;
  if (message == WM_KILLFOCUS && !self->m_held) self->m_controller.on_decimals_left();
  return DefSubclassProc(box, message, wparam, lparam);
}

bool MainWindow::handle_before_dispatch(const MSG& message) {
  if (m_window == nullptr || (message.hwnd != m_window && !IsChild(m_window, message.hwnd))) {
    return false;
  }
  if (message.message == WM_KEYDOWN && message.wParam == VK_ESCAPE) {
    m_controller.on_escape();
    return true;
  }
  if (message.message == WM_KEYDOWN && message.wParam == VK_TAB && GetKeyState(VK_CONTROL) >= 0 &&
      GetKeyState(VK_MENU) >= 0) {
    const window::Control* focused = control_of(GetFocus());
    const bool backwards = GetKeyState(VK_SHIFT) < 0;
    if (HWND next = handle_of(window::next_tab_stop(focused ? focused->name : "", backwards))) {
      SetFocus(next);
    }
    // Moving by keyboard shows the focus rectangles, as the keyboard-cue rule says.
    SendMessageW(m_window, WM_CHANGEUISTATE, MAKEWPARAM(UIS_CLEAR, UISF_HIDEFOCUS), 0);
    return true;
  }
  // A press on the empty client area, a label or a picture box drags the window as its title
  // bar does. The labels let the mouse through to what lies beneath them (HTTRANSPARENT).
  const window::Control* pressed = control_of(message.hwnd);
  const char* name = message.hwnd == m_window ? window::form::kWindow
                     : pressed != nullptr     ? pressed->name
                                              : "";
  if (message.message == WM_LBUTTONDOWN && window::drags_window(name)) {
    ReleaseCapture();
    SendMessageW(m_window, WM_NCLBUTTONDOWN, HTCAPTION, 0);
    return true;
  }
  return false;
}

const window::Control* MainWindow::control_of(HWND handle) const {
  const auto found = std::find_if(m_controls.begin(), m_controls.end(),
                                  [handle](const auto& entry) { return entry.first == handle; });
  return found != m_controls.end() ? found->second : nullptr;
}

HWND MainWindow::handle_of(const window::Control& control) const {
  const auto found =
      std::find_if(m_controls.begin(), m_controls.end(),
                   [&control](const auto& entry) { return entry.second == &control; });
  return found != m_controls.end() ? found->first : nullptr;
}

void MainWindow::hold_events() {
  m_held = true;
  if (m_window != nullptr) EnableWindow(m_window, FALSE);
}

void MainWindow::apply_layout(int client_width, int client_height, bool minimised) {
  // The rule runs on the client area in the form's pixels; its sizes are scaled back.
  const window::BoxLayout layout = window::layout_for(m_look->unscaled(client_width),
                                                      m_look->unscaled(client_height), minimised);
  resize(m_input, scaled(layout.input_width), height_of(m_input));
  // Two separate resizes of the result box, one per property, as the rule sets them.
  resize(m_result, scaled(layout.result_width), height_of(m_result));
  resize(m_result, width_of(m_result), scaled(layout.result_height));
}

void MainWindow::use_look(int dpi) {
  // The old fonts and pictures are freed once the controls hold the new ones.
  std::unique_ptr<DpiLook> old = std::exchange(m_look, std::make_unique<DpiLook>(m_instance, dpi));
  SendMessageW(m_window, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(m_look->small_icon()));
  SendMessageW(m_window, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(m_look->big_icon()));
  if (m_link == nullptr) return;
  set_link_font(m_link, m_look->link_font());
  set_picture(m_decimals_symbol, m_look->decimals_symbol());
  for (const auto& [handle, control] : m_controls) {
    if (SendMessageW(handle, WM_GETFONT, 0, 0) != 0) {
      SendMessageW(handle, WM_SETFONT, reinterpret_cast<WPARAM>(m_look->font()), FALSE);
    }
  }
}

void MainWindow::place_controls() {
  for (const auto& [handle, control] : m_controls) {
    const window::Rect& at = m_look->place(*control);
    SetWindowPos(handle, nullptr, at.left, at.top, at.width, at.height,
                 SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOOWNERZORDER);
  }
}

void MainWindow::change_dpi(int dpi, const RECT& suggested) {
  use_look(dpi);
  place_controls();
  // The suggested place and size; the WM_SIZE it brings runs the layout rule.
  SetWindowPos(m_window, nullptr, suggested.left, suggested.top, suggested.right - suggested.left,
               suggested.bottom - suggested.top, SWP_NOZORDER | SWP_NOACTIVATE);
  RECT client;
  GetClientRect(m_window, &client);
  apply_layout(client.right, client.bottom, IsIconic(m_window) != FALSE);
  RedrawWindow(m_window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

void MainWindow::remember_focus() {
  HWND focused = GetFocus();
  if (focused != nullptr && IsChild(m_window, focused)) m_last_focus = focused;
}

bool MainWindow::restore_focus() {
  if (m_last_focus == nullptr || !IsWindow(m_last_focus) || IsIconic(m_window)) return false;
  SetFocus(m_last_focus);
  return true;
}

text::Text MainWindow::input_text() {
  return to_gbk(window_text(m_input));
}

void MainWindow::replace_input(std::string_view t) {
  select(m_input, 0, -1);
  replace_selection(m_input, from_gbk(t));
}

void MainWindow::insert_at_input_start(std::string_view t) {
  // In front of the box's own UTF-16 text, which keeps what code page 936 cannot hold.
  insert_at_start(m_input, from_gbk(t));
}

text::Text MainWindow::decimals_text() {
  return to_gbk(window_text(m_decimals));
}

std::size_t MainWindow::decimals_selection_start() {
  return selection_start(m_decimals);
}

void MainWindow::replace_decimals(std::string_view t, std::size_t caret) {
  SetWindowTextW(m_decimals, from_gbk(t).c_str());
  select(m_decimals, static_cast<int>(caret), static_cast<int>(caret));
}

void MainWindow::close_window() {
  SendMessageW(m_window, WM_CLOSE, 0, 0);
}

void MainWindow::leave_box() {
  SetFocus(m_window);
}

void MainWindow::keep_in(keep::FolderStore& store) {
  post([this, &store] {
    // Opened before the controller keeps anything in it; what it kept goes into the boxes.
    std::optional<keep::Restored> restored = store.open();
    m_controller.keep_in(&store);
    if (restored) m_controller.restore(*restored);
  });
}

std::shared_ptr<const keep::TextSnapshot> MainWindow::input_snapshot() {
  std::shared_ptr<BoxTextSnapshot> snapshot = m_snapshots.take();
  copy_multiline_text(m_input, snapshot->text());
  m_taken = std::move(snapshot);
  return m_taken;
}

const std::wstring& MainWindow::text_taken() {
  if (m_taken == nullptr) input_snapshot();
  return static_cast<const BoxTextSnapshot&>(*m_taken).text();
}

std::string MainWindow::decimals_utf8() {
  return to_utf8(window_text(m_decimals));
}

keep::Place MainWindow::input_caret() {
  DWORD start = 0;
  DWORD end = 0;
  SendMessageW(m_input, EM_GETSEL, reinterpret_cast<WPARAM>(&start),
               reinterpret_cast<LPARAM>(&end));
  m_caret_offset = end;
  m_caret = place_at(text_taken(), end);
  m_caret_text = m_taken.get();
  return m_caret;
}

std::size_t MainWindow::input_top_line() {
  const LRESULT first = SendMessageW(m_input, EM_GETFIRSTVISIBLELINE, 0, 0);
  const auto top = static_cast<std::size_t>(
      std::max<LRESULT>(SendMessageW(m_input, EM_LINEINDEX, static_cast<WPARAM>(first), 0), 0));
  // Counted from the caret's line, which the controller has just asked for: only the lines
  // between the two are counted again.
  const std::wstring& text = text_taken();
  if (m_caret_text != m_taken.get()) input_caret();
  const std::size_t between = breaks_between(text, top, m_caret_offset);
  const std::size_t line = top <= m_caret_offset ? m_caret.line - between : m_caret.line + between;
  // The text is the store's now; the window holds no copy of it between keeps.
  m_taken.reset();
  m_caret_text = nullptr;
  return line;
}

void MainWindow::restore_boxes(const keep::Restored& document) {
  const std::wstring text = box_text(document.input);
  // Set, not typed: the box's undo starts from the restored text.
  SetWindowTextW(m_input, text.c_str());
  SendMessageW(m_input, EM_EMPTYUNDOBUFFER, 0, 0);
  SetWindowTextW(m_decimals, from_utf8(document.decimals).c_str());
  SendMessageW(m_decimals, EM_EMPTYUNDOBUFFER, 0, 0);
  const auto caret = static_cast<int>(offset_of(text, document.caret));
  select(m_input, caret, caret);
  // The edit control scrolls by its own lines, which wrapping makes more than the text's.
  const LRESULT top =
      SendMessageW(m_input, EM_LINEFROMCHAR, offset_of(text, {document.top_line, 0}), 0);
  const LRESULT first = SendMessageW(m_input, EM_GETFIRSTVISIBLELINE, 0, 0);
  SendMessageW(m_input, EM_LINESCROLL, 0, top - first);
}

void MainWindow::keep_after(std::chrono::milliseconds delay) {
  const auto ms = std::clamp<std::chrono::milliseconds::rep>(delay.count(), USER_TIMER_MINIMUM,
                                                             USER_TIMER_MAXIMUM);
  SetTimer(m_window, kKeepTimer, static_cast<UINT>(ms), nullptr);
}

void MainWindow::post(std::function<void()> task) {
  auto owned = std::make_unique<Task>(std::move(task));
  const HWND target = m_post_target.load();
  if (target != nullptr &&
      PostMessageW(target, kRunTask, 0, reinterpret_cast<LPARAM>(owned.get()))) {
    owned.release();
  }
}

void MainWindow::run_posted(LPARAM task) {
  const std::unique_ptr<Task> owned(reinterpret_cast<Task*>(task));
  if (!m_held) (*owned)();
}

void MainWindow::show_keep_notice(std::string_view notice) {
  std::string title(window::kCaption);
  if (!notice.empty()) title += " - " + std::string(notice);
  SetWindowTextW(m_window, from_utf8(title).c_str());
  // A screen reader reads the window's name again.
  NotifyWinEvent(EVENT_OBJECT_NAMECHANGE, m_window, OBJID_WINDOW, CHILDID_SELF);
}

}  // namespace tavrel::app::win32
