// The operator window's recorder bar review controls and the store panel.
#pragma once

class TFormBindings;

namespace Orva_Main_Files {

// Registers the handlers of the review bar, the block and channel choosers, the
// history-unit buttons and the store panel by the names the form binds.
void Register_Handlers(TFormBindings& B);

}  // namespace Orva_Main_Files
