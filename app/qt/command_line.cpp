// SPDX-License-Identifier: MIT
#include "app/qt/command_line.h"

#include <string>
#include <string_view>

#include "app/core/version.h"

namespace tavrel::app::qt {

namespace {

// The toolkit's own options (Qt's, and those of its X11 platform) that take a value, as a
// separate argument or after "=".
constexpr std::string_view kToolkitOptionsWithValue[] = {
    "-platform",        "-platformpluginpath", "-platformtheme", "-plugin",
    "-qwindowgeometry", "-qwindowicon",        "-qwindowtitle",  "-session",
    "-style",           "-stylesheet",         "-display",       "-name",
    "-title",           "-geometry",           "-visual",        "-qmljsdebugger"};
// The toolkit's options that take none.
constexpr std::string_view kToolkitFlags[] = {"-reverse", "-widgetcount", "-nograb", "-dograb",
                                              "-sync",    "-ncols",       "-cmap"};

// Matches only the bare option, whose value follows as the next argument: "-style" gives true,
// "-style=fusion" false; the joined form is left to is_toolkit_option.
bool is_toolkit_option_with_value(std::string_view argument) {
  for (const std::string_view option : kToolkitOptionsWithValue) {
    if (argument == option) return true;
  }
  return false;
}

// Accepts a value-taking option joined to its value by "=", and a flag only when it matches
// exactly. "-stylesheet=a.qss" matches through "-stylesheet" but not through "-style", since the
// character after "-style" is 's', not '='.
bool is_toolkit_option(std::string_view argument) {
  for (const std::string_view option : kToolkitOptionsWithValue) {
    if (argument.starts_with(option) && argument.size() > option.size() &&
        argument[option.size()] == '=') {
      return true;
    }
  }
  for (const std::string_view flag : kToolkitFlags) {
    if (argument == flag) return true;
  }
  return false;
}

// tavrel's own option that changes how the window runs, rather than asking for a text.
constexpr std::string_view kNoKeep = "--no-keep";

// Returns the index of the first argument that asks tavrel for anything (other than --no-keep),
// or argc; with `no_keep`, whether --no-keep comes before it.
int first_request(int argc, const char* const* argv, bool* no_keep = nullptr) {
  // Index 0 is the program's name and is never a request.
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    // A bare value-taking option swallows the next argument, so in "-style --help" the "--help" is
    // the style's value, not a request; if the option is last, i passes argc and the loop ends.
    if (is_toolkit_option_with_value(argument)) {
      ++i;  // its value
    } else if (argument == kNoKeep) {
      if (no_keep != nullptr) *no_keep = true;
    } else if (!is_toolkit_option(argument)) {
      return i;
    }
  }
  return argc;
}

}  // namespace

InfoRequest info_request(int argc, const char* const* argv) {
  const int at = first_request(argc, argv);
  if (at >= argc) return InfoRequest::kNone;
  const std::string_view argument = argv[at];
  // Only the first request counts: "--help --version" gives kHelp, and "notes.txt --help" gives
  // kUnknownArgument.
  if (argument == "--help" || argument == "-h") return InfoRequest::kHelp;
  if (argument == "--version") return InfoRequest::kVersion;
  return InfoRequest::kUnknownArgument;
}

const char* unknown_argument(int argc, const char* const* argv) {
  // argv is unchanged between the two calls, so first_request finds the same index that
  // info_request judged.
  return info_request(argc, argv) == InfoRequest::kUnknownArgument ? argv[first_request(argc, argv)]
                                                                   : nullptr;
}

std::string unknown_argument_message(const char* argument) {
  const std::string name = argument;
  // A leading "-" marks an option name; anything else is taken as a file, so "notes.txt" gives
  // "tavrel: notes.txt: the window opens no files; to calculate a file, use tavrel-cli notes.txt".
  if (name.starts_with("-")) return "tavrel: " + name + ": unknown option (see tavrel --help)";
  return "tavrel: " + name + ": the window opens no files; to calculate a file, use tavrel-cli " +
         name;
}

// The scan stops at the first request, so a --no-keep after it is not seen: "--help --no-keep"
// still returns true.
bool keeps_document(int argc, const char* const* argv) {
  bool no_keep = false;
  first_request(argc, argv, &no_keep);
  return !no_keep;
}

const char* info_text(InfoRequest request) {
  switch (request) {
    case InfoRequest::kHelp:
      return "Usage: tavrel [--no-keep] [toolkit options]\n"
             "Opens the calculator's window: type or paste text into its input box, one formula\n"
             "per line, and the result box shows each line's arithmetic with its value.\n"
             "\n"
             "What the boxes hold is kept, and comes back at the next start, however the window\n"
             "ends: in $XDG_STATE_HOME/tavrel/ (by default ~/.local/state/tavrel/), as plain\n"
             "text files, one document a window. Emptying the input box forgets the document.\n"
             "\n"
             "  --no-keep   keep nothing: start empty, and read and write no files\n"
             "  -h, --help  show this text\n"
             "  --version   show the version\n"
             "\n"
             "Other options go to the Qt toolkit, such as -platform NAME or -style NAME.\n"
             "To calculate text files, use tavrel-cli. More in the manual: man tavrel\n";
    case InfoRequest::kVersion:
      return core::kVersionLine.data();
    case InfoRequest::kNone:
    case InfoRequest::kUnknownArgument:
      break;
  }
  return "";
}

// Returns 1 when fputs fails, when the flush fails, or when the stream's error flag is set, which
// also catches a write error that only shows once buffered output is flushed.
int answer_info_request(InfoRequest request, std::FILE* out) {
  const bool written = std::fputs(info_text(request), out) >= 0;
  return written && std::fflush(out) == 0 && std::ferror(out) == 0 ? 0 : 1;
}

}  // namespace tavrel::app::qt
