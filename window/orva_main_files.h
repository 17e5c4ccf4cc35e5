// The operator window's File menu, recorder bar review controls and the store panel.
#pragma once

#include <functional>

#include "platform/text/SysUtils.h"

class TFormBindings;
class TNy_Browse;

namespace Orva_Main_Files {

// Registers the handlers of the review bar, the block and channel choosers, the
// history-unit buttons and the store panel by the names the form binds.
void Register_Handlers(TFormBindings& B);

// Opens the store panel's browser; false when it was cancelled (tests script it).
extern std::function<bool(TNy_Browse* Browser)> Run_Browser;
// The browser's file-type list for the store: comparison, beam field or data file.
String Store_Filter();

}  // namespace Orva_Main_Files
