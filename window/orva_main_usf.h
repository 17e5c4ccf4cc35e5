// The operator window's beam-field panels (Pnl_Usf_Main, the measuring panel
// Pnl_Usf_Reduced) and the sound-speed measurement panel Pnl_Sound_Speed_2: their
// handlers, registered on the window by one call.
#pragma once

class TFormBindings;

namespace Usf_Panels {

// Registers every handler of the three panels under the names the form binds.
void Register_Handlers(TFormBindings& B);

// True once the operator left the sound-speed panel ("Exit" or "Keep and exit"):
// the refresh keeps it hidden until the replay ends (Measured_Data no longer 4).
bool Sound_Speed_Panel_Left();
// The refresh's side: called while Measured_Data is not 4.
void Sound_Speed_Replay_Ended();

}  // namespace Usf_Panels
