// SPDX-License-Identifier: MIT
#include "app/qt/command_line.h"

#include <string_view>

#include "app/core/version.h"

namespace tavrel::app::qt {

InfoRequest info_request(int argc, const char* const* argv) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    if (argument == "--help") return InfoRequest::kHelp;
    if (argument == "--version") return InfoRequest::kVersion;
  }
  return InfoRequest::kNone;
}

const char* info_text(InfoRequest request) {
  switch (request) {
    case InfoRequest::kHelp:
      return "Usage: tavrel [toolkit options]\n"
             "Opens the calculator's window: type or paste text into its input box, one formula\n"
             "per line, and the result box shows each line's arithmetic with its value.\n"
             "\n"
             "  --help      show this text\n"
             "  --version   show the version\n"
             "\n"
             "Other options go to the Qt toolkit, such as -platform NAME or -style NAME.\n"
             "To calculate text files, use tavrel-cli. More in the manual: man tavrel\n";
    case InfoRequest::kVersion:
      return core::kVersionLine.data();
    case InfoRequest::kNone:
      break;
  }
  return "";
}

int answer_info_request(InfoRequest request, std::FILE* out) {
  const bool written = std::fputs(info_text(request), out) >= 0;
  return written && std::fflush(out) == 0 && std::ferror(out) == 0 ? 0 : 1;
}

}  // namespace tavrel::app::qt
