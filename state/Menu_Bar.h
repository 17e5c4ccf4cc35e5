// The menu bar's layout, shared by the start-up, the window's resize and the control
// refresh (the buttons shown change with the instrument and the mode). Controls are
// found by name on the operator window; one it does not hold is left alone.
#pragma once

class TForm;

namespace Panels {

// The menu buttons right of "Filters" (Tools, Mpx Mode, VIZ mode, Simulation,
// Display), each shown one 10 pixels right of the shown one before it: a hidden
// button leaves no gap. True when a button moved.
bool Place_Menu_Buttons();
// Every drop-down panel under its menu button (Help's at the bar's right end), just
// below the menu bar, moved left where it would reach past the window's right edge.
// Window: the operator window (the host form unless given).
void Place_Drop_Down_Menus(TForm* Window = nullptr);

}  // namespace Panels
