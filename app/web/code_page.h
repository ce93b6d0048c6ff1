// SPDX-License-Identifier: MIT
// The web page's code page: the Linux window's GBK codec, kept as a table
// (gbk_code_points.inc), so that the page gives the desktop's bytes for the same text.
#pragma once

#include <string>

#include "app/core/code_page.h"

namespace tavrel::app::web {

class PageCodePage : public core::CodePage {
 public:
  std::string encode(char16_t c) override;
};

}  // namespace tavrel::app::web
