// The operator window's playback panel: its handlers, and the playback services the
// engine calls in the window (panel layout, control locking).
#pragma once

#include "platform/text/SysUtils.h"

class TMain_Scr;
class TFormBindings;

namespace Playback_Panel {

// Registers every handler of Pnl_Cinema_Setup under the names the form binds.
void Register_Handlers(TFormBindings& B);

// Puts Init_Pnl_Cinema and Btn_Status_In_Cine_Mode into the engine's and the state's
// service tables; Uninstall_Services puts the defaults back.
void Install_Services();
void Uninstall_Services();

// The step speed of the step slider at position P (0..1000, centre 500): the signed
// wait in ms between two steps, 0 stopped.
int Step_Speed_ms(int P);
// Rewind (false) or to end (true) of the replayed block, or of the first or last
// block with "All blocks"; the records there are shown.
void Rewind_Or_To_End(bool To_End);

// Its text: "-" or "+" signs for the speed, around the bar.
String Step_Speed_Text(int P);

}  // namespace Playback_Panel
