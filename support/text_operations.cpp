// SPDX-License-Identifier: MIT
#include "support/text_operations.h"

#include <algorithm>
#include <cstring>

namespace tavrel::support {
namespace {

using text::char_size;
using text::is_lead_byte;
using text::is_lone_lead;

// A count of zero or less gives 0, and one past the text gives its size: n = 7 over 4 bytes gives
// 4.
std::size_t clamp_count(std::int32_t n, std::size_t size) {
  return n <= 0 ? 0 : std::min<std::size_t>(static_cast<std::size_t>(n), size);
}

bool bytes_equal_at(std::string_view t, std::size_t i, std::string_view s) {
  // Checking the remaining room first keeps memcmp inside t; i must not exceed t.size(), or the
  // unsigned subtraction wraps.
  return t.size() - i >= s.size() && std::memcmp(t.data() + i, s.data(), s.size()) == 0;
}

// Scans t by the character step and calls on_match(i) for every 0-based scan position i at which
// s stands; stops early when on_match returns false.
template <typename OnMatch>
void scan_occurrences(std::string_view t, std::string_view s, OnMatch on_match) {
  // Stepping by char_size means no match starts on the second byte of a two-byte character, and
  // the scan stops once fewer bytes than s remain.
  for (std::size_t i = 0; i < t.size() && t.size() - i >= s.size(); i += char_size(t, i)) {
    if (bytes_equal_at(t, i, s) && !on_match(i)) return;
  }
}

}  // namespace

std::int32_t length(std::string_view t) {
  return static_cast<std::int32_t>(t.size());
}

text::Text left(std::string_view t, std::int32_t n) {
  return text::Text(t.substr(0, clamp_count(n, t.size())));
}

text::Text right(std::string_view t, std::int32_t n) {
  return text::Text(t.substr(t.size() - clamp_count(n, t.size())));
}

text::Text middle(std::string_view t, std::int32_t p, std::int32_t n) {
  // Positions are 1-based, and a count running past the end is cut short by substr.
  if (p < 1 || static_cast<std::size_t>(p) > t.size() || n <= 0) return text::Text();
  return text::Text(t.substr(static_cast<std::size_t>(p) - 1, static_cast<std::size_t>(n)));
}

std::int32_t find(std::string_view t, std::string_view s) {
  if (s.empty()) return t.empty() ? -1 : 1;
  std::int32_t found = -1;
  scan_occurrences(t, s, [&](std::size_t i) {
    found = static_cast<std::int32_t>(i + 1);
    return false;
  });
  return found;
}

std::int32_t find_last(std::string_view t, std::string_view s) {
  if (s.empty()) return t.empty() ? -1 : 1;
  std::int32_t found = -1;
  // Returning true keeps the scan going, so found ends on the last match.
  scan_occurrences(t, s, [&](std::size_t i) {
    found = static_cast<std::int32_t>(i + 1);
    return true;
  });
  return found;
}

text::Text replace_at(std::string_view t, std::int32_t p, std::int32_t n) {
  return replace_at(t, p, n, std::string_view());
}

text::Text replace_at(std::string_view t, std::int32_t p, std::int32_t n, std::string_view r) {
  const std::int64_t size = static_cast<std::int64_t>(t.size());
  // Clamping in 64 bits keeps size + 1 from overflowing; p = 9 on "abc" gives q = 3, so r is
  // appended at the end.
  const std::size_t q = static_cast<std::size_t>(std::clamp<std::int64_t>(p, 1, size + 1) - 1);
  // The count is limited to the bytes after q.
  const std::size_t k = clamp_count(n, t.size() - q);
  text::Text out;
  out.reserve(t.size() - k + r.size());
  out.append(t.substr(0, q)).append(r).append(t.substr(q + k));
  return out;
}

text::Text replace_all(std::string_view t, std::string_view s, std::string_view r) {
  if (t.empty() || s.empty()) return text::Text(t);
  text::Text out;
  out.reserve(t.size());
  std::size_t i = 0;
  while (i < t.size() && t.size() - i >= s.size()) {
    if (bytes_equal_at(t, i, s)) {
      out.append(r);
      i += s.size();
    } else if (is_lone_lead(t, i)) {
      return out;
    } else {
      const std::size_t step = char_size(t, i);
      out.append(t.substr(i, step));
      i += step;
    }
  }
  // Keeps the tail that is too short to hold s.
  out.append(t.substr(std::min(i, t.size())));
  return out;
}

text::Text remove_blanks(std::string_view t) {
  text::Text out;
  out.reserve(t.size());
  // Stepping by whole characters means a second byte is never tested as a space.
  for (std::size_t i = 0; i < t.size(); i += char_size(t, i)) {
    const unsigned char lead = static_cast<unsigned char>(t[i]);
    if (!is_lead_byte(lead)) {
      if (lead != ' ') out.push_back(t[i]);
    } else if (is_lone_lead(t, i)) {
      break;
    } else if (!(lead == 0xA1 && static_cast<unsigned char>(t[i + 1]) == 0xA1)) {
      out.append(t.substr(i, 2));
    }
  }
  return out;
}

}  // namespace tavrel::support
