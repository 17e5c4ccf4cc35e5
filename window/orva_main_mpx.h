// The operator window's multiplexer panels (Pnl_Mpx, Pnl_Mpx_Off) and the model
// 5000's operating-mode panel (Pnl_Mpx5000 with its mode panels), and the Tools
// menu's artefact search, raw IQ acquisition and the floating PRF arrows: their
// handlers, registered on the window by one call each.
#pragma once

class TForm;
class TFormBindings;

namespace Mpx_Panels {

// Registers the handlers of the multiplexer and operating-mode panels and puts the
// stop of the multiplexer into the window's services.
void Register_Handlers(TFormBindings& B);
// Binds, once the form is loaded, the controls the form leaves without a handler
// that act as a panel's own buttons (the group's show buttons of the fast-access
// panel).
void Bind_Controls(TForm* Form);
// "Disable multiplexer": back to idle on the sequence's first channel, code 2.
void Stop_Multiplexer();
// The part of the stop that concerns the menus: the menus locked while the
// multiplexer ran usable again, the multiplexer menu opening the model's panel, the
// stop panel hidden. The current channel and the command are left alone.
void Menus_After_Stop();

}  // namespace Mpx_Panels

namespace Tools_Panels {

// Registers the handlers of the artefact search, the raw IQ acquisition panel and
// the floating PRF panel's arrows.
void Register_Handlers(TFormBindings& B);
// Leaves an artefact search still open (the program ends): the settings stored when it
// opened come back, as its "Exit" brings them back, the sweep stops and no PRF is
// locked. Nothing happens while no search is open.
void Leave_Artefact_Search();

}  // namespace Tools_Panels
