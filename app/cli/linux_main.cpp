// SPDX-License-Identifier: MIT
// tavrel-cli: the calculator as a filter. Reads free-text lines, writes "expression=value" lines.
// This main only reads, writes and reports for Linux, converting with the GBK table.
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "app/core/gbk_code_page.h"
#include "app/filter/cli_flow.h"

namespace tavrel::app::cli {
namespace {

using filter::CliInput;
using filter::ReadResult;

// Ends the run after a failed write to standard output: quietly for a reader that has gone (a
// closed pipe, with SIGPIPE ignored), with one line on standard error for every other failure.
[[noreturn]] void fail_to_write(int error) {
  if (error != EPIPE) std::fprintf(stderr, "tavrel-cli: write error: %s\n", std::strerror(error));
  std::_Exit(2);
}

// A file, or standard input, read by its file descriptor; a file's is closed at the end.
class FdInput : public CliInput {
 public:
  FdInput(int fd, bool is_file) : m_fd(fd), m_is_file(is_file) {}
  ~FdInput() override {
    if (m_is_file) ::close(m_fd);
  }

  ReadResult read(std::span<char> buffer) override {
    for (;;) {
      const ssize_t n = ::read(m_fd, buffer.data(), buffer.size());
      if (n >= 0) return {static_cast<std::size_t>(n), {}};
      if (errno != EINTR) return {0, std::strerror(errno)};
    }
  }

  bool ready() override {
    pollfd watch{m_fd, POLLIN, 0};
    return ::poll(&watch, 1, 0) != 0;  // an error, too, shows at once in the read
  }

 private:
  const int m_fd;
  const bool m_is_file;
};

class LinuxSystem : public filter::CliSystem {
 public:
  std::unique_ptr<CliInput> open(const std::string& name, std::string& error) override {
    if (name == "-") return std::make_unique<FdInput>(STDIN_FILENO, false);
    const int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
      error = std::strerror(errno);
      return nullptr;
    }
    return std::make_unique<FdInput>(fd, true);
  }

  // Writes straight to the descriptor: nothing waits for flush.
  void write(std::string_view bytes) override {
    while (!bytes.empty()) {
      const ssize_t n = ::write(STDOUT_FILENO, bytes.data(), bytes.size());
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) fail_to_write(n < 0 ? errno : EIO);
      bytes.remove_prefix(static_cast<std::size_t>(n));
    }
  }

  void flush() override {}

  // A failure can first show when standard output closes.
  void close_output() override {
    if (::close(STDOUT_FILENO) != 0 && errno != EINTR) fail_to_write(errno);
  }

  void report(std::string_view line) override {
    std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
  }
};

}  // namespace
}  // namespace tavrel::app::cli

int main(int argc, char** argv) {
  tavrel::app::cli::LinuxSystem system;
  tavrel::app::core::GbkCodePage code_page;
  return tavrel::app::filter::run_cli(argc, argv, system, code_page);
}
