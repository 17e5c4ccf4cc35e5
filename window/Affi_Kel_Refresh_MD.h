// Affi_Kel: the families of the control refresh that show the multi-dimensional
// set-up (Affi_Kel_Refresh_MD.cpp).
#pragma once

namespace Affi_Kel {

// The VIZ mode buttons, the two probe-geometry panels and the multi-dimensional
// operating parameters panel Pnl_MD_Manual_Parameters.
void Refresh_MD_Panels();
// The multi-dimensional fast-access panel, when it is the one to show (fast access
// asked for, no multiplexer, multi-dimensional mode): true when it was shown.
bool Refresh_MD_Fast_Access_Panel();

}  // namespace Affi_Kel
