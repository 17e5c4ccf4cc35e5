// The operator window's comparison panel and the comparison's controls on the file
// panel.
#pragma once

class TFormBindings;

namespace Compare_Panel {

// Registers the handlers of the comparison panel, the legend editor, the file panel's
// comparison selection and the File menu's "Compare profiles" by the names the form binds.
void Register_Handlers(TFormBindings& B);

}  // namespace Compare_Panel
