// The service tables the engine's fixtures fill with fakes (the window's, the files',
// the engine's links, the dispatcher's window): each member is looked at before and
// after every test, and one a test leaves holding something else fails that test,
// naming the member, and is given back as it was found. A fake left behind holds its
// fixture, gone with the test: the next test in another order would call into it.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <typeindex>
#include <vector>

#include "engine/Engine_Services.h"
#include "engine/execute.h"
#include "state/Services.h"

// Every table is made of calls only: a member added to one and not listed below
// stops the build here.
static_assert(sizeof(TWindow_Services) == 14 * sizeof(std::function<void()>), "TWindow_Services: a member not listed");
// Each count must equal the number of SERVICE entries listed below for that table. The check works
// only while every member is a std::function of the same size, so a member of any other size
// changes the total and stops the build.
static_assert(sizeof(TEngine_Services) == 1 * sizeof(std::function<void()>), "TEngine_Services: a member not listed");
static_assert(sizeof(TFile_Services) == 27 * sizeof(std::function<void()>), "TFile_Services: a member not listed");
static_assert(sizeof(TMD_Services) == 8 * sizeof(std::function<void()>), "TMD_Services: a member not listed");
static_assert(sizeof(TInfo_Services) == 2 * sizeof(std::function<void()>), "TInfo_Services: a member not listed");
static_assert(sizeof(TPlot_Window_Services) == 17 * sizeof(std::function<void()>), "TPlot_Window_Services: a member not listed");
static_assert(sizeof(TPlot_Engine_Links) == 2 * sizeof(std::function<void()>), "TPlot_Engine_Links: a member not listed");
static_assert(sizeof(TRestart_Links) == 13 * sizeof(std::function<void()>), "TRestart_Links: a member not listed");
static_assert(sizeof(TAcquisition_Window_Services) == 10 * sizeof(std::function<void()>), "TAcquisition_Window_Services: a member not listed");
static_assert(sizeof(TAcquisition_Engine_Links) == 7 * sizeof(std::function<void()>), "TAcquisition_Engine_Links: a member not listed");
static_assert(sizeof(Execute::TExecute_Links) == 6 * sizeof(std::function<void()>), "TExecute_Links: a member not listed");
static_assert(sizeof(Execute::TExecute_Window) == 10 * sizeof(std::function<void()>), "TExecute_Window: a member not listed");

