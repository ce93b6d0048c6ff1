// SPDX-License-Identifier: MIT
// How a screen reader reads the window's controls beyond what the toolkit tells it by itself.
#pragma once

namespace tavrel::app::qt {

// Installs the accessibility of the about link (a link named by its caption, whose press action
// does what a mouse press does) and of the picture boxes (decorative: containers without a
// name). Installing it again changes nothing.
void install_form_accessibility();

}  // namespace tavrel::app::qt
