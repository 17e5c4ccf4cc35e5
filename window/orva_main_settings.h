// The operator window's settings panel (Pnl_Settings_Save_Recall): the ten user
// settings saved, recalled or taken from a data file.
#pragma once

#include "platform/text/SysUtils.h"

class TFormBindings;

namespace Settings_Panel {

void Register_Handlers(TFormBindings& B);

// The panel from Selected_Setting and Orva_Cfg: the chosen setting's button on with
// its caption, its description in the memo, and the start-up list.
void Init_Affi_SaveRecall_Settings();

// The first N characters of a text (UTF-8, never cut inside a character).
String First_Chars(const String& S, std::size_t N);

}  // namespace Settings_Panel
