// The operator window's Compute and Filters menus, their parameter panels (gate
// spectrum, histograms, V(t) and flow-rate traces, time filters, de-aliasing) and the
// switches of the Cursors menu.
#pragma once

class TFormBindings;

namespace Orva_Main_Compute {

// Registers every handler of these menus and panels by the name the form binds.
void Register_Handlers(TFormBindings& B);

}  // namespace Orva_Main_Compute
