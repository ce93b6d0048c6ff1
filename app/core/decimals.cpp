// SPDX-License-Identifier: MIT
#include "app/core/decimals.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>

#include "eval/to_number.h"

namespace tavrel::app::core {

// The code < 0x80 test comes before the cast: cast to char, code 0x130 would become 0x30, the
// digit "0".
bool accepts_decimals_char(char32_t code) {
  return code < 32 || code == '-' || (code < 0x80 && text::is_digit(static_cast<char>(code)));
}

text::Text tidy_decimals(std::string_view t) {
  // For example, "3000000000" is read as 3000000000 and leaves as "2147483647"; "-007" leaves as
  // "-7".
  const std::int64_t value = std::clamp<std::int64_t>(eval::read_wrapping_integer(t),
                                                      std::numeric_limits<std::int32_t>::min(),
                                                      std::numeric_limits<std::int32_t>::max());
  return value == 0 ? text::Text() : std::to_string(value);
}

}  // namespace tavrel::app::core
