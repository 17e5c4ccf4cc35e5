// Moving the keyboard focus from one control to the next, as Tab does.
#pragma once

#include "platform/vcl/Controls.h"

// The focus goes from CurControl (the focused control when nullptr) to the next
// (GoForward false: the previous) control inside Within that Tab reaches, round
// Within's own controls in the window's tab order. False when no other control inside
// Within takes it: the focus then stays where it is.
bool SelectNext(TWinControl* Within, TWinControl* CurControl, bool GoForward = true);
