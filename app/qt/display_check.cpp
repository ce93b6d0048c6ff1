// SPDX-License-Identifier: MIT
#include "app/qt/display_check.h"

#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace tavrel::app::qt {
namespace {

// Null and empty both count as unset, so "DISPLAY=" behaves like no DISPLAY at all.
bool is_set(const char* value) {
  return value != nullptr && *value != '\0';
}

// Returns true when the platform plugin can start: xcb needs an X display, the Wayland plugins
// a Wayland display; the others (offscreen, vnc, eglfs, linuxfb ...) need neither.
bool platform_available(std::string_view platform, const char* display,
                        const char* wayland_display) {
  // find gives npos when there is no ':', and substr then keeps the whole name.
  platform = platform.substr(0, platform.find(':'));  // "xcb:option=value"
  if (platform == "xcb") return is_set(display);
  // The prefix test takes in every plugin name that begins with "wayland".
  if (platform.starts_with("wayland")) return is_set(wayland_display);
  // An empty entry, as ";" at the end of the list leaves, names no plugin and counts as
  // unavailable.
  return !platform.empty();
}

}  // namespace

bool display_available(const char* qpa_platform, const char* display, const char* wayland_display) {
  // Without QT_QPA_PLATFORM, either display is enough.
  if (!is_set(qpa_platform)) return is_set(display) || is_set(wayland_display);
  // QT_QPA_PLATFORM may list fallbacks: "wayland;xcb".
  std::string_view list = qpa_platform;
  // Tries each ';'-separated entry in turn: with "wayland;xcb" and only DISPLAY set, "wayland"
  // fails, "xcb" succeeds, and the result is true.
  while (!list.empty()) {
    const std::size_t end = list.find(';');
    if (platform_available(list.substr(0, end), display, wayland_display)) return true;
    // Past the last entry the list becomes empty and the loop ends with false.
    list = end == std::string_view::npos ? std::string_view() : list.substr(end + 1);
  }
  return false;
}

std::string missing_display(const char* qpa_platform) {
  if (!is_set(qpa_platform)) return "neither DISPLAY nor WAYLAND_DISPLAY is set";
  return std::string("QT_QPA_PLATFORM=") + qpa_platform + " needs a display that is not set";
}

std::string display_reason(const char* display, const char* wayland_display) {
  // When both displays are set, the X display is the one named.
  if (is_set(display)) return std::string("the X display \"") + display + "\" cannot be opened";
  if (is_set(wayland_display)) {
    return std::string("the Wayland display \"") + wayland_display + "\" cannot be opened";
  }
  return "the platform plugin found no display";
}

std::string no_display_message(const std::string& reason) {
  return "tavrel: no display to open the window on (" + reason +
         "); run it in a desktop session, under xvfb-run (xvfb-run tavrel), or use tavrel-cli.";
}

// Only checks that the environment names a display; whether it really opens is reported later by
// report_display_cannot_open.
bool check_display_in_environment() {
  const char* platform = std::getenv("QT_QPA_PLATFORM");
  if (display_available(platform, std::getenv("DISPLAY"), std::getenv("WAYLAND_DISPLAY"))) {
    return true;
  }
  std::fprintf(stderr, "%s\n", no_display_message(missing_display(platform)).c_str());
  return false;
}

void report_display_cannot_open() {
  const std::string reason = display_reason(std::getenv("DISPLAY"), std::getenv("WAYLAND_DISPLAY"));
  std::fprintf(stderr, "%s\n", no_display_message(reason).c_str());
}

}  // namespace tavrel::app::qt
