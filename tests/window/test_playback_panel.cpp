// The playback panel on the real operator window: its layout for the recording in
// memory, the locking of the acquisition controls, and the handlers driven as the
// operator drives them (presses, the step slider dragged and released, a channel
// chosen) on a small recording of 24-byte records.
#include <gtest/gtest.h>

#include <QApplication>
#include <algorithm>
#include <cstdint>

#include "window_test_app.h"
#include "pack/Ny_Button.h"
#include "pack/Ny_Panel.h"
#include "pack/Ny_Sliding_Bar.h"
#include "pack/Ny_Value_Button.h"
#include "platform/vcl/Controls.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/win/Windows.h"
#include "state/Orva_Data.h"
#include "state/Panels.h"
#include "state/Parameter.h"
#include "state/Profile_Record.h"
#include "state/Services.h"
#include "state/Uti.h"
#include "engine/Engine_Services.h"
#include "engine/execute.h"
#include "window/Affi_Kel_Cinema.h"
#include "window/orva_main.h"
#include "window/orva_main_playback.h"
#include "tests/window/form_driver.h"

using namespace Orva_Data;

namespace {

constexpr int L = 24;  // 2 + (3 + 5) + 14

class Playback_Test : public ::testing::Test, public TForm_Driver {
 public:
  void SetUp() override {
    Window_Test_App();
    UseFakePointer(true);
    Form = new TMain_Scr(nullptr);
    Application->SetOnIdle(nullptr);
    Main_Initialize = false;
    Initialize_In_Progress = false;
    Execution_Code = 0;
    Model(3010);
    Cine_Mode = true;
    Cine_Run_Mode = 1;
    Measured_Data = 0;
    Aliasing_Ctrl_1 = 0;
    KEL5000_Mod_Fct1 = 0;
    Mpx_Mode = 0;
    Pause = 0;
    TBP_Mean = 0;
  }
  void TearDown() override {
    delete Form;
    UseFakePointer(false);
    if (Ptr_Mem_Pro_Base != nullptr) VirtualFree(Ptr_Mem_Pro_Base, 0, MEM_RELEASE);
    Ptr_Mem_Pro_Base = Ptr_Mem_Pro_Max = Ptr_Mem_Pro = nullptr;
    for (std::size_t b = 1; b <= 3; ++b) Block_Info[b] = TBlock_Info{};
    Execution_Code = 0;
    Cine_Mode = false;
    Cine_Run_Mode = 0;
    KEL5000_Mod_Fct1 = 0;
    Aliasing_Ctrl_1 = 0;
    Measured_Data = 0;
    Save_Kel_State_Counter = 0;
    Model(3010);
    Main_Initialize = true;
    Assisted_Mode = false;  // the default parameters switch it on

  }
  void Model(int M) {
    Kel_Model = M;
    Nb_Max_Channels = M == 5000 ? 16 : 10;
    Nb_Max_Bytes_Tgc = 2048;
    Parameter::Size_Channel_Tables();
    Parameter::Set_Default_Parameters_Fct();
    for (int Ch = 1; Ch <= Nb_Max_Channels; ++Ch) Parameter::Write_Para_Fct(Channels_Para_Fct, Ch);
    Kel_Model = M;  // the default parameters clear it
    Current_Channel = 1;
    Current_Group = 1;
  }
  bool On(const String& Name) { return Btn(Name)->Status() == Btn_On; }
  void Set_On(const String& Name, bool V) { Btn(Name)->SetStatus(V ? Btn_On : Btn_Off); }
  // Is the control usable by the operator?
  bool Usable(const String& Name) {
    TControl* C = Get(Name);
    if (auto* B = dynamic_cast<TNy_Button*>(C)) return !B->Disabled();
    if (auto* V = dynamic_cast<TNy_Value_Button*>(C)) return !V->Disabled();
    return C && C->Enabled();
  }

