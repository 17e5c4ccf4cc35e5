// Where a floating panel opens: clear of the window's commands.
#pragma once

class TNy_Panel;

namespace Affi_Kel {

// A floating panel that opens covers no command of the window: no other shown
// floating panel (the recorder bar, the TGC panel, the read-outs...), nor the menu
// bar, the fast-access panels or the status bar; where it can, it also leaves the
// plots' scales and titles free (it may lie over their curves). From where it stands
// it goes to the nearest such place inside the window; where there is none it stays.
void Place_Clear_Of_Commands(TNy_Panel* Panel);

// Each floating panel of the window shown since the last call is placed so (the
// control refresh calls it last, once the plots and the panels are laid out).
void Place_Panels_Just_Opened();

}  // namespace Affi_Kel
