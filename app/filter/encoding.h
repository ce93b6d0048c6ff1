// SPDX-License-Identifier: MIT
// The encodings that tavrel-cli reads its input in.
#pragma once

#include <string_view>

namespace tavrel::app::filter {

// The line ends tavrel-cli writes its results with: the system's own, chosen once by the main.
inline constexpr std::string_view kLf = "\n";
inline constexpr std::string_view kCrLf = "\r\n";

// The encoding of an input that opens with no UTF-16 byte-order mark.
enum class Encoding { kUtf8, kGbk };

}  // namespace tavrel::app::filter
