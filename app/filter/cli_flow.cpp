// SPDX-License-Identifier: MIT
#include "app/filter/cli_flow.h"

#include <utility>
#include <vector>

#include "app/core/version.h"
#include "app/filter/filter.h"
#include "app/filter/options.h"
#include "text/line_ends.h"

namespace tavrel::app::filter {
namespace {

// One input on its way through the filter.
class InputRun {
 public:
  InputRun(const std::string& name, Filter& filter, CliSystem& system)
      : m_shown(name == "-" ? "standard input" : name), m_filter(filter), m_system(system) {}

  // Reads the input to its end; returns false, after saying why, when it could not be read.
  bool read(const std::string& name, std::span<char> buffer) {
    std::string error;
    if (std::unique_ptr<CliInput> input = m_system.open(name, error)) {
      error = read_to_end(*input, buffer);
      m_filter.end_of_input();
      show_results();
    }
    if (error.empty()) return true;
    m_system.report("tavrel-cli: " + m_shown + ": " + error);
    return false;
  }

 private:
  // Feeds the input to the filter; returns the words of a failed read, or nothing. Whenever no
  // more bytes are ready, the results of the lines read so far are shown before the next wait.
  std::string read_to_end(CliInput& input, std::span<char> buffer) {
    for (;;) {
      ReadResult got = input.read(buffer);
      if (!got.error.empty()) return std::move(got.error);
      if (got.size == 0) return {};
      m_filter.feed(std::string_view(buffer.data(), got.size));
      if (got.size < buffer.size() && !input.ready()) show_results();
    }
  }

  // Writes the result of every complete line read so far, and the hint on the encoding once.
  void show_results() {
    m_filter.flush();
    m_system.flush();
    if (!m_hinted && m_filter.input_not_utf8()) {
      m_hinted = true;
      m_system.report("tavrel-cli: " + m_shown +
                      ": bytes that are not UTF-8 (GBK input needs --encoding gbk)");
    }
  }

  const std::string m_shown;
  Filter& m_filter;
  CliSystem& m_system;
  bool m_hinted = false;
};

}  // namespace

int run_cli(int argc, const char* const* argv, CliSystem& system, core::CodePage& code_page) {
  const ParseResult parsed = parse_options(argc, argv);
  if (!parsed.error.empty()) {
    system.report("tavrel-cli: " + parsed.error);
    return 2;
  }
  const Options& options = parsed.options;
  if (options.help || options.version) {
    const std::string_view text = options.help ? usage_text() : core::kVersionLine;
    system.write(system.line_end() == kLf ? std::string(text) : text::lf_to_crlf(text));
    system.close_output();
    return 0;
  }
  Filter filter(
      options.encoding, options.decimals, code_page,
      [&system](std::string_view lines) { system.write(lines); }, default_worker_count(),
      system.line_end());
  std::vector<char> buffer(kReadBytes);
  bool all_read = true;
  for (const std::string& name : options.inputs) {
    // A failed input is reported and the next one read: what was read of it stays.
    if (!InputRun(name, filter, system).read(name, buffer)) all_read = false;
  }
  filter.finish();
  system.close_output();
  return all_read ? 0 : 2;
}

}  // namespace tavrel::app::filter
