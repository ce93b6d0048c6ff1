// SPDX-License-Identifier: MIT
// The encodings that tavrel-cli reads its input in.
#pragma once

namespace tavrel::app::filter {

// The encoding of an input that opens with no UTF-16 byte-order mark.
enum class Encoding { utf8, gbk };

}  // namespace tavrel::app::filter
