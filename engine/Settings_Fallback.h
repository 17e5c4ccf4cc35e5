// Settings_Fallback: the previous settings that an error of the profile reader calls
// for while the recording memory holds what the operator has not stored.
//
// The reader's codes that say the instrument cannot go on with the set in force (the
// model 5000's transfer error -206 and refused gate count -205, the incoherent set
// -203) take the last good set and start the instrument again with it. That restart
// starts the recording memory again: with nothing held that is all there is to it,
// but a recording held would go with it. While one is held the fall-back waits
// instead: the recorder closes the recording where the error stopped it (the failed
// read stored nothing) and keeps it, paused, for the operator to store or clear, with
// the settings it was recorded with in force (the file's settings and the review's
// decoding are those of its profiles). The previous settings are taken when it goes:
// once the store has written it, or when the operator clears it. Any other
// reconfiguration meanwhile (the operator let the recording go for a command or a
// value changed) starts from the settings the operator left, and the fall-back is
// forgotten: a set the instrument still cannot run meets the reader's road again, with
// nothing held then.
//
// A recording that cannot be kept that way (a multiplexer run, triggered sequences,
// raw IQ data: their blocks would be left short of what their layout counts on) is
// saved in the emergency file instead and the program ends, as after a lost link.
#pragma once

#include "state/Orva_Data.h"

namespace Settings_Fallback {

// The recording held can wait for the store under the settings it was recorded with.
bool Recording_Can_Wait();

// The reader answered such a code while a recording that can wait is held: the
// recorder's next pause (code 27, posted by the caller) closes it for the store, and
// the last good set waits for the recording to go.
void Hold();

// Taken once by the recorder's pause: true when that pause is the one Hold asked for.
bool Take_Close_Request();

// The last good set waits for the recording to go.
bool Waiting();

// The recording goes (written by the store, or cleared): the last good set of the
// current channel is loaded, as the reader's road does at once with nothing held; the
// reconfiguration that follows derives it and starts the instrument. Nothing when
// none waits.
void Take_Previous_Settings();

// The recording memory starts again (the reconfiguration): nothing waits any more.
void Forget();

}  // namespace Settings_Fallback
