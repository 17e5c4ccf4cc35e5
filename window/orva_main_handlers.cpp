// Handlers of the operator window's controls whose actions are still to come: each is
// registered by the name the form description binds, and does nothing yet. The form's
// own handlers registered afterwards (orva_main.cpp and its companions) replace these.
#include <array>

#include "platform/vcl/FormLoader.h"
#include "window/orva_main.h"

namespace {

// Every handler of this list takes only its sender.
constexpr std::array Pending_Notify_Handlers = {
    "Btn_Acqui_IQ_CancelChange_State",
    "Btn_Acqui_IQ_ExecuteChange_State",
    "Btn_Acqui_IQ_Nb_GatesNewValue",
    "Btn_Acqui_IQ_NprfNewValue",
    "Btn_Acquire_IQChange_State",
    "Btn_Artefact_SearchChange_State",
    "Btn_Artefact_Search_ExitChange_State",
    "Btn_Artefact_Search_KeepChange_State",
    "Btn_Artefact_Search_StartChange_State",
    "Btn_Artefact_Show_EchoesChange_State",
    "Btn_Artefact_Show_FrequenciesChange_State",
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
    "Btn_Get_FileChange_State",
    "Btn_KEL5000_Ch1_XChange_State",
    "Btn_KEL5000_Para_ApplyChange_State",
    "Btn_KEL5000_Para_CopyChange_State",
    "Btn_KEL5000_Show_ChChange_State",
    "Btn_KEL5000_Use_GrChange_State",
    "Btn_Mode_SequentialChange_State",
    "Btn_Mode_Simul_In_GroupChange_State",
    "Btn_Mode_Single_ChannelChange_State",
    "Btn_Mpx5000_All_UsedChange_State",
    "Btn_Mpx5000_Apply_ParaChange_State",
    "Btn_Mpx5000_Define_ChChange_State",
    "Btn_Mpx5000_Include_ChChange_State",
    "Btn_Mpx5000_Nb_ProfilesNewValue",
    "Btn_Mpx5000_SelectedChange_State",
    "Btn_Mpx_Channel_Use10Change_State",
    "Btn_Mpx_Channel_Use1Change_State",
    "Btn_Mpx_Channel_Use2Change_State",
    "Btn_Mpx_Channel_Use3Change_State",
    "Btn_Mpx_Channel_Use4Change_State",
    "Btn_Mpx_Channel_Use5Change_State",
    "Btn_Mpx_Channel_Use6Change_State",
    "Btn_Mpx_Channel_Use7Change_State",
    "Btn_Mpx_Channel_Use8Change_State",
    "Btn_Mpx_Channel_Use9Change_State",
    "Btn_Mpx_DisplayChange_State",
    "Btn_Mpx_Nb_ProfilesNewValue",
    "Btn_Mpx_Nb_SequencesNewValue",
    "Btn_Mpx_OffChange_State",
    "Btn_Mpx_Roll_OverChange_State",
    "Btn_Mpx_RunChange_State",
    "Btn_Mpx_SamePara_AllChange_State",
    "Btn_Mpx_SamePara_CurrentChange_State",
    "Btn_Mpx_SimultaneousChange_State",
    "Btn_PRF_Flt_DownChange_State",
    "Btn_Prf_Flt_UPChange_State",
    "Btn_Select_ChChange_State",
    "Btn_Store_AsChange_State",
    "Btn_SweepPRF_Range_FineChange_State",
    "Btn_SweepPRF_Range_MediumChange_State",
    "Btn_SweepPRF_Time_FastChange_State",
    "Btn_SweepPRF_Time_MediumChange_State",
    "Btn_SweepPRF_Time_SlowChange_State",
    "Btn_SweepPR_Range_LargeChange_State",
    "Btn_Update_FilesChange_State",
    "Combo_CompPro_ChannelChange",
    "Combo_Mpx5000_First_ChannelChange",
    "Combo_Mpx_First_ChannelChange",
};

}  // namespace

void Pending_Handler(TObject*) {}

void TMain_Scr::Register_Pending_Handlers(TFormBindings& B) {
  for (const char* Name : Pending_Notify_Handlers) B.RegisterHandler(Name, TNotifyEvent(&Pending_Handler));
}
