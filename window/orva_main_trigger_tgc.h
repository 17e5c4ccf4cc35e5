// The operator window's trigger, TGC (with its help), signal-simulation and
// sync-signal panels: their handlers, registered on the window by one call.
#pragma once

#include <functional>

#include "platform/text/SysUtils.h"

class TMain_Scr;
class TFormBindings;

namespace Trigger_Tgc_Panels {

// Registers every handler of the four panels (and the Tools menu's "Define TGC"
// that opens the TGC panel) under the names the form binds.
void Register_Handlers(TMain_Scr* Form, TFormBindings& B);

// The TGC panel's Cancel: the gain set-up of before the definition comes back, the
// panel goes and a reconfiguration is asked (the engine's shut-down calls it when
// the program ends in a TGC definition).
void Cancel_Tgc_Definition();

// The directory chooser of the trigger panel's "Browse": true with the chosen
// directory in Dir (which holds the one shown first), false when cancelled. By
// default the button's own chooser; tests put a scripted one in.
extern std::function<bool(String& Dir)> Choose_Write_Directory;

// Longest write directory the configuration file can hold (bytes of UTF-8).
constexpr std::size_t Max_Directory_Bytes = 128;

// The Doppler frequency (Hz, 0..65535) the emulation synthesises for a velocity of
// V mm/s at the current emitting frequency, Doppler angle and sound speed; a
// frequency beyond either bound gives that bound; without a sound speed, -1.
int Simulated_Doppler_Frequency(int V);

}  // namespace Trigger_Tgc_Panels
