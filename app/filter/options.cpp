// SPDX-License-Identifier: MIT
#include "app/filter/options.h"

#include <optional>
#include <string_view>

namespace tavrel::app::filter {
namespace {

// Returns the value of "--name VALUE" or "--name=VALUE" at argv[i], moving i past it.
std::optional<std::string> option_value(std::string_view name, int argc, const char* const* argv,
                                        int& i, std::string& error) {
  // The caller has already matched name with names_option, so a byte at name.size() exists
  // whenever the argument is longer than the name. An '=' there means the value is the rest of
  // this argument, which may be empty: "--decimals=" gives "".
  const std::string_view arg = argv[i];
  if (arg.size() > name.size() && arg[name.size()] == '=') {
    return std::string(arg.substr(name.size() + 1));
  }
  // The value is the next argument. Pre-incrementing i here, together with the loop's own ++i,
  // skips it, so "--encoding gbk" takes two slots and "gbk" is never read as a file.
  if (i + 1 >= argc) {
    error = "option '" + std::string(name) + "' needs an argument";
    return std::nullopt;
  }
  return std::string(argv[++i]);
}

// The prefix must be followed by '=', so "--decimalsx" is not taken as "--decimals" and falls
// through to the unknown-option error.
bool names_option(std::string_view arg, std::string_view name) {
  return arg == name || (arg.size() > name.size() && arg.substr(0, name.size()) == name &&
                         arg[name.size()] == '=');
}

// Only ASCII A to Z are folded. Every other byte, including any non-ASCII one, stays unchanged, so
// names match case-insensitively only in ASCII.
std::string lower_case(std::string_view name) {
  std::string lower(name);
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return lower;
}

// Returns the encoding of this name, in any case: GB2312 text is GBK text, and code page 936 is
// GBK.
std::optional<Encoding> encoding_named(std::string_view name) {
  // For example, "CP936" lowers to "cp936" and gives kGbk, and "UTF8" gives kUtf8.
  const std::string lower = lower_case(name);
  if (lower == "utf-8" || lower == "utf8") return Encoding::kUtf8;
  if (lower == "gbk" || lower == "gb2312" || lower == "cp936" || lower == "936") {
    return Encoding::kGbk;
  }
  return std::nullopt;
}

// Returns why the encoding of this name is not read.
std::string unknown_encoding(const std::string& name) {
  // GB18030 gets its own message, because it looks close to the supported names but cannot be read
  // as GBK.
  if (lower_case(name) == "gb18030") {
    return "GB18030 is not read: its four-byte sequences are not GBK; use --encoding gbk for "
           "text of one- and two-byte characters, or give the file as UTF-8";
  }
  return "unknown encoding '" + name + "' (use utf-8 or gbk)";
}

}  // namespace

ParseResult parse_options(int argc, const char* const* argv) {
  ParseResult result;
  Options& options = result.options;
  bool only_files = false;
  // The loop stops at the first error, so later arguments are not parsed. A later "--help" after a
  // bad option therefore never sets help.
  for (int i = 1; i < argc && result.error.empty(); ++i) {
    const std::string_view arg = argv[i];
    // "-", an empty argument, and anything not starting with '-' are inputs. After "--", every
    // argument is an input, even "--help".
    if (only_files || arg == "-" || arg.empty() || arg[0] != '-') {
      options.inputs.emplace_back(arg);
    } else if (arg == "--") {
      only_files = true;
    } else if (arg == "--help" || arg == "-h") {
      options.help = true;
    } else if (arg == "--version") {
      options.version = true;
    } else if (names_option(arg, "--decimals")) {
      if (auto value = option_value("--decimals", argc, argv, i, result.error)) {
        options.decimals = *value;
      }
    } else if (names_option(arg, "--encoding")) {
      if (auto value = option_value("--encoding", argc, argv, i, result.error)) {
        if (auto encoding = encoding_named(*value)) {
          options.encoding = *encoding;
        } else {
          result.error = unknown_encoding(*value);
        }
      }
    } else {
      result.error = "unknown option '" + std::string(arg) + "' (see --help)";
    }
  }
  // This runs even when parsing stopped on an error, so inputs is never empty on return. With no
  // FILE given, the single input is standard input.
  if (options.inputs.empty()) options.inputs.emplace_back("-");
  return result;
}

const char* usage_text() {
  return "Usage: tavrel-cli [--decimals TEXT] [--encoding utf-8|gbk] [FILE ...]\n"
         "Reads free-text lines from the FILEs in order (standard input when there is none, or\n"
         "for \"-\"), keeps the arithmetic of every line and writes \"expression=value\" lines.\n"
         "Each FILE is a document of its own: its last line ends where the FILE ends, even\n"
         "without a line break. A FILE that cannot be read is reported and the next one is\n"
         "read. Whenever no more input is ready, the lines read so far are answered: at a\n"
         "terminal, line by line. Memory stays small, except that one line is held whole: a\n"
         "line of N bytes needs about 2N, and up to 6N when the whole line is arithmetic.\n"
         "\n"
         "  --decimals TEXT     round every value to TEXT places and pad it with zeros, as the\n"
         "                      window's decimal places box does (\"\" or \"0\": no rounding)\n"
         "  --encoding utf-8    the input is UTF-8 (the default)\n"
         "  --encoding gbk      the input is GBK, taken byte for byte (also gb2312, cp936,\n"
         "                      936; names in any case)\n"
         "                      (an input that opens with a UTF-16 byte-order mark is UTF-16)\n"
         "  --help              show this text\n"
         "  --version           show the version\n"
         "\n"
         "Input read as UTF-8 that holds other bytes brings a hint on standard error.\n"
         "\n"
         "Exit status: 0 on success, 2 for a bad option, an unreadable file or a failed write.\n";
}

}  // namespace tavrel::app::filter
