// SPDX-License-Identifier: MIT
// The run that tavrel-cli drives: input bytes in, result lines out, in the order of the input.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "app/core/code_page.h"
#include "app/filter/encoding.h"
#include "app/filter/gbk_clean.h"
#include "app/filter/line_stream.h"
#include "app/filter/result_pool.h"
#include "app/filter/utf16_to_gbk.h"
#include "app/filter/utf8_to_gbk.h"
#include "text/text.h"

namespace tavrel::app::filter {

class Filter {
 public:
  // Receives the result lines, each ended by the filter's line end, in blocks of whole lines.
  using Sink = std::function<void(std::string_view)>;

  // Every input is read in the encoding given, unless it opens with the byte-order mark of
  // UTF-16 (FF FE little-endian, FE FF big-endian): the mark names the encoding of that input,
  // whatever the option. UTF-8 and UTF-16 input are converted through code_page, which must
  // outlive the filter. The results are computed by `workers` threads (none: on the caller's);
  // each ends with line_end (kLf or kCrLf).
  Filter(Encoding encoding, std::string_view decimals, core::CodePage& code_page, Sink sink,
         std::size_t workers = default_worker_count(), std::string_view line_end = kLf);

  // Takes the next bytes of the current input.
  void feed(std::string_view bytes);

  // Ends the current input: a sequence cut at its end becomes "?", and a last line without a
  // line break ends there, as a separate document's does; the next input starts a new line.
  void end_of_input();

  // Hands the sink the result of every complete line taken so far; the line not yet ended waits.
  void flush();

  // Returns whether the current input (or the one just ended), read as UTF-8 and opening with no
  // byte-order mark, held bytes that are not UTF-8, in what has been handed to the sink so far.
  bool input_not_utf8();

  // Ends the whole stream: the last line, if any, is written, and every result handed over.
  void finish();

 private:
  void choose_encoding(std::string_view opening);
  void convert(std::string_view bytes);
  void convert_here(std::string_view bytes);
  void take_gbk(std::string_view gbk);

  Encoding m_encoding;
  std::string m_opening;  // the first bytes of the input, held until they name its encoding
  bool m_at_start = true;
  std::optional<Utf16ToGbkStream> m_utf16;  // while the input is UTF-16
  bool m_marked = false;                    // the input opened with a UTF-16 byte-order mark
  bool m_not_utf8 = false;                  // the workers found bytes of it that are not UTF-8
  bool m_line_open = true;  // a line or a sequence may go on: the input's start, or no LF yet
  Utf8ToGbkStream m_utf8;
  GbkCleanStream m_gbk;
  LineStream m_lines;
  ResultPool m_results;
};

// Returns the output of one whole run over input, fed in pieces of at most chunk bytes, its
// results computed by `workers` threads.
std::string filter_text(Encoding encoding, std::string_view decimals, std::string_view input,
                        std::size_t chunk, core::CodePage& code_page, std::size_t workers = 0);

}  // namespace tavrel::app::filter
