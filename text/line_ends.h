// SPDX-License-Identifier: MIT
// Line ends between the calculator's CR LF and the LF of the toolkits, the page and Linux text.
#pragma once

#include <string_view>

#include "text/text.h"

namespace tavrel::text {

// Returns t with each CR LF written as LF; a CR or an LF that stands alone stays as it is.
Text crlf_to_lf(std::string_view t);

// Returns t with each LF written as CR LF, a CR before it included: crlf_to_lf gives t back.
Text lf_to_crlf(std::string_view t);

}  // namespace tavrel::text
