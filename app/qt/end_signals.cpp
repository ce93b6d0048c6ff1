// SPDX-License-Identifier: MIT
#include "app/qt/end_signals.h"

#include <sys/socket.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <QWidget>
#include <cerrno>
#include <csignal>
#include <iterator>
#include <utility>

namespace tavrel::app::qt {
namespace {

// These signals close the window through its event loop instead of ending the process at once.
constexpr int kEndSignals[] = {SIGTERM, SIGINT, SIGHUP};

// -1 means there is no socket, and the handler then writes nothing.
volatile std::sig_atomic_t g_wake_fd = -1;
struct sigaction g_before[std::size(kEndSignals)];
bool g_handled[std::size(kEndSignals)] = {};

// Async-signal-safe: one write to a non-blocking socket; a full socket has woken the loop already.
extern "C" void wake_event_loop(int signal) {
  // write may change errno, and the interrupted code must find it as it left it.
  const int saved = errno;
  const char byte = static_cast<char>(signal);
  if (g_wake_fd >= 0) {
    [[maybe_unused]] const ssize_t written = ::write(g_wake_fd, &byte, 1);
  }
  errno = saved;
}

}  // namespace

EndSignals::EndSignals(QWidget& window) : QObject(&window), m_window(window) {
  // If the socket pair cannot be made, no handler is installed and the signals keep their earlier
  // actions.
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, m_wake) != 0) return;
  auto* notifier = new QSocketNotifier(m_wake[0], QSocketNotifier::Read, this);
  connect(notifier, &QSocketNotifier::activated, this, &EndSignals::closeWindow);
  g_wake_fd = m_wake[1];
  for (std::size_t i = 0; i < std::size(kEndSignals); ++i) {
    // A signal that was ignored stays ignored, such as SIGHUP under nohup.
    if (::sigaction(kEndSignals[i], nullptr, &g_before[i]) != 0 ||
        g_before[i].sa_handler == SIG_IGN) {
      continue;
    }
    struct sigaction handling = {};
    handling.sa_handler = &wake_event_loop;
    sigemptyset(&handling.sa_mask);
    // SA_RESTART lets system calls that the signal interrupts resume instead of failing.
    handling.sa_flags = SA_RESTART;
    g_handled[i] = ::sigaction(kEndSignals[i], &handling, nullptr) == 0;
  }
}

EndSignals::~EndSignals() {
  for (std::size_t i = 0; i < std::size(kEndSignals); ++i) {
    // Only handlers installed here are put back, each once.
    if (std::exchange(g_handled[i], false)) ::sigaction(kEndSignals[i], &g_before[i], nullptr);
  }
  g_wake_fd = -1;
  for (const int fd : m_wake) {
    if (fd >= 0) ::close(fd);
  }
}

void EndSignals::closeWindow() {
  char bytes[64];
  // Reads until the non-blocking socket is empty, so several signals close the window only once
  // and the notifier does not fire again.
  while (::read(m_wake[0], bytes, sizeof bytes) > 0) {
  }
  m_window.close();
}

}  // namespace tavrel::app::qt
