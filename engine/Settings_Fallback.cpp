// Settings_Fallback: the previous settings that wait for a recording held.
#include "engine/Settings_Fallback.h"

#include "engine/Run_Applic_Loop.h"

namespace Settings_Fallback {

using namespace Orva_Data;

namespace {

bool Set_Waits = false;        // the last good set waits for the recording to go
bool Close_Requested = false;  // the recorder's next pause closes the recording

}  // namespace

bool Recording_Can_Wait() {
  const bool Multiplexer = (Mpx_Mode & 2) != 0;
  const bool Trigger = (Trigger_Mode & 2) != 0;
  const bool Raw_IQ = Measured_Data == 29;
  return !Multiplexer && !Trigger && !Raw_IQ;
}

void Hold() {
  Set_Waits = true;
  Close_Requested = true;
}

bool Take_Close_Request() {
  const bool R = Close_Requested;
  Close_Requested = false;
  return R;
}

bool Waiting() { return Set_Waits; }

void Take_Previous_Settings() {
  if (!Waiting()) return;
  Forget();
  Run_Applic::Reload_Last_Parameters_OK();
}

void Forget() {
  Set_Waits = false;
  Close_Requested = false;
}

}  // namespace Settings_Fallback
