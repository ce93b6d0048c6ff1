// SPDX-License-Identifier: MIT
// What every platform's code page writes for a text, as one table that each code page's tests
// run against: the Qt front end's GBK codec and code page 936 must agree on these.
#pragma once

#include <string>

namespace tavrel::support {

struct CodePageCase {
  const char* name;
  std::u16string in;
  std::string out;  // GBK
};

inline const CodePageCase kCodePageCases[] = {
    {"ascii", u"1+2\r\n", "1+2\r\n"},
    {"full_width_digits", u"１２", "\xA3\xB1\xA3\xB2"},
    {"chinese", u"苹果", "\xC6\xBB\xB9\xFB"},
    {"trail_is_caret", u"繼", "\xC0\x5E"},
    {"euro_is_one_byte", u"€", "\x80"},
    {"ideographic_space", u"\u3000", "\xA1\xA1"},
    // One "?" for a character outside the basic plane, as the input conversions give.
    {"outside_the_basic_plane", u"\U0001F600a", "?a"},
    {"nul", std::u16string(u"a\0b", 3), "a?b"},
};

}  // namespace tavrel::support
