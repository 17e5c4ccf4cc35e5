// Helpers shared by the RW_Settings dialogs (store panel, batch update); not for
// other units.
#pragma once

#include <cstdlib>

#include "platform/vcl/Controls.h"
#include "platform/win/Paths.h"
#include "state/Panels.h"

namespace RW_Settings::Detail {

// A control of the operator window by name (nullptr without one).
template <class T>
T* Ctl(const char* Name) {
  return Panels::Host_Control<T>(Name);
}

inline void Show(const char* Name, bool V) {
  if (auto* C = Ctl<TControl>(Name)) C->SetVisible(V);
}

// The user's home directory: where a directory that no longer exists falls back to.

}  // namespace RW_Settings::Detail