  // The recording: Nb records; block b covers records First[b]..; record i carries
  // channel Ch(i) and the time stamp 1000 * i (0.1 ms).
  void Memory(int Nb) {
    ASSERT_EQ(0, Uti::Allocate_memory(static_cast<std::int64_t>(Nb) * L));
    std::fill(Ptr_Mem_Pro_Base, Ptr_Mem_Pro_Max + 1, 0);
  }
  static std::uint8_t* Rec(int i) { return Ptr_Mem_Pro_Base + static_cast<std::ptrdiff_t>(i - 1) * L; }
  static void Block(int B, int First, int N) {
    TBlock_Info& I = Block_Info[static_cast<std::size_t>(B)];
    I.Start_Address = Rec(First);
    I.End_Address = Rec(First) + (N * L - 1);
    I.No_Start_Profile = First;
    I.Nb_Profiles = N;
    Block_Info[static_cast<std::size_t>(B) + 1].Start_Address = nullptr;
  }
  static void Put(int i, int Channel, int No_Bl) {
    const std::uint8_t Data[5] = {static_cast<std::uint8_t>(i), 0, 0, 0, 0};
    Profile_Record::TRecord_Trailer T;
    T.Time_Stamp = 1000u * static_cast<std::uint32_t>(i);
    T.No_Block = static_cast<std::uint16_t>(No_Bl);
    T.Channel = static_cast<std::uint8_t>(Channel);
    ASSERT_EQ(L, Profile_Record::Build_Record(Rec(i), L, {{1, Data, 5}}, T));
  }
  // Two blocks: records 1..8 in block 1, 9..12 in block 2; channels 1,2,3,4 repeated.
  void Two_Blocks() {
    Memory(12);
    Block(1, 1, 8);
    Block(2, 9, 4);
    for (int i = 1; i <= 12; ++i) Put(i, (i - 1) % 4 + 1, i <= 8 ? 1 : 2);
    Nb_Blocks_On_File = 2;
    Nb_Channels_On_File = 4;
    Ptr_Mem_Pro = Rec(3);
    No_Block = 1;
    No_Profile = No_Profile_In_Block = 3;
  }
  void Group_Of(int n) {
    Model(5000);
    KEL5000_Mod_Fct1 = 1;
    Current_Group = 1;
    KEL5000_Group_Mode[1] = n - 1;
  }
};

// ---------------------------------------------------------------- step slider

// k = (2p - 1000) div 100, truncated toward zero; the wait is Round(1000 / 2^|k|) with
// ties to even (1000 / 16 = 62.5 gives 62), signed by the direction.
TEST(Playback_Step_Speed, FromTheSliderPosition) {
  struct {
    int P, Ms;
    const char* Text;
  } Cases[] = {
      {1000, 1, "\u00A6++++++++++"}, {0, -1, "----------\u00A6"}, {549, 0, "\u00A6"},  {451, 0, "\u00A6"},
      {550, 500, "\u00A6+"},         {450, -500, "-\u00A6"},       {700, 62, "\u00A6++++"}, {300, -62, "----\u00A6"},
      {650, 125, "\u00A6+++"},       {750, 31, "\u00A6+++++"},     {999, 2, "\u00A6+++++++++"},
  };
  for (const auto& C : Cases) {
    EXPECT_EQ(Playback_Panel::Step_Speed_ms(C.P), C.Ms) << C.P;
    if (C.Ms != 0) { EXPECT_EQ(Playback_Panel::Step_Speed_Text(C.P), C.Text) << C.P; }
  }
}

TEST_F(Playback_Test, DraggingAndReleasingTheStepSlider) {
  auto* S = Get<TNy_Sliding_Bar>("Sliding_Bar_Cinema_Step");
  ASSERT_NE(S, nullptr);
  ASSERT_TRUE(S->On_Cursor1_Movement);
  ASSERT_TRUE(S->OnNew_Cursor1_Position);
  S->SetCursor1_Position(1000);
  S->On_Cursor1_Movement(S);
  EXPECT_EQ(Cine_Step_Speed_ms, 1);
  EXPECT_EQ(Pause, 0);
  EXPECT_EQ(S->Cursor1_Txt(), "\u00A6++++++++++");
  S->SetCursor1_Position(0);
  S->On_Cursor1_Movement(S);
  EXPECT_EQ(Cine_Step_Speed_ms, -1);
  S->SetCursor1_Position(549);  // dead zone: stopped
  S->On_Cursor1_Movement(S);
  EXPECT_EQ(Cine_Step_Speed_ms, 0);
  EXPECT_EQ(Pause, -1);
  // Release: back to the centre, paused, the profile number shown (the time read-out
  // is followed through a replay in the playback end-to-end tests).
  No_Profile = 17;
  Set_On("Btn_Cinema_Step_Unit_Profile", true);
  S->SetCursor1_Position(800);
  S->On_Cursor1_Movement(S);
  S->OnNew_Cursor1_Position(S);
  EXPECT_EQ(S->Cursor1_Position(), 500);
  EXPECT_EQ(Pause, -1);
  EXPECT_EQ(Cine_Step_Speed_ms, 0);
  EXPECT_EQ(S->Cursor1_Txt(), "17");
  Press("Btn_Cinema_Step_Unit_Time");
  EXPECT_TRUE(On("Btn_Cinema_Step_Unit_Time"));
  EXPECT_FALSE(On("Btn_Cinema_Step_Unit_Profile"));
  Press("Btn_Cinema_Step_Unit_Profile");
  EXPECT_FALSE(On("Btn_Cinema_Step_Unit_Time"));
  EXPECT_EQ(S->Cursor1_Txt(), "17");
}

// ---------------------------------------------------------------- rewind, to end, steps

TEST_F(Playback_Test, RewindAndToEndInsideABlockAndAcrossBlocks) {
  struct {
    const char* What;
    int n;
    bool All_Blocks, To_End;
    int Want_Rec, Want_Block, Want_In_Block, Want_Profile;
  } Cases[] = {
      // n = 1: to end of block 1 is record 8; of the last block (2) record 12 (4th of 4).
      {"n1 block to end", 1, false, true, 8, 1, 8, 8},
      {"n1 all to end", 1, true, true, 12, 2, 4, 12},
      {"n1 block rewind", 1, false, false, 1, 1, 1, 1},
      // n = 4: the last group of four records: 5..8 in block 1 (the 5th record), 9..12 in block 2.
      {"n4 block to end", 4, false, true, 5, 1, 5, 5},
      {"n4 all to end", 4, true, true, 9, 2, 1, 9},
      {"n4 all rewind", 4, true, false, 1, 1, 1, 1},
  };
  for (const auto& C : Cases) {
    if (C.n == 1)
      Model(3010);
    else
      Group_Of(C.n);
    Two_Blocks();
    Set_On("Btn_Cinema_All_Blocks_Selected", C.All_Blocks);
    Set_On("Btn_Cinema_Block_Selected", !C.All_Blocks);
    Cine_Step_Speed_ms = 31;
    Press(C.To_End ? "Btn_Cinema_To_End" : "Btn_Cinema_Rewind");
    EXPECT_EQ(Ptr_Mem_Pro, Rec(C.Want_Rec)) << C.What;
    EXPECT_EQ(No_Block, C.Want_Block) << C.What;
    EXPECT_EQ(No_Profile_In_Block, C.Want_In_Block) << C.What;
    EXPECT_EQ(No_Profile, C.Want_Profile) << C.What;
    EXPECT_EQ(Pause, No_Profile) << C.What;
    EXPECT_EQ(Cine_Step_Speed_ms, 0) << C.What;
    EXPECT_EQ(Btn(C.To_End ? "Btn_Cinema_To_End" : "Btn_Cinema_Rewind")->Status(), Btn_Off) << C.What;
    VirtualFree(Ptr_Mem_Pro_Base, 0, MEM_RELEASE);
    Ptr_Mem_Pro_Base = nullptr;
  }
}

TEST_F(Playback_Test, SingleStepsStayInTheSelectedBlock) {
  Two_Blocks();
  Set_On("Btn_Cinema_Block_Selected", true);
  Set_On("Btn_Cinema_All_Blocks_Selected", false);
  Set_On("Btn_Cinema_Channel_Selected", false);
  Ptr_Mem_Pro = Rec(8);
  No_Profile = No_Profile_In_Block = 8;
  Press("Btn_Cinema_Step_Plus");  // turns round to the block's first record
  EXPECT_EQ(Ptr_Mem_Pro, Rec(1));
  EXPECT_EQ(No_Profile, 1);
  EXPECT_EQ(Pause, 1);
  Press("Btn_Cinema_Step_Minus");
  EXPECT_EQ(Ptr_Mem_Pro, Rec(8));
  EXPECT_EQ(No_Profile_In_Block, 8);
  EXPECT_EQ(Pause, 8);
}

TEST_F(Playback_Test, ChoosingAChannel) {
  Two_Blocks();
  auto* C = Get<TComboBox>("Combo_Cine_Channel");
  C->SetItems({"1", "3", "9"});
  Set_On("Btn_Cinema_Block_Selected", true);
  Set_On("Btn_Cinema_All_Blocks_Selected", false);
  Ptr_Mem_Pro = Rec(6);
  No_Profile = No_Profile_In_Block = 6;
  C->SetItemIndex(1);
  Press("Btn_Cinema_Channel_Selected");  // channel 3: the block's third record
  EXPECT_TRUE(Usable("Combo_Cine_Channel"));
  EXPECT_EQ(Current_Channel, 3);
  EXPECT_EQ(Ptr_Mem_Pro, Rec(3));
  EXPECT_EQ(No_Profile_In_Block, 3);
  EXPECT_EQ(Pause, 3);  // step mode
  // A channel the block does not hold: the position stays.
  C->SetItemIndex(2);
  C->OnChange(C);
  EXPECT_EQ(Current_Channel, 3);
  EXPECT_EQ(Ptr_Mem_Pro, Rec(3));
  EXPECT_EQ(No_Profile, 3);
  Press("Btn_Cinema_All_Channels_Selected");
  EXPECT_FALSE(Usable("Combo_Cine_Channel"));
  EXPECT_FALSE(On("Btn_Cinema_Channel_Selected"));
}

TEST_F(Playback_Test, BlockChoiceModeAndPace) {
  Two_Blocks();
  Press("Btn_Cinema_Block_Selected");
  EXPECT_TRUE(Usable("Btn_Cinema_No_Block"));
  auto* N = Get<TNy_Value_Button>("Btn_Cinema_No_Block");
  N->SetValue(2);
  N->OnNewValue(N);
  EXPECT_EQ(No_Block, 2);
  EXPECT_EQ(Ptr_Mem_Pro, Rec(9));
  EXPECT_EQ(No_Profile, 9);
  EXPECT_EQ(No_Profile_In_Block, 1);
  EXPECT_EQ(Pause, 9);
  Press("Btn_Cinema_All_Blocks_Selected");
  EXPECT_FALSE(Usable("Btn_Cinema_No_Block"));
  // Step to run: the replay runs on; run to step: it stops on the profile shown.
  Press("Btn_Cinema_Mode");
  EXPECT_EQ(Cine_Run_Mode & 1, 0);
  EXPECT_EQ(Pause, 0);
  EXPECT_EQ(Btn("Btn_Cinema_Mode")->Caption(), "Step");
  EXPECT_TRUE(Get("Pnl_Cinema_Run_Setup")->Visible());
  Press("Btn_Cinema_RealTime");
  EXPECT_EQ(Cine_Run_Mode & 0xC, 0xC);
  EXPECT_FALSE(Usable("Btn_Cinema_UserTime_Value"));
  Press("Btn_Cinema_UserTime");
  EXPECT_EQ(Cine_Run_Mode & 8, 0);
  EXPECT_TRUE(Usable("Btn_Cinema_UserTime_Value"));
  Press("Btn_Cinema_Mode");
  EXPECT_EQ(Cine_Run_Mode & 1, 1);
  EXPECT_EQ(Pause, 9);
  EXPECT_EQ(Btn("Btn_Cinema_Mode")->Caption(), "Run");
  EXPECT_TRUE(Get("Pnl_Cinema_Step_Setup")->Visible());
  EXPECT_FALSE(Get("Pnl_Cinema_Run_Setup")->Visible());
  Press("Btn_Cimena_Exit");
  EXPECT_EQ(Execution_Code, 6);
  EXPECT_EQ(Btn("Btn_Cimena_Exit")->Status(), Btn_Off);
}

// ---------------------------------------------------------------- panel set-up

TEST_F(Playback_Test, SetUpForOneBlockAndOneChannel) {
  Nb_Blocks_On_File = 1;
  Nb_Channels_On_File = 1;
  Affi_Kel::Init_Pnl_Cinema(0);
  EXPECT_TRUE(Get("Pnl_Cinema_Setup")->Visible());
  EXPECT_FALSE(Get("Btn_Cinema_All_Blocks_Selected")->Visible());
  EXPECT_FALSE(Get("Btn_Cinema_All_Channels_Selected")->Visible());
  EXPECT_TRUE(On("Btn_Cinema_Block_Selected"));
  EXPECT_TRUE(On("Btn_Cinema_Channel_Selected"));
  EXPECT_EQ(Get<TNy_Value_Button>("Btn_Cinema_No_Block")->Value(), 1);
  EXPECT_FALSE(Usable("Btn_Cinema_No_Block"));
  // Step mode: the step part, left to right: blocks after it, channels after them.
  auto* Step = Get("Pnl_Cinema_Step_Setup");
  auto* Blocks = Get("Pnl_Cinema_Blocks");
  auto* Channels = Get("Pnl_Cinema_Channels");
  EXPECT_TRUE(Step->Visible());
  EXPECT_EQ(Blocks->Left(), Step->Left() + Step->Width() + 10);
  EXPECT_EQ(Channels->Left(), Blocks->Left() + Blocks->Width() + 10);
  EXPECT_EQ(Get("Pnl_Cinema_Setup")->Width(), Channels->Left() + Channels->Width() + 10);
  // Several blocks and channels: the "All" choices shown and on.
  Nb_Blocks_On_File = 3;
  Nb_Channels_On_File = 2;
  Affi_Kel::Init_Pnl_Cinema(0);
  EXPECT_TRUE(Get("Btn_Cinema_All_Blocks_Selected")->Visible());
  EXPECT_TRUE(On("Btn_Cinema_All_Blocks_Selected"));
  EXPECT_FALSE(On("Btn_Cinema_Block_Selected"));
  EXPECT_TRUE(On("Btn_Cinema_All_Channels_Selected"));
  EXPECT_EQ(Get<TNy_Value_Button>("Btn_Cinema_No_Block")->Max(), 3);
}

// The panel at its default place, the middle of a window of the default width
// (1672 - 100), is laid out wider than the room right of it: it moves left until its
// right edge is the window's; at a place where it fits it stays where it is.
TEST_F(Playback_Test, SetUpKeepsThePanelInsideTheWindow) {
  Form->SetClientWidth(1572);
  Nb_Blocks_On_File = 3;
  Nb_Channels_On_File = 2;
  auto* Setup = Get("Pnl_Cinema_Setup");
  Setup->SetLeft(1672 / 2);
  Affi_Kel::Init_Pnl_Cinema(0);
  const int W = Setup->Width();
  ASSERT_GT(1672 / 2 + W, 1572);  // the case the layout must mend
  EXPECT_EQ(Setup->Left(), 1572 - W);
  Setup->SetLeft(100);
  Affi_Kel::Init_Pnl_Cinema(0);
  EXPECT_EQ(Setup->Left(), 100);
}

TEST_F(Playback_Test, SetUpOfAModel5000GroupOfThree) {
  Group_Of(3);
  Current_Group = 2;
  KEL5000_Group_Mode[2] = 2 | (1 << 4) | (1 << 6);  // three channels, 1st and 3rd shown
  Nb_Blocks_On_File = 1;
  Nb_Channels_On_File = 3;
  Affi_Kel::Init_Pnl_Cinema(0);
  EXPECT_FALSE(Get("Pnl_Cinema_Channels")->Visible());
  auto* Show = Get("Pnl_Cinema_Channels_Show");
  EXPECT_TRUE(Show->Visible());
  EXPECT_EQ(Show->Left(), Get("Pnl_Cinema_Blocks")->Left() + Get("Pnl_Cinema_Blocks")->Width() + 10);
  const char* Captions[] = {"5", "6", "7"};
  for (int i = 1; i <= 3; ++i) {
    EXPECT_TRUE(Get("Btn_KEL5000_Cine_Show_" + IntToStr(i))->Visible()) << i;
    EXPECT_EQ(Btn("Btn_KEL5000_Cine_Show_" + IntToStr(i))->Caption(), Captions[i - 1]);
  }
  EXPECT_FALSE(Get("Btn_KEL5000_Cine_Show_4")->Visible());
  EXPECT_TRUE(On("Btn_KEL5000_Cine_Show_1"));
  EXPECT_FALSE(On("Btn_KEL5000_Cine_Show_2"));
  EXPECT_TRUE(On("Btn_KEL5000_Cine_Show_3"));
  // Ini_Mode 1 leaves the show buttons' captions and visibility alone.
  Btn("Btn_KEL5000_Cine_Show_1")->SetCaption("x");
  Get("Btn_KEL5000_Cine_Show_4")->SetVisible(true);
  Affi_Kel::Init_Pnl_Cinema(1);
  EXPECT_EQ(Btn("Btn_KEL5000_Cine_Show_1")->Caption(), "x");
  EXPECT_TRUE(Get("Btn_KEL5000_Cine_Show_4")->Visible());
}

// ---------------------------------------------------------------- locking

TEST_F(Playback_Test, LockingLeavesOnlyThePlainDisplayOfTheRecording) {
  struct {
    int Measured;
    const char* Usable_Button;
  } Cases[] = {{0, "Btn_Compute_Profile"}, {1, "Btn_Compute_Echo"}, {2, "Btn_Compute_Energy"}};
  const char* Compute[] = {"Btn_Compute_Profile", "Btn_Compute_Echo", "Btn_Compute_Profile_And_Echo",
                           "Btn_Compute_Energy", "Btn_Compute_Profile_And_Energy", "Btn_Compute_Profile_Histo",
                           "Btn_Compute_Profile_And_Vt", "Btn_Compute_Profile_And_Flow", "Btn_Compute_Echo_Histo",
                           "Btn_Compute_Energy_Histo", "Btn_Compute_Profile_And_Time_Space",
                           "Btn_Compute_Profile_And_Gate_FFT"};
  for (const auto& C : Cases) {
    Measured_Data = C.Measured;
    Affi_Kel::Btn_Status_In_Cine_Mode(true);
    for (const char* N : Compute) EXPECT_EQ(Usable(N), String(N) == C.Usable_Button) << C.Measured << " " << N;
  }
  for (const char* N : {"Btn_Assisted_Mode", "Btn_Memory_Size", "Btn_Trigger_PreTrig", "Combo_Tgc_Mode", "Btn_Nprf",
                        "Combo_Sensitivity", "Btn_Pnl_Settings_From_File", "Btn_VIZ_2D", "Btn_MD_Prf",
                        "Combo_VIZ_2D_Tr_Emi", "Btn_Prf_2", "Sliding_Calage", "Pnl_Mpx_Define"})
    EXPECT_FALSE(Usable(N)) << N;
  EXPECT_FALSE(Get("Btn_Tgc_Define")->Visible());
  EXPECT_FALSE(Get("Pnl_Fast_Access_Para")->Visible());
  EXPECT_EQ(Get("Combo_Burst_Length_1")->Color(), 0xBFBFBFu);
  // Unlocking: every listed control usable again, the compute buttons included.
  Affi_Kel::Btn_Status_In_Cine_Mode(false);
  for (const char* N : Compute) EXPECT_TRUE(Usable(N)) << N;
  for (const char* N : {"Btn_Assisted_Mode", "Btn_Memory_Size", "Btn_Trigger_PreTrig", "Combo_Tgc_Mode", "Btn_Nprf",
                        "Combo_Sensitivity", "Btn_Pnl_Settings_From_File", "Btn_VIZ_2D", "Btn_MD_Prf",
                        "Combo_VIZ_2D_Tr_Emi", "Btn_Prf_2", "Sliding_Calage", "Pnl_Mpx_Define"})
    EXPECT_TRUE(Usable(N)) << N;
  EXPECT_TRUE(Get("Btn_Tgc_Define")->Visible());
  EXPECT_EQ(Get("Combo_Burst_Length_1")->Color(), 0xFFFFFFu);
}

TEST_F(Playback_Test, LockingWithTheDeAliasingOffSetsTheMethod) {
  struct {
    int Measured, Before, After;
  } Cases[] = {
      {0, 0x0, 0x4},    // jump method: bits 2..3 = 1
      {0, 0x8A, 0x86},  // other bits kept
      {29, 0xC, 0x0},   // IQ data: two PRF
      {0, 0x5, 0x5},    // correction on: unchanged
  };
  for (const auto& C : Cases) {
    Measured_Data = C.Measured;
    Aliasing_Ctrl_1 = C.Before;
    Affi_Kel::Btn_Status_In_Cine_Mode(true);
    EXPECT_EQ(Aliasing_Ctrl_1, C.After) << C.Before;
  }
  EXPECT_FALSE(Usable("Btn_Alia_Method_Prf"));
}

TEST_F(Playback_Test, InstalledAsTheServicesAtStartUp) {
  Form->Install_Engine_Services();
  Nb_Blocks_On_File = 1;
  Nb_Channels_On_File = 1;
  Get("Pnl_Cinema_Setup")->SetVisible(false);
  Engine_Services::Restart.Init_Pnl_Cinema(0);
  EXPECT_TRUE(Get("Pnl_Cinema_Setup")->Visible());
  Services::Window.Btn_Status_In_Cine_Mode(true);
  EXPECT_FALSE(Usable("Btn_Assisted_Mode"));
  Services::Window.Btn_Status_In_Cine_Mode(false);
  EXPECT_TRUE(Usable("Btn_Assisted_Mode"));
}

// "Measure" leaves playback through the dispatcher with the real services: the live
// state comes back from the stack, every control is usable again.
TEST_F(Playback_Test, MeasureLeavesPlaybackWithEveryControlUsable) {
  Form->Install_Engine_Services();
  Save_Kel_State_Counter = 0;
  Cine_Mode = false;
  Parameter::Save_Current_Kel_State();  // the live state, pushed when the file was read
  Cine_Mode = true;
  Services::Window.Btn_Status_In_Cine_Mode(true);
  ASSERT_FALSE(Usable("Btn_Compute_Profile_And_Vt"));
  Press("Btn_Cimena_Exit");
  ASSERT_EQ(Execution_Code, 6);
  EXPECT_EQ(Execute::Execute_Function(), 2);
  EXPECT_FALSE(Cine_Mode);
  EXPECT_EQ(Save_Kel_State_Counter, 0);
  for (const char* N : {"Btn_Compute_Profile_And_Vt", "Btn_Compute_Profile_And_Flow", "Btn_Compute_Profile_Histo",
                        "Btn_Compute_Echo", "Btn_Assisted_Mode", "Btn_Memory_Size", "Btn_Nprf"})
    EXPECT_TRUE(Usable(N)) << N;
}

}  // namespace
