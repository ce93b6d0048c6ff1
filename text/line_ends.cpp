// SPDX-License-Identifier: MIT
#include "text/line_ends.h"

#include <algorithm>

namespace tavrel::text {

// Well-formed GBK holds CR and LF only as characters of their own (no second byte is 0D or 0A):
// byte-wise searches are safe.

Text crlf_to_lf(std::string_view t) {
  Text out;
  out.reserve(t.size());
  std::size_t start = 0;
  for (std::size_t at = t.find("\r\n"); at != std::string_view::npos; at = t.find("\r\n", start)) {
    out.append(t.substr(start, at - start)).push_back('\n');
    start = at + 2;
  }
  return out.append(t.substr(start));
}

Text lf_to_crlf(std::string_view t) {
  Text out;
  out.reserve(t.size() + static_cast<std::size_t>(std::count(t.begin(), t.end(), '\n')));
  std::size_t start = 0;
  for (std::size_t at = t.find('\n'); at != std::string_view::npos; at = t.find('\n', start)) {
    out.append(t.substr(start, at - start)).append("\r\n");
    start = at + 1;
  }
  return out.append(t.substr(start));
}

}  // namespace tavrel::text
