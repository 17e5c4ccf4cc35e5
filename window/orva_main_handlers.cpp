// Handlers of the operator window's controls whose actions are still to come: each is
// registered by the name the form description binds, and does nothing yet. The form's
// own handlers registered afterwards (orva_main.cpp and its companions) replace these.
#include <array>

#include "platform/vcl/FormLoader.h"
#include "window/orva_main.h"

namespace {

// Every handler of this list takes only its sender.
constexpr std::array Pending_Notify_Handlers = {
    "Btn_Browse_RecordFileCLick",
    "Btn_CompIQ_Get_IChange_State",
    "Btn_CompIQ_Get_QChange_State",
    "Btn_CompIQ_NewChange_State",
    "Btn_CompIQ_On_GatesChange_State",
    "Btn_CompIQ_On_PrfChange_State",
    "Btn_CompProChange_State",
    "Btn_CompPro_AddChange_State",
    "Btn_CompPro_Edit_AcceptChange_State",
    "Btn_CompPro_Edit_RemoveChange_State",
    "Btn_CompPro_ExitChange_State",
    "Btn_CompPro_GetChange_State",
    "Btn_CompPro_NewChange_State",
    "Btn_CompPro_SaveChange_State",
    "Btn_Extract_From_File_DataChange_State",
    "Btn_Extract_From_File_TBPChange_State",
    "Btn_GetFile_previewChange_State",
    "Btn_Get_FileChange_State",
    "Btn_Store_AsChange_State",
    "Btn_Update_FilesChange_State",
    "Combo_CompPro_ChannelChange",
    "Pnl_GetFileResize_Panel",
};

}  // namespace

void Pending_Handler(TObject*) {}

void TMain_Scr::Register_Pending_Handlers(TFormBindings& B) {
  for (const char* Name : Pending_Notify_Handlers) B.RegisterHandler(Name, TNotifyEvent(&Pending_Handler));
}
