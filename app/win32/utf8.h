// SPDX-License-Identifier: MIT
// UTF-8, the programs' own text outside the core (reports, file names, messages), to and from the
// UTF-16 of the system.
#pragma once

#include <string>
#include <string_view>

namespace tavrel::app::win32 {

// Returns the UTF-16 text as UTF-8; an unpaired surrogate becomes U+FFFD.
std::string to_utf8(std::wstring_view wide);

// Returns the UTF-8 text as UTF-16; a malformed sequence becomes U+FFFD.
std::wstring from_utf8(std::string_view utf8);

}  // namespace tavrel::app::win32
