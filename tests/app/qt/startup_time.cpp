// SPDX-License-Identifier: MIT
// Benchmark: the time from starting a window program to its window "Tavrel" being mapped on the
// X server in DISPLAY, for a number of runs; each window is then closed with SIGTERM. Prints
// every run and the median in milliseconds.
// Usage: tavrel_startup_time <runs> <program> [argument ...]
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <vector>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kTimeout = std::chrono::seconds(20);

bool is_tavrel_window(Display* display, Window window) {
  char* name = nullptr;
  const bool named = XFetchName(display, window, &name) != 0 && name != nullptr;
  const bool tavrel = named && std::strcmp(name, "Tavrel") == 0;
  if (name != nullptr) XFree(name);
  return tavrel;
}

// Waits, polling the connection, until a top-level window named Tavrel is mapped; returns when
// it was, or nothing after the timeout.
std::optional<Clock::time_point> wait_for_map(Display* display, Clock::time_point deadline) {
  pollfd connection{ConnectionNumber(display), POLLIN, 0};
  for (;;) {
    while (XPending(display) > 0) {
      XEvent event;
      XNextEvent(display, &event);
      if (event.type == MapNotify && is_tavrel_window(display, event.xmap.window))
        return Clock::now();
    }
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0) return std::nullopt;
    poll(&connection, 1, static_cast<int>(left.count()));
  }
}

void end_program(pid_t pid) {
  kill(pid, SIGTERM);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s <runs> <program> [argument ...]\n", argv[0]);
    return 2;
  }
  const int runs = std::atoi(argv[1]);
  if (runs < 1 || runs > 1000) {
    std::fprintf(stderr, "%s: the runs must lie between 1 and 1000\n", argv[0]);
    return 2;
  }
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) {
    std::fprintf(stderr, "%s: cannot open the display\n", argv[0]);
    return 2;
  }
  XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
  XSync(display, False);

  std::vector<double> times;
  for (int run = 0; run < runs; ++run) {
    const Clock::time_point start = Clock::now();
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[2], nullptr, nullptr, argv + 2, environ) != 0) {
      std::fprintf(stderr, "%s: cannot start %s\n", argv[0], argv[2]);
      return 1;
    }
    const std::optional<Clock::time_point> mapped = wait_for_map(display, start + kTimeout);
    end_program(pid);
    if (!mapped) {
      std::fprintf(stderr, "%s: no window mapped within %lld s\n", argv[0],
                   static_cast<long long>(kTimeout.count()));
      return 1;
    }
    times.push_back(std::chrono::duration<double, std::milli>(*mapped - start).count());
    std::printf("run %d: %.1f ms\n", run + 1, times.back());
  }
  std::sort(times.begin(), times.end());
  std::printf(
      "start-up to a mapped window: median %.1f ms, best %.1f ms, worst %.1f ms (%d runs)\n",
      times[times.size() / 2], times.front(), times.back(), runs);
  XCloseDisplay(display);
  return 0;
}
