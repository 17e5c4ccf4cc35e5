// Affi_Kel_Mpx: the refresh of the multiplexer panels. Update_Mpx_Button rebuilds
// Pnl_Mpx (models with up to ten channels) and the menu bar while the multiplexer
// runs; Update_Mpx5000_Button rebuilds the model 5000's operating-mode panel
// Pnl_Mpx5000 from the mode code, the group words and the inclusion bits. A control
// the host form does not hold is skipped; channels above Nb_Max_Channels are never
// shown, whatever their bits say.
#pragma once

namespace Affi_Kel_Mpx {

void Update_Mpx_Button();
void Update_Mpx5000_Button();

}  // namespace Affi_Kel_Mpx
