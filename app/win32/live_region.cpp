// SPDX-License-Identifier: MIT
#include "app/win32/live_region.h"

#include <commctrl.h>
#include <initguid.h>
#include <oleacc.h>

#include <algorithm>

#include "app/win32/edit_boxes.h"
#include "app/win32/utf8.h"

namespace tavrel::app::win32 {
namespace {

// UI Automation's LiveSetting property, {C12BCD8E-2A8E-4950-8AE7-3625111D58EB}, and its value
// Polite; neither is in mingw-w64's headers.
constexpr GUID kLiveSettingProperty = {
    0xc12bcd8e, 0x2a8e, 0x4950, {0x8a, 0xe7, 0x36, 0x25, 0x11, 0x1d, 0x58, 0xeb}};
constexpr LONG kPolite = 1;
#ifndef EVENT_OBJECT_LIVEREGIONCHANGED
constexpr DWORD EVENT_OBJECT_LIVEREGIONCHANGED = 0x8019;  // winuser.h from Windows 8
#endif

// Equal to kPauseTimer without clashing: subclass IDs are kept per callback, timer IDs per window.
constexpr UINT_PTR kRegionSubclass = 1;
constexpr UINT_PTR kPauseTimer = 1;

// Every call into m_speech and every wait in schedule take this one millisecond clock, so its due
// times and now() compare directly.
window::Millis now() {
  return static_cast<window::Millis>(GetTickCount64());
}

}  // namespace

LiveRegion::LiveRegion(HWND parent, HINSTANCE instance) {
  m_region = CreateWindowExW(0, WC_STATICW, L"", WS_CHILD | WS_VISIBLE | SS_LEFT | SS_NOPREFIX, 0,
                             0, 1, 1, parent, nullptr, instance, nullptr);
  if (m_region == nullptr) return;
  // Bottom of the sibling order, so the 1 x 1 control lies under the form's visible controls.
  SetWindowPos(m_region, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  // SUCCEEDED also holds for S_FALSE (COM already started on this thread), which still needs its
  // own CoUninitialize. A thread in another apartment mode fails here and is not uninitialised.
  m_com_started = SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
  if (FAILED(CoCreateInstance(CLSID_AccPropServices, nullptr, CLSCTX_INPROC_SERVER,
                              IID_IAccPropServices, reinterpret_cast<void**>(&m_services)))) {
    // The destructor and the annotation below rely on a null pointer when the service cannot be
    // made.
    m_services = nullptr;
    return;
  }
  VARIANT polite;
  VariantInit(&polite);
  polite.vt = VT_I4;
  polite.lVal = kPolite;
  // A failure leaves a region that screen readers may not follow; the window goes on.
  m_services->SetHwndProp(m_region, OBJID_CLIENT, CHILDID_SELF, kLiveSettingProperty, polite);
}

LiveRegion::~LiveRegion() {
  if (m_services != nullptr) {
    MSAAPROPID properties[] = {kLiveSettingProperty};
    // The region may already be gone with its parent; clearing a property of a dead handle is
    // skipped.
    if (IsWindow(m_region)) {
      m_services->ClearHwndProps(m_region, OBJID_CLIENT, CHILDID_SELF, properties, 1);
    }
    m_services->Release();
  }
  if (m_com_started) CoUninitialize();
}

void LiveRegion::say(const std::wstring& text) {
  if (m_region == nullptr) return;
  // Repeating the same text still raises the event, so a screen reader hears it again.
  SetWindowTextW(m_region, text.c_str());
  NotifyWinEvent(EVENT_OBJECT_LIVEREGIONCHANGED, m_region, OBJID_CLIENT, CHILDID_SELF);
}

CaretLineSpeaker::CaretLineSpeaker(HWND parent, HINSTANCE instance, HWND input, HWND result)
    : m_input(input), m_result(result), m_region(parent, instance) {
  // The subclass keeps a raw `this`; copying is deleted so that pointer stays with the object.
  if (m_region.handle() != nullptr) {
    SetWindowSubclass(m_region.handle(), &CaretLineSpeaker::region_proc, kRegionSubclass,
                      reinterpret_cast<DWORD_PTR>(this));
  }
}

CaretLineSpeaker::~CaretLineSpeaker() {
  if (IsWindow(m_region.handle())) {
    // Once the subclass is removed, a WM_TIMER still queued reaches only the static control, never
    // this destroyed object.
    KillTimer(m_region.handle(), kPauseTimer);
    RemoveWindowSubclass(m_region.handle(), &CaretLineSpeaker::region_proc, kRegionSubclass);
  }
}

LRESULT CALLBACK CaretLineSpeaker::region_proc(HWND region, UINT message, WPARAM wparam,
                                               LPARAM lparam, UINT_PTR, DWORD_PTR self) {
  if (message == WM_TIMER && wparam == kPauseTimer) {
    // One-shot: the timer is stopped before speaking, and speak_if_due sets it again if the rule
    // has a later moment.
    KillTimer(region, kPauseTimer);
    reinterpret_cast<CaretLineSpeaker*>(self)->speak_if_due();
    return 0;
  }
  return DefSubclassProc(region, message, wparam, lparam);
}

// Without a screen reader each event returns at once: typing pays for nothing.
void CaretLineSpeaker::on_input_changed() {
  if (!accessibility_active()) return;
  m_speech.on_input_changed(now());
  schedule();
}

void CaretLineSpeaker::on_caret_maybe_moved() {
  if (!accessibility_active()) return;
  m_speech.on_caret_line(caret_line(), now());
  schedule();
}

void CaretLineSpeaker::on_decimals_changed() {
  if (!accessibility_active()) return;
  m_speech.on_decimals_changed(now());
  schedule();
}

void CaretLineSpeaker::on_input_focused() {
  if (!accessibility_active()) return;
  m_speech.on_input_focused(now());
  schedule();
}

bool CaretLineSpeaker::accessibility_active() {
  // Screen readers say they are running through this flag.
  BOOL running = FALSE;
  return SystemParametersInfoW(SPI_GETSCREENREADER, 0, &running, 0) != FALSE && running != FALSE;
}

bool CaretLineSpeaker::input_focused() {
  return GetFocus() == m_input;
}

std::size_t CaretLineSpeaker::caret_line() {
  // The box wraps its lines: its own line numbers count the wrapped rows, so the caret's line is
  // the count of line breaks before it.
  const std::wstring text = window_text(m_input);
  const std::size_t caret = std::min(selection_start(m_input), text.size());
  return static_cast<std::size_t>(std::count(text.begin(), text.begin() + caret, L'\n'));
}

std::string CaretLineSpeaker::result_line(std::size_t line) {
  const std::wstring text = window_text(m_result);
  std::size_t begin = 0;
  for (std::size_t at = 0; at < line; ++at) {
    begin = text.find(L'\n', begin);
    if (begin == std::wstring::npos) return {};
    ++begin;
  }
  std::size_t end = text.find(L'\n', begin);
  if (end == std::wstring::npos) end = text.size();
  if (end > begin && text[end - 1] == L'\r') --end;
  return to_utf8(std::wstring_view(text).substr(begin, end - begin));
}

void CaretLineSpeaker::schedule() {
  const auto due = m_speech.due();
  if (!due || m_region.handle() == nullptr) return;
  // A due time already past waits 0 ms. Example: due 1500, now 1200, so 300 ms. The same timer ID
  // replaces any pending timer, so at most one is set.
  const window::Millis wait = std::max<window::Millis>(0, *due - now());
  SetTimer(m_region.handle(), kPauseTimer, static_cast<UINT>(wait), nullptr);
}

void CaretLineSpeaker::speak_if_due() {
  // The speaker passes itself as the view, so the rule reads focus, caret line and result line
  // only when something is due.
  if (const auto text = m_speech.speak_due(now(), *this)) m_region.say(from_utf8(*text));
  schedule();
}

}  // namespace tavrel::app::win32
