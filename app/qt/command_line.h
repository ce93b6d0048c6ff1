// SPDX-License-Identifier: MIT
// The options tavrel answers itself, before the toolkit starts and whether or not there is a
// display: --help and --version. Every other argument goes to the toolkit.
#pragma once

#include <cstdio>

namespace tavrel::app::qt {

enum class InfoRequest { kNone, kHelp, kVersion };

// Returns what the command line asks tavrel to print instead of opening the window: the first
// argument that is "--help" or "--version", or kNone.
InfoRequest info_request(int argc, const char* const* argv);

// Returns the text tavrel prints for the request (empty for kNone).
const char* info_text(InfoRequest request);

// Writes the request's text to the stream and returns the exit code: 0, or 1 when the text could
// not be written.
int answer_info_request(InfoRequest request, std::FILE* out);

}  // namespace tavrel::app::qt
