// SPDX-License-Identifier: MIT
#include "app/core/fatal_error.h"

#include <atomic>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace tavrel::app::core {
namespace {

// Both hooks are atomic, so that installing one and taking it in fatal_error are single steps;
// fatal_error takes each with exchange(nullptr), so each runs at most once.
std::atomic<FatalReporter> g_reporter{nullptr};
std::atomic<FatalPreamble> g_preamble{nullptr};

// Appends bytes to a bounded buffer, keeping count of the whole length.
class ReportWriter {
 public:
  // With a null buffer and capacity 0 the writer only counts bytes, which is how fatal_report
  // measures the report.
  ReportWriter(char* buffer, std::size_t capacity) : m_buffer(buffer), m_capacity(capacity) {}

  void append(std::string_view bytes) {
    for (char c : bytes) {
      // The + 1 keeps a byte for the 0: with capacity 4, bytes 0 to 2 are stored and the rest are
      // only counted.
      if (m_capacity > 0 && m_size + 1 < m_capacity) m_buffer[m_size] = c;
      ++m_size;
    }
    terminate();
  }

  std::size_t size() const { return m_size; }

 private:
  void terminate() {
    // The 0 goes after the last stored byte, or into the last byte of the buffer once the text has
    // been cut.
    if (m_capacity > 0) m_buffer[m_size < m_capacity ? m_size : m_capacity - 1] = '\0';
  }

  char* m_buffer;
  std::size_t m_capacity;
  std::size_t m_size = 0;
};

constexpr std::string_view kCrLf = "\r\n";

}  // namespace

std::size_t compose_fatal_report(char* buffer, std::size_t capacity, std::int32_t code,
                                 std::string_view message) {
  ReportWriter writer(buffer, capacity);
  writer.append("运行时出错!");
  writer.append(kCrLf);
  writer.append(kCrLf);
  if (code != 0) {
    char digits[16];
    // An int32 has at most 11 characters, so the 16 bytes always hold it and n is its length.
    const int n = std::snprintf(digits, sizeof digits, "%" PRId32, code);
    writer.append("错误代码：");
    writer.append(std::string_view(digits, static_cast<std::size_t>(n)));
    writer.append(kCrLf);
    writer.append(kCrLf);
  }
  if (!message.empty()) {
    writer.append("错误信息：");
    writer.append(message);
    writer.append(kCrLf);
  }
  return writer.size();
}

std::string fatal_report(std::int32_t code, std::string_view message) {
  const std::size_t size = compose_fatal_report(nullptr, 0, code, message);
  std::string report(size, '\0');
  // A capacity of size + 1 lets the writer put its 0 on the string's own terminating byte, so all
  // size bytes are kept.
  compose_fatal_report(report.data(), size + 1, code, message);
  return report;
}

FatalReporter set_fatal_reporter(FatalReporter reporter) {
  return g_reporter.exchange(reporter);
}

FatalPreamble set_before_fatal_report(FatalPreamble preamble) {
  return g_preamble.exchange(preamble);
}

void fatal_error(std::int32_t code, std::string_view message) {
  // Once: a fatal error inside the preamble goes straight to the report.
  if (FatalPreamble preamble = g_preamble.exchange(nullptr)) preamble();
  // A fixed buffer: the report must be composable when memory has run out.
  static char report[1024];
  compose_fatal_report(report, sizeof report, code, message);
  // The reporter is taken before it runs, so a fatal error raised inside it writes its report to
  // standard error.
  if (FatalReporter reporter = g_reporter.exchange(nullptr)) {
    reporter(report);
  } else {
    std::fputs(report, stderr);
  }
  // _Exit skips the atexit handlers and the destructors of static objects.
  std::_Exit(-1);
}

void fatal_out_of_memory(std::size_t bytes) {
  // The buffer is static, so this path allocates nothing; even the largest size_t, 20 digits, fits
  // in 64 bytes with the text.
  static char message[64];
  std::snprintf(message, sizeof message, "分配 %zu 字节内存失败!", bytes);
  fatal_error(0, message);
}

}  // namespace tavrel::app::core
