// SPDX-License-Identifier: MIT
#include "app/win32/accessibility.h"

#include <initguid.h>
#include <oleacc.h>

#include <iterator>

#include "app/win32/utf8.h"

namespace tavrel::app::win32 {
namespace {

// Compares by address, so only the very control object from the form matches; nullptr when no pair
// holds it, and annotate then passes that control over.
HWND handle_of(const ScreenReaderNames::Controls& controls, const window::Control& control) {
  for (const auto& [handle, entry] : controls) {
    if (entry == &control) return handle;
  }
  return nullptr;
}

}  // namespace

void ScreenReaderNames::annotate(const Controls& controls) {
  // COM must be started on this thread before CoCreateInstance; the destructor calls
  // CoUninitialize only when this call succeeded, keeping the two balanced.
  m_com_started = SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
  m_status = CoCreateInstance(CLSID_AccPropServices, nullptr, CLSCTX_INPROC_SERVER,
                              IID_IAccPropServices, reinterpret_cast<void**>(&m_services));
  // On failure m_status keeps the creation's answer, and m_services is reset so the destructor
  // neither clears nor releases anything.
  if (FAILED(m_status) || m_services == nullptr) {
    m_services = nullptr;
    return;
  }
  for (const window::AccessibleName& entry : window::form::kAccessibleNames) {
    HWND handle = handle_of(controls, *entry.control);
    if (handle == nullptr) continue;
    // Recorded before setting, so the destructor clears each window that was given a name, even
    // one whose setting failed.
    m_annotated.push_back(handle);
    // A failed setting only lands in m_status; the loop goes on with the remaining controls.
    note(m_services->SetHwndPropStr(handle, OBJID_CLIENT, CHILDID_SELF, PROPID_ACC_NAME,
                                    from_utf8(entry.name).c_str()));
  }
  // The role travels as a VARIANT holding a 4-byte integer, the form the service takes for a role.
  VARIANT role;
  VariantInit(&role);
  role.vt = VT_I4;
  role.lVal = ROLE_SYSTEM_LINK;
  if (HWND link = handle_of(controls, window::form::kLink)) {
    note(m_services->SetHwndProp(link, OBJID_CLIENT, CHILDID_SELF, PROPID_ACC_ROLE, role));
  }
}

void ScreenReaderNames::note(HRESULT result) {
  if (FAILED(result)) m_status = result;
}

ScreenReaderNames::~ScreenReaderNames() {
  if (m_services != nullptr) {
    // Both properties are cleared on each recorded window.
    const MSAAPROPID properties[] = {PROPID_ACC_NAME, PROPID_ACC_ROLE};
    for (HWND handle : m_annotated) {
      m_services->ClearHwndProps(handle, OBJID_CLIENT, CHILDID_SELF, properties,
                                 static_cast<int>(std::size(properties)));
    }
    m_services->Release();
  }
  if (m_com_started) CoUninitialize();
}

}  // namespace tavrel::app::win32