// Listener that snapshots every listed service member when a test starts and, when it ends,
// reports and restores any member whose stored call has changed type.
class TServices_Checked : public ::testing::EmptyTestEventListener {
 public:
  // One watched member: its printable name and two closures bound by reference to the member
  // itself, so the table must outlive this listener.
  struct TService {
    // Printed in the failure message, for example "Services::File.Read_Cfg_File".
    std::string Name;
    // std::function::target_type() gives typeid(void) for an empty function, so an empty member
    // and one holding a fixture's lambda produce different type_index values and the change is
    // seen.
    std::function<std::type_index()> Held;                // the type of the call it holds
    // Calling Keep copies the member's current content; running what it returns assigns that copy
    // back to the member.
    std::function<std::function<void()>()> Keep;          // a copy, and how to put it back
  };
  // F is deduced from the member, so each table's own std::function signature is kept and the copy
  // restores it without conversion.
  template <class F>
  static TService Service(std::string Name, F& Member) {
    // The Copy capture is made when Keep is called, not here, so the saved value is the one
    // present at each test's start rather than at listener construction.
    return {std::move(Name), [&Member] { return std::type_index(Member.target_type()); },
            [&Member] { return std::function<void()>([&Member, Copy = Member] { Member = Copy; }); }};
  }
  // The order of this list fixes the indices that OnTestStart and OnTestEnd use to pair the
  // snapshots with their members.
  static std::vector<TService> All() {
// #Table "." #Member stringifies and joins, so SERVICE(Execute::Window, Caption) is named
// "Execute::Window.Caption" and refers to Execute::Window.Caption.
#define SERVICE(Table, Member) Service(#Table "." #Member, Table.Member)
    // Every entry must name a real member of its table, or the build fails; the static_asserts
    // above catch the reverse case, a member missing from here.
    return {
      SERVICE(Services::Window, SetBtn_Max), SERVICE(Services::Window, SetBtn_Min), SERVICE(Services::Window,
      Set_Quality_Cursor1_Color), SERVICE(Services::Window, Clamp_Plot_Cursor_Gate), SERVICE(Services::Window,
      Update_Button_Value), SERVICE(Services::Window, FormResize), SERVICE(Services::Window,
      Btn_Pnl_Tgc_CancelChange_State), SERVICE(Services::Window, Leave_Artefact_Search), SERVICE(Services::Window,
      Btn_Status_In_Cine_Mode), SERVICE(Services::Window, Btn_Mpx_OffChange_State), SERVICE(Services::Window,
      Mpx_Menus_After_Stop), SERVICE(Services::Window, Init_Affi_SaveRecall_Settings), SERVICE(Services::Window,
      Btn_Show_Cursors_On), SERVICE(Services::Window, SetBtn_Increment),
      SERVICE(Services::Engine, Instal_Options),
      SERVICE(Services::File, Store_Measure_Settings), SERVICE(Services::File, Read_Cfg_File),
      SERVICE(Services::File, Create_Default_Cfg_File), SERVICE(Services::File, Save_Cfg_File),
      SERVICE(Services::File, Load_Or_Create_Cfg_File), SERVICE(Services::File, Create_GetFile_Browse),
      SERVICE(Services::File, Close_GetFile_Browse), SERVICE(Services::File, Enter_In_Pause),
      SERVICE(Services::File, Leave_Pause), SERVICE(Services::File, Check_For_Remove_Profile),
      SERVICE(Services::File, Ini_Cursor_Sliding_Bar), SERVICE(Services::File, Update_Text_Cursor_Sliding_Bar),
      SERVICE(Services::File, Select_File_To_Read), SERVICE(Services::File, Select_Files_To_Update_And_Update),
      SERVICE(Services::File, Filter_Data_Profiles), SERVICE(Services::File, Create_TBP_ASCI_File),
      SERVICE(Services::File, Record_Measure), SERVICE(Services::File, Store_Data_After_Error),
      SERVICE(Services::File, Compare_Main), SERVICE(Services::File, Read_UFD_File), SERVICE(Services::File,
      Read_Measure), SERVICE(Services::File, Is_A_Kel_Binary_File), SERVICE(Services::File, Reformat_For_Flow_Rate),
      SERVICE(Services::File, Record_UFD_File), SERVICE(Services::File, Record_CDP_File), SERVICE(Services::File,
      Read_CDP_File), SERVICE(Services::File, Preview_CDP_File),
      SERVICE(Services::MD, Init_VIZ_MD_Mode), SERVICE(Services::MD, Ini_VIZ_MD_Probes_Parameters),
      SERVICE(Services::MD, KEL5000_Exit_VIZ_MD), SERVICE(Services::MD, Show_MD_Simul_Window), SERVICE(Services::MD,
      Update_Display_Simul_MD_Parameters), SERVICE(Services::MD, Show_Simul_MD_Info), SERVICE(Services::MD,
      Show_Simul_Control), SERVICE(Services::MD, Set_Simul_Caption),
      SERVICE(Services::Info, Show_Info), SERVICE(Services::Info, Err_Log),
      SERVICE(Engine_Services::Window, Plot_Area), SERVICE(Engine_Services::Window, Vectors_Plot),
      SERVICE(Engine_Services::Window, Set_Window_Color), SERVICE(Engine_Services::Window, Remove_All_Cursors),
      SERVICE(Engine_Services::Window, Add_Cursor), SERVICE(Engine_Services::Window,
      Remove_Cursors_Off_Shown_Curves), SERVICE(Engine_Services::Window, Module_Scale_Up),
      SERVICE(Engine_Services::Window, Module_Scale_Down), SERVICE(Engine_Services::Window, FFT_Scale_Up),
      SERVICE(Engine_Services::Window, FFT_Scale_Down), SERVICE(Engine_Services::Window, Velocity_Offset_Changed),
      SERVICE(Engine_Services::Window, Velocity_Offset_Clear), SERVICE(Engine_Services::Window, MD_Scale_Angle_Up),
      SERVICE(Engine_Services::Window, MD_Scale_Angle_Down), SERVICE(Engine_Services::Window, Move_First_Gate),
      SERVICE(Engine_Services::Window, First_Gate_Origin), SERVICE(Engine_Services::Window,
      MD_Vectors_Scale_Update),
      SERVICE(Engine_Services::Links, Usf_Compute_Div), SERVICE(Engine_Services::Links, Usf_Compute_Attenuation),
      SERVICE(Engine_Services::Restart, Run_Sharc_Fkel), SERVICE(Engine_Services::Restart, Run_Sharc_Fkel_MD),
      SERVICE(Engine_Services::Restart, Run_Sharc_Sound_Speed), SERVICE(Engine_Services::Restart,
      Run_Sharc_Gate_FFT), SERVICE(Engine_Services::Restart, Define_Tgc_For_Sound_Speed_Measurement),
      SERVICE(Engine_Services::Restart, Auto_Define_Tgc_1), SERVICE(Engine_Services::Restart,
      Auto_Define_Tgc_VIZ_MD), SERVICE(Engine_Services::Restart, Kel_Plot_Init), SERVICE(Engine_Services::Restart,
      Kel_Plot_Ini_Orva_Curves), SERVICE(Engine_Services::Restart, Kel_Plot_Init_Mpx_All_Display),
      SERVICE(Engine_Services::Restart, Init_Pnl_Cinema), SERVICE(Engine_Services::Restart, Init_Pnl_Recorder),
      SERVICE(Engine_Services::Restart, Btn_Sound_Speed_ExitChange_State),
      SERVICE(Engine_Services::Acq_Window, Set_Text), SERVICE(Engine_Services::Acq_Window,
      Set_Time_Between_Profile_Color), SERVICE(Engine_Services::Acq_Window, Set_Sound_Speed_Value_Left),
      SERVICE(Engine_Services::Acq_Window, Update_Affi_Cursors), SERVICE(Engine_Services::Acq_Window,
      Cursor1_X_Label_Text), SERVICE(Engine_Services::Acq_Window, Plot_Ft_Line),
      SERVICE(Engine_Services::Acq_Window, Pnl_Acqui_IQ_Visible), SERVICE(Engine_Services::Acq_Window,
      Show_Acqui_IQ_Nb_Gates), SERVICE(Engine_Services::Acq_Window, Show_Cinema_No_Block),
      SERVICE(Engine_Services::Acq_Window, Cinema_Step_Unit_Time),
      SERVICE(Engine_Services::Acq_Links, Get_Data_Profile), SERVICE(Engine_Services::Acq_Links,
      Next_profile_And_Action), SERVICE(Engine_Services::Acq_Links, Read_Result_ADSP21262),
      SERVICE(Engine_Services::Acq_Links, Read_Result_ADSP21488), SERVICE(Engine_Services::Acq_Links,
      Usf_Point_Amplitude), SERVICE(Engine_Services::Acq_Links, Usf_Draw_Slice), SERVICE(Engine_Services::Acq_Links,
      Usf_Draw_Slices),
      SERVICE(Execute::Links, Restart_After_Pause), SERVICE(Execute::Links, Mpx_Orva_Update),
      SERVICE(Execute::Links, Usf_Init), SERVICE(Execute::Links, Show_Orva_Curve), SERVICE(Execute::Links,
      Write_File_Exists), SERVICE(Execute::Links, On_Command),
      SERVICE(Execute::Window, Show_Control), SERVICE(Execute::Window, Bring_To_Front), SERVICE(Execute::Window,
      Caption), SERVICE(Execute::Window, Set_Caption), SERVICE(Execute::Window, Set_Button_Status),
      SERVICE(Execute::Window, Button_Status), SERVICE(Execute::Window, Set_Tag_Str), SERVICE(Execute::Window,
      Open_Panel), SERVICE(Execute::Window, Fill_Block_Selector), SERVICE(Execute::Window, Size_Recorder_Slide_Bar),
    };
#undef SERVICE
  }

