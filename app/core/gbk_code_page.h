// SPDX-License-Identifier: MIT
// The GBK code page as a table kept as source (gbk_code_points.inc): the bytes that the Linux
// window's toolkit codec writes for every basic-plane character, so that tavrel-cli on Linux and
// the web page give the desktop's bytes without the toolkit.
#pragma once

#include <string>

#include "app/core/code_page.h"

namespace tavrel::app::core {

class GbkCodePage : public CodePage {
 public:
  std::string encode(char16_t c) override;
};

}  // namespace tavrel::app::core
