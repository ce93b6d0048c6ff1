// SPDX-License-Identifier: MIT
// The options tavrel answers itself, before the toolkit starts and whether or not there is a
// display: --help (-h) and --version, and any argument that is neither one of these, nor
// --no-keep, nor one of the toolkit's. The toolkit's options go to the toolkit.
#pragma once

#include <cstdio>
#include <string>

namespace tavrel::app::qt {

enum class InfoRequest { kNone, kHelp, kVersion, kUnknownArgument };

// Returns what the command line asks tavrel to do instead of opening the window, by its first
// argument that asks anything: "--help" or "-h", "--version", or an argument that is no option
// of tavrel's or of the toolkit's (kUnknownArgument); kNone when there is none.
InfoRequest info_request(int argc, const char* const* argv);

// Returns false when the command line asks the window to keep nothing (--no-keep).
bool keeps_document(int argc, const char* const* argv);

// Returns the first argument that is no option of tavrel's or of the toolkit's, or null.
const char* unknown_argument(int argc, const char* const* argv);

// Returns the text tavrel prints for the request (empty for kNone and kUnknownArgument).
const char* info_text(InfoRequest request);

// Returns the line (without its LF) that tavrel writes to standard error for an argument that
// is no option: its name, what is wrong, and tavrel-cli for files.
std::string unknown_argument_message(const char* argument);

// Writes the request's text to the stream and returns the exit code: 0, or 1 when the text could
// not be written.
int answer_info_request(InfoRequest request, std::FILE* out);

}  // namespace tavrel::app::qt
