// SPDX-License-Identifier: MIT
// How a screen reader reads the window's controls beyond what the system tells it by itself:
// the names of the controls whose caption does not name them, and the link's role.
#pragma once

#include <windows.h>

#include <utility>
#include <vector>

#include "app/window/form.h"

struct IAccPropServices;  // the system's accessibility service (oleacc.h)

namespace tavrel::app::win32 {

class ScreenReaderNames {
 public:
  ScreenReaderNames() = default;
  // Removes the names and roles again.
  ~ScreenReaderNames();
  ScreenReaderNames(const ScreenReaderNames&) = delete;
  ScreenReaderNames& operator=(const ScreenReaderNames&) = delete;

  // Each control's window beside its control of the form.
  using Controls = std::vector<std::pair<HWND, const window::Control*>>;

  // Gives the form's named controls (form::kAccessibleNames) among `controls` their names, in
  // the window's language, and the link the role of a link; the stacking order of the form
  // stays as it is. Without the service (older systems, or a system that does not implement it)
  // the window goes on unchanged.
  void annotate(const Controls& controls);

  // Returns what annotating answered: S_OK, or the failure with which the window went on
  // without names.
  HRESULT status() const { return m_status; }

 private:
  void note(HRESULT result);

  IAccPropServices* m_services = nullptr;
  HRESULT m_status = E_FAIL;
  bool m_com_started = false;
  std::vector<HWND> m_annotated;
};

}  // namespace tavrel::app::win32