 private:
  // Runs before each test body; the previous test's snapshots are dropped so only this test's
  // starting state is compared.
  void OnTestStart(const ::testing::TestInfo&) override {
    // Found and Give_Back are filled in step with Services, one entry per service at the same
    // index.
    Found.clear();
    Give_Back.clear();
    for (const TService& S : Services) {
      Found.push_back(S.Held());
      // Each call stores a full copy of the member's current callable, held until OnTestEnd clears
      // it.
      Give_Back.push_back(S.Keep());
    }
  }
  // Runs after the test and its fixture's TearDown, so a fixture that restores its fakes in
  // TearDown passes.
  void OnTestEnd(const ::testing::TestInfo&) override {
    // The Found.size() bound keeps this loop safe when the listener was appended after a test had
    // already started and no snapshot exists.
    for (std::size_t i = 0; i < Services.size() && i < Found.size(); ++i) {
      // Only the stored callable's type is compared, not the object itself.
      if (Services[i].Held() == Found[i]) continue;
      // ADD_FAILURE marks the test that just ran as failed without aborting, so every changed
      // member is reported and restored in one pass.
      ADD_FAILURE() << "the test left " << Services[i].Name << " installed";
      // Putting back the start-of-test copy drops the fake, and with it any reference to the
      // fixture that has gone, before the next test can call it.
      Give_Back[i]();
    }
    // Releases the saved copies, so nothing captured at the test's start is held between tests.
    Give_Back.clear();
  }
  // Built once, when the listener is created; the references in each TService stay bound to the
  // same table members for the whole run.
  std::vector<TService> Services = All();
  std::vector<std::type_index> Found;
  std::vector<std::function<void()>> Give_Back;
};

// The listener list takes ownership of the new object. Call this before RUN_ALL_TESTS so the
// listener sees every test's start.
inline void Check_Services() { ::testing::UnitTest::GetInstance()->listeners().Append(new TServices_Checked); }
