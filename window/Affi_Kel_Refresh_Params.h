// The families of the control refresh that show the current channel's acquisition
// parameters (Affi_Kel_Refresh_Params.cpp), run by Affi_Kel::Update_Button_Value in
// its order.
#pragma once

namespace Affi_Kel::Params {

// Floating PRF panel.
void Refresh_Prf_Floating_Panel();
// Assisted parameters panel, then its locked-PRF and automatic-TGC warnings.
void Refresh_Assisted_Parameters_Panel();
void Refresh_Assisted_Warnings();
// Operating parameters panel (manual entry).
void Refresh_Operating_Parameters_Panel();
// Single-channel fast-access panel (the multi-dimensional one is not refreshed here;
// both are hidden when the panel is not wanted).
void Refresh_Fast_Access_Para();

}  // namespace Affi_Kel::Params
