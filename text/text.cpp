// SPDX-License-Identifier: MIT
#include "text/text.h"

#include <cstring>

namespace tavrel::text {
namespace {

// Checks the remaining length first, so memcmp never reads past the end of t; i must not exceed
// t.size().
bool bytes_equal_at(std::string_view t, std::size_t i, std::string_view s) {
  return t.size() - i >= s.size() && std::memcmp(t.data() + i, s.data(), s.size()) == 0;
}

}  // namespace

// A limit past the end gives t.size(); a pair straddling the limit is left out whole, so the
// result can be below limit.
std::size_t whole_characters(std::string_view t, std::size_t limit) {
  std::size_t end = 0;
  while (end < t.size()) {
    const std::size_t step = char_size(t, end);
    if (end + step > limit) break;
    end += step;
  }
  return end;
}

Text concat(std::initializer_list<std::string_view> parts) {
  std::size_t total = 0;
  for (std::string_view part : parts) total += part.size();
  Text out;
  out.reserve(total);
  for (std::string_view part : parts) out.append(part);
  return out;
}

int compare(std::string_view a, std::string_view b) {
  const int c = a.compare(b);  // char_traits<char>::compare orders bytes as unsigned char
  // string_view::compare may return any magnitude, so it is narrowed to its sign.
  return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

TextList split_lines(std::string_view t, std::string_view separator) {
  TextList lines;
  if (t.empty() || separator.empty()) {
    if (!t.empty()) lines.emplace_back(t);
    return lines;
  }
  std::size_t start = 0;
  std::size_t i = 0;
  // Steps by characters, so a separator counts only at a character start; once fewer bytes than
  // the separator remain, the rest is left for the last piece.
  while (i < t.size() && t.size() - i >= separator.size()) {
    if (bytes_equal_at(t, i, separator)) {
      lines.emplace_back(t.substr(start, i - start));
      i += separator.size();
      start = i;
    } else {
      i += char_size(t, i);
    }
  }
  if (start < t.size()) lines.emplace_back(t.substr(start));
  return lines;
}

}  // namespace tavrel::text
