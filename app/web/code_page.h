// SPDX-License-Identifier: MIT
// The web page's code page: the desktop's GBK codec kept as a table, the one tavrel-cli on Linux
// converts through, so that the page gives the desktop's bytes for the same text.
#pragma once

#include "app/core/gbk_code_page.h"

namespace tavrel::app::web {

using PageCodePage = core::GbkCodePage;

}  // namespace tavrel::app::web
