// The acquisition parameter panels of the operator window: the Parameters menu, the
// assisted and manual parameter panels, the fast-access side panel, the VIZ 2D/3D
// parameter panel and its fast copy, the default-parameters question and the model
// 4000 dynamic extender (orva_main_params.cpp).
#pragma once

class TFormBindings;

namespace Orva_Main_Params {

// Registers every handler of these panels under the name the form binds.
void Register_Handlers(TFormBindings& B);

}  // namespace Orva_Main_Params
