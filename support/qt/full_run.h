// SPDX-License-Identifier: MIT
// The result box's text as the calculation run from scratch writes it, for comparisons.
#pragma once

#include <QByteArray>
#include <string_view>

#include "support/memory_boxes.h"

namespace tavrel::support::qt {

// Returns what run_calculation writes into the result box for these texts.
inline QByteArray fullRunResult(std::string_view input, std::string_view decimals = "") {
  return QByteArray::fromStdString(support::full_run_result(input, decimals));
}

}  // namespace tavrel::support::qt
