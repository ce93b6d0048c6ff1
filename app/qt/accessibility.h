// SPDX-License-Identifier: MIT
// How a screen reader reads the window's controls beyond what the toolkit tells it by itself.
#pragma once

namespace tavrel::app::qt {

// Installs, once for the process, the accessibility of the about link (a link named by its
// caption, whose press action does what a mouse press does) and of the decimal places panel
// (a container without a name, which leaves its picture out: the pictures are decorative).
void install_form_accessibility();

}  // namespace tavrel::app::qt
