// SPDX-License-Identifier: MIT
// tavrel-cli's run from its command line to its exit status, the same on every system: each
// system's main supplies only its inputs, standard output and standard error.
#pragma once

#include <cstddef>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "app/core/code_page.h"
#include "app/filter/encoding.h"

namespace tavrel::app::filter {

// What one read of an input gave.
struct ReadResult {
  std::size_t size = 0;  // the bytes read; 0 at the end of the input
  std::string error;     // the words of a failed read, such as "Is a directory", or empty
};

// One input of tavrel-cli, opened by its system.
class CliInput {
 public:
  virtual ~CliInput() = default;

  // Reads at most buffer.size() bytes, waiting for the first of them; returns how many came.
  virtual ReadResult read(std::span<char> buffer) = 0;

  // Returns whether a read would give bytes now, without waiting.
  virtual bool ready() = 0;
};

// What a system gives tavrel-cli.
class CliSystem {
 public:
  virtual ~CliSystem() = default;

  // Returns the input of that name ("-" for standard input), or nothing with the words of the
  // failure in error.
  virtual std::unique_ptr<CliInput> open(const std::string& name, std::string& error) = 0;

  // Returns the line end of the system's text files (kLf or kCrLf), which every line written
  // to standard output ends with.
  virtual std::string_view line_end() const { return kLf; }

  // Writes text to standard output as it stands; the bytes may wait for flush. A failed write
  // ends the process with status 2.
  virtual void write(std::string_view text) = 0;

  // Writes to standard output what write holds.
  virtual void flush() = 0;

  // Flushes and closes standard output; a failure ends the process with status 2.
  virtual void close_output() = 0;

  // Writes one line to standard error; line is given without its line end.
  virtual void report(std::string_view line) = 0;
};

// The bytes that tavrel-cli asks of an input at a time.
inline constexpr std::size_t kReadBytes = std::size_t{1} << 16;

// Runs tavrel-cli with the command line (its arguments in UTF-8) on the system, converting
// through code_page; returns the exit status: 0, or 2 for a bad option or an input that could not
// be read.
int run_cli(int argc, const char* const* argv, CliSystem& system, core::CodePage& code_page);

}  // namespace tavrel::app::filter
