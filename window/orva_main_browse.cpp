// The get-file panel's own handlers: the preview button and the panel's resize.
#include "files/File_Browse.h"
#include "pack/Ny_Button.h"
#include "pack/Ny_Panel.h"
#include "platform/vcl/FormLoader.h"
#include "state/Orva_Data.h"
#include "state/Panels.h"
#include "window/orva_main.h"

using namespace Orva_Data;

namespace Orva_Main_Browse {

namespace {

// Preview on: the panel laid out with its information area and the chosen file shown
// in it; off: laid out without. The pointer stays confined to the panel that held it.
void Btn_GetFile_previewChange_State(TObject* Sender) {
  TNy_Panel* Holder = Panel_In_Which_Mouse_Is_Forced;
  Panels::Free_Mouse_From_Panel();
  auto* B = dynamic_cast<TNy_Button*>(Sender);
  GetFile_Preview = B != nullptr && B->Status() == Btn_On;
  Panels::Size_Panel_GetFile();
  if (GetFile_Preview) File_Browse::Init_Preview_Display();
  if (Holder) Panels::Force_Mouse_In_Panel(Holder);
}

void Pnl_GetFileResize_Panel(TObject*) {
  Panels::Size_Panel_GetFile();
  if (auto* P = Panels::Host_Control<TControl>("Pnl_GetFile")) P->Repaint();
}

}  // namespace

void Register_Handlers(TFormBindings& B) {
  B.RegisterHandler("Btn_GetFile_previewChange_State", TNotifyEvent(Btn_GetFile_previewChange_State));
  B.RegisterHandler("Pnl_GetFileResize_Panel", TNotifyEvent(Pnl_GetFileResize_Panel));
}

}  // namespace Orva_Main_Browse
