// Affi_Kel: the refresh families of the drop-down menus and of the small parameter
// panels of the display modes (called in order by Update_Button_Value).
#pragma once

namespace Affi_Kel::Menus {

void Refresh_Plot_Colour_Buttons();
void Refresh_Gate_Spectrum_Panel();
void Refresh_Time_Trace_And_Histogram_Panels();
void Refresh_Assisted_Mode_Switch();
void Refresh_Display_Options();
void Refresh_Recording_Options();
void Refresh_Parameters_Menu();
void Refresh_Compute_Menus();
void Refresh_Filters_Menu();
// The cursor menu and the read-out panel (Affi_Kel_Pnl_Cursors), then what the trace
// modes lock of it.
void Refresh_Cursor_Menu();
void Refresh_Tools_Menu();

}  // namespace Affi_Kel::Menus

namespace Affi_Kel {
// Lays out the Cursors menu and the read-out panel from the cursor slots in use.
void Affi_Kel_Pnl_Cursors();
}  // namespace Affi_Kel
