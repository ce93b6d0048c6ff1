// SPDX-License-Identifier: MIT
// The calculation run as written, over the three boxes: it rebuilds the result box from the input
// box line by line. The reference that the live run, the windows and the fuzz targets are
// compared with; no program ships it.
#pragma once

#include "app/core/boxes.h"
#include "eval/script_component.h"

namespace tavrel::support {

// Empties the result box and writes "expression=value" CR LF for every line of the input box.
void run_calculation(app::core::Boxes& boxes, eval::ScriptComponent& script);

}  // namespace tavrel::support
