// Copy of published properties from one control to another.
#pragma once

#include "platform/vcl/Controls.h"

namespace RTTIUnit {
// Copies every published property of ObjFrom (in the order of their names) to the
// property of the same name and kind of ObjTo, when ObjTo has one: integer, character,
// enumeration, set and Boolean values, colours, reals, object references (a font's
// settings, a string list, a picture) and event handlers, so that the copy fires the
// same handlers. Text properties (Caption, Text, Name, Hint) are not copied: the
// caller gives the copy its own texts and name. Nil objects copy nothing.
void CopyObject(TObject* ObjFrom, TObject* ObjTo);
}  // namespace RTTIUnit
