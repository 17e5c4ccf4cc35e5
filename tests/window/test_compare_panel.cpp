// The comparison panel on the real operator window: its commands with the file panel
// and the message panel answered by a scripted operator, the legend editor, the
// drawing, the store panel's title and the instrument choice on a virtual bus.
#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <utility>

#include "files/Compare.h"
#include "files/Disk_Read.h"
#include "instrument/FTDI_USB.h"
#include "pack/Kel_Plot.h"
#include "pack/Ny_Value_Button.h"
#include "platform/d2xx/Virtual_Instrument.h"
#include "platform/win/Windows.h"
#include "state/Orva_Data.h"
#include "state/Panels.h"
#include "state/Parameter.h"
#include "state/Profile_Record.h"
#include "state/Services.h"
#include "state/Uti.h"
#include "tests/files/disk_fixture.h"
#include "tests/window/form_driver.h"
#include "window/orva_main.h"
#include "window_test_app.h"

using namespace Orva_Data;
using Disk_Test::Bytes;

namespace {

// A data file as the fake reader puts it into the profile memory: one block of 6
// profiles of channel 1, each a section of Data_Type with 4 gates of value Level.
struct TFake_File {
  int Data_Type = 0;
  std::uint8_t Level = 10;
  bool Readable = true;
};

class Compare_Panel_Test : public ::testing::Test, public TForm_Driver {
 public:
  void SetUp() override {
    Window_Test_App();
    UseFakePointer(true);
    Form = new TMain_Scr(nullptr);
    Application->SetOnIdle(nullptr);
    Services::Reset_All();
    Services::Info.Show_Info = [this](const String& T, const String& M1, const String&, const String&,
                                      const String&) {
      Messages.push_back(T + "|" + M1);
      return 1;
    };
    Services::File.Read_Measure = [this](int) { return Read_Fake(); };
    Compare::Reset_Links();
    Compare::Links.Mpx_Orva_Update = [](int) { return 0; };
    Compare::Links.Update_And_Restart = [] {};
    for (auto& C : Compare::CompPro) C = Compare::Free_Record();
    Profile_Record::Fill_Measured_Data_Tables();
    Kel_Model = 3000;
    Nb_Max_Channels = 1;
    Parameter::Size_Channel_Tables();
    Parameter::Set_Default_Parameters_Fct();
    Parameter::Write_Para_Fct(Channels_Para_Fct, 1);
    for (auto& B : Block_Info) B = TBlock_Info{};
    Cine_Mode = false;
    Mpx_Mode = 0;
    Nb_Gates = 4;
    Resolution_mm = 1;
    Premier_Canal_mm = 5;
    Velocity_Offset = 0;
    Coded_Value_To_Velocity = 1;
    Module_Scale = 256;
    CompPro_Mode = 1;
    Exit_Panel = 0;
    Execution_Code = 0;
    for (int m = 1; m <= 20; ++m) Color_Channel[static_cast<std::size_t>(m)] = 0x010101 * m + 0x40;
    Application->SetPumpHook([this](long) { Operator(); });
  }
  void TearDown() override {
    Application->SetPumpHook(nullptr);
    Services::Reset_All();
    Compare::Reset_Links();
    CompPro_Mode = 0;
    Disk::Read_Window = {};  // the window's side installed by the instrument test goes with it
    Disk::Reset_Links();
    delete Form;
    UseFakePointer(false);
    for (auto& B : Block_Info) B = TBlock_Info{};
  }

  int Read_Fake() {
    auto It = Files.find(Last_Used_FileName);
    if (It == Files.end() || !It->second.Readable) return -2;
    const TFake_File& F = It->second;
    std::vector<Bytes> Records;
    for (int p = 1; p <= 6; ++p)
      Records.push_back(Disk_Test::Make_Record({{static_cast<std::uint8_t>(F.Data_Type), Bytes(4, F.Level)}}, p, 1, 1));
    std::int64_t Size = 0;
    for (const Bytes& R : Records) Size += static_cast<std::int64_t>(R.size());
    if (Uti::Allocate_memory(Size) != 0) return -3;
    std::uint8_t* P = Ptr_Mem_Pro_Base;
    Block_Info[1].Start_Address = P;
    Block_Info[1].No_Start_Profile = 1;
    Block_Info[1].Nb_Profiles = 6;
    for (const Bytes& R : Records) {
      std::memcpy(P, R.data(), R.size());
      P += R.size();
    }
    Block_Info[1].End_Address = P - 1;
    Block_Info[2].Start_Address = nullptr;
    Nb_Blocks_On_File = 1;
    return 0;
  }

  // The scripted operator: answers message panels, picks the next file on the file
  // panel (none left: cancel), edits legends and leaves the store panel.
  void Operator() {
    if (Show_Info_In_Progress) {
      Exit_Panel = 1;
      return;
    }
    if (Exit_Panel != 0) return;
    if (Visible("Pnl_GetFile")) {
      ++File_Panels;
      if (Choices.empty()) {
        Exit_Panel = 2;
        return;
      }
      Data_Read_Directory = "/tmp";
      Last_Used_FileName = Choices.front();
      Choices.pop_front();
      Exit_Panel = 1;
    } else if (Visible("Pnl_CompPro_Edit_Legende")) {
      Get<TEdit>("Edit_CompPro_Legende")->SetText(New_Legend);
      Press(Legend_Action);
    } else if (Visible("Pnl_Store")) {
      Store_Title = Text("Lbl_Pnl_Store_Title");
      Press("Btn_Pnl_Store_Cancel");
      if (Exit_Panel == 0) Exit_Panel = 2;
    }
  }
  bool Visible(const char* Name) {
    auto* C = dynamic_cast<TControl*>(Form->FindComponent(Name));
    return C && C->Visible();
  }
  int Used_Slots() const {
    int N = 0;
    for (int i = 1; i <= 10; ++i) N += Compare::Used(Compare::CompPro[static_cast<std::size_t>(i)]);
    return N;
  }
  // Press a comparison command; it must leave Exit_Panel at 0.
  void Command(const char* Name) {
    Exit_Panel = 0;
    Press(Name);
    EXPECT_EQ(Exit_Panel, 0) << Name;
    EXPECT_EQ(Btn(Name)->Status(), Btn_Off) << Name;
  }
  void New_Comparison(std::initializer_list<const char*> Names) {
    for (const char* N : Names) Choices.push_back(N);
    Command("Btn_CompPro_New");
    for (std::size_t i = 1; i < Names.size(); ++i) Command("Btn_CompPro_Add");
  }

  std::map<String, TFake_File> Files = {{"vel5", {0, 5}},
                                        {"vel9", {0, 9}},
                                        {"vel12", {0, 12}},
                                        {"echo", {1, 7}},
                                        {"bad", {0, 1, false}}};
  std::deque<String> Choices;
  std::vector<String> Messages;
  int File_Panels = 0;
  String New_Legend, Legend_Action = "Btn_CompPro_Edit_Accept", Store_Title;
};

TEST_F(Compare_Panel_Test, NewComparisonDrawsTheCurve) {
  ASSERT_NE(CompPro_Plot, nullptr);
  New_Comparison({"vel5"});
  ASSERT_EQ(Used_Slots(), 1);
  const Compare::TCompPro& C = Compare::CompPro[1];
  EXPECT_EQ(C.No_Curve, 1);
  EXPECT_EQ(C.Nb_Points, 4);
  EXPECT_DOUBLE_EQ(C.Y[2], 5);
  EXPECT_DOUBLE_EQ(C.X[3], 8);
  EXPECT_EQ(Compare::Get_Short_String(C.Legende, 32), "vel5");
  EXPECT_EQ(C.Zero_Rejected, 0);  // "Reject zero values" off
  EXPECT_TRUE(Get("Btn_CompPro_Add")->Visible());
  EXPECT_TRUE(Get("Btn_CompPro_Save")->Visible());
  EXPECT_FALSE(Btn("Btn_GetFile_preview")->Disabled());
  // The plot: fonts of height -14, 8 tics, the legends of the velocity family, the
  // constant 5 widened to 4.5 .. 5.5, the first channel colour.
  TKel_Plot* P = CompPro_Plot;
  EXPECT_TRUE(P->Visible());
  EXPECT_EQ(P->Font_Value()->Height(), -14);
  EXPECT_EQ(P->Font_Legende()->Height(), -14);
  EXPECT_EQ(P->Nb_Tics_X(), 8);
  EXPECT_EQ(P->Nb_Tics_Y(), 8);
  EXPECT_EQ(P->XY_Curves[1].Legende_X, "Depth [mm]");
  EXPECT_EQ(P->XY_Curves[1].Legende_Y, "Velocity [mm/s]");
  EXPECT_DOUBLE_EQ(P->XY_Curves[1].Vmin_Y, 4.5);
  EXPECT_DOUBLE_EQ(P->XY_Curves[1].Range_Y, 1.0);
  EXPECT_DOUBLE_EQ(P->XY_Curves[1].Vmin_X, 5);
  EXPECT_DOUBLE_EQ(P->XY_Curves[1].Range_X, 3);
  EXPECT_EQ(P->XY_Curves[1].Color, static_cast<TColor>(Color_Channel[1]));
  EXPECT_TRUE(P->XY_Curves[1].Plotted);
  EXPECT_TRUE(Get("Btn_CompPro_Legende1")->Visible());
  EXPECT_FALSE(Get("Btn_CompPro_Legende2")->Visible());
  EXPECT_EQ(Btn("Btn_CompPro_Legende1")->Caption(), "vel5");
  // The selection was primed from the file: 6 profiles of channel 1, one curve.
  EXPECT_EQ(Val("Btn_CompPro_From_Profile")->Max(), 6);
  EXPECT_EQ(Val("Btn_CompPro_To_Profile")->Value(), 6);
  auto* Curves = Get<TComboBox>("Combo_CompPro_Curve");
  ASSERT_EQ(Curves->Items()->Count(), 1);
  EXPECT_EQ(Curves->Items()->Strings(0), "Coded velocity");
  // A resize of the window lays the plot out again and draws the curve in it.
  Form->SetBounds(0, 0, 1000, 700);
  Form->FormResize(Form);
  EXPECT_EQ(P->Width(), Get("Pnl_CompPro_Legende")->Width());
  EXPECT_TRUE(P->XY_Curves[1].Plotted);
  Execution_Code = 0;
}

// The axes' legends by the family of the curves.
TEST_F(Compare_Panel_Test, AxesAreLabelledByTheFamily) {
  Compare::CompPro[1].No_Curve = 1;
  Compare::CompPro[1].Nb_Points = 2;
  Compare::CompPro[1].X[1] = 1;
  Compare::CompPro[1].Y[1] = 1;
  const std::pair<int, const char*> Families[] = {
      {1, "Velocity [mm/s]"}, {2, "Amplitude"},     {3, "Code Power"},     {4, "Phase [deg]"},
      {5, "Sound speed [m/s]"}, {6, "Frequency [Hz]"}, {7, "TGC amplitude"}, {8, "IQ Amplitude"},
      {11, "Flow rate [ml/min]"}, {12, "Diameter [mm]"}};
  for (const auto& [Family, Legend] : Families) {
    Compare::Compare_Compatibility = Family;
    ASSERT_EQ(Compare::Ini_Gra_Comp_Curves(), 0);
    EXPECT_EQ(CompPro_Plot->XY_Curves[1].Legende_Y, Legend) << Family;
    EXPECT_EQ(CompPro_Plot->XY_Curves[1].Legende_X, Family == 3 ? "Frequency [Hz]" : "Depth [mm]") << Family;
  }
  // Another family leaves the vertical legend as it was.
  Compare::Compare_Compatibility = 14;
  ASSERT_EQ(Compare::Ini_Gra_Comp_Curves(), 0);
  EXPECT_EQ(CompPro_Plot->XY_Curves[1].Legende_Y, "Diameter [mm]");
  // No curve: nothing drawn, the legend strip emptied.
  Compare::CompPro[1].No_Curve = -1;
  EXPECT_EQ(Compare::Ini_Gra_Comp_Curves(), -1);
  EXPECT_FALSE(Get("Btn_CompPro_Legende1")->Visible());
  EXPECT_FALSE(CompPro_Plot->XY_Curves[1].Plotted);
}

// The IQ options of the file panel set the comparison's mode bits.
TEST_F(Compare_Panel_Test, IqOptionsSetTheModeBits) {
  CompPro_Mode = 1 | 2 | 16;
  Press("Btn_CompIQ_On_Prf");
  EXPECT_EQ(CompPro_Mode, 1 | 2 | 16 | 32);
  EXPECT_EQ(Btn("Btn_CompIQ_On_Prf")->Status(), Btn_On);
  EXPECT_EQ(Btn("Btn_CompIQ_On_Gates")->Status(), Btn_Off);
  EXPECT_FALSE(Get("Btn_CompIQ_To_Gate")->Visible());
  EXPECT_TRUE(Get("Btn_CompIQ_To_Prf")->Visible());
  Press("Btn_CompIQ_Get_Q");
  EXPECT_EQ(CompPro_Mode, 1 | 2 | 16 | 32 | 64);
  Press("Btn_CompIQ_Get_I");
  Press("Btn_CompIQ_On_Gates");
  EXPECT_EQ(CompPro_Mode, 1 | 2 | 16);
  EXPECT_EQ(Btn("Btn_CompIQ_Get_I")->Status(), Btn_On);
  EXPECT_TRUE(Get("Btn_CompIQ_To_Gate")->Visible());
  Get("Pnl_GetFile_Info")->SetVisible(false);
}

// With a file described in the file panel, an IQ option draws its preview again: the
// choices are primed anew from the file for the new option.
TEST_F(Compare_Panel_Test, IqOptionsRedrawThePreview) {
  CompPro_Mode = 1 | 2 | 16;
  Nb_Gates = 40;
  Nprf = 64;
  Get("Pnl_GetFile_Info")->SetVisible(true);
  auto* From_Gate = dynamic_cast<TNy_Value_Button*>(Get("Btn_CompIQ_From_Gate"));
  auto* To_Prf = dynamic_cast<TNy_Value_Button*>(Get("Btn_CompIQ_To_Prf"));
  ASSERT_TRUE(From_Gate && To_Prf);
  From_Gate->SetValue(7);
  Press("Btn_CompIQ_On_Prf");
  EXPECT_EQ(CompPro_Mode, 1 | 2 | 16 | 32);
  EXPECT_EQ(From_Gate->Value(), 1);
  EXPECT_EQ(To_Prf->Value(), 64);
  EXPECT_EQ(Btn("Btn_CompIQ_On_Prf")->Status(), Btn_On);
  EXPECT_EQ(Btn("Btn_CompIQ_On_Gates")->Status(), Btn_Off);
  EXPECT_TRUE(Get("Btn_CompIQ_To_Prf")->Visible());
  From_Gate->SetValue(9);
  Press("Btn_CompIQ_Get_Q");
  EXPECT_EQ(From_Gate->Value(), 1);
  EXPECT_EQ(Btn("Btn_CompIQ_Get_Q")->Status(), Btn_On);
  Get("Pnl_GetFile_Info")->SetVisible(false);
  CompPro_Mode = 0;
}

TEST_F(Compare_Panel_Test, RejectZeroValuesDecidesForTheNewCurve) {
  Btn("Btn_CompPro_Reject")->SetStatus(Btn_On);
  New_Comparison({"vel5"});
  EXPECT_EQ(Compare::CompPro[1].Zero_Rejected, 1);
  Btn("Btn_CompPro_Reject")->SetStatus(Btn_Off);
}

TEST_F(Compare_Panel_Test, CancelledOrFailedAttemptsLeaveTheCurvesAsTheyWere) {
  New_Comparison({"vel5", "vel9"});
  ASSERT_EQ(Used_Slots(), 2);
  const auto Before = Compare::CompPro;
  auto Same = [&Before] { return std::memcmp(&Before, &Compare::CompPro, sizeof Before) == 0; };
  // Cancelling the file panel during "New comparison".
  Command("Btn_CompPro_New");
  EXPECT_TRUE(Same());
  // A file that cannot be read: message, the panel opens again with the curves back.
  File_Panels = 0;
  Choices = {"bad"};
  Command("Btn_CompPro_Add");
  EXPECT_EQ(File_Panels, 2);
  EXPECT_TRUE(Same());
  EXPECT_EQ(Messages.back(), "ERROR|Can't read the data file");
  // A curve of another family: message, curves restored.
  Choices = {"echo"};
  Command("Btn_CompPro_Add");
  EXPECT_EQ(Messages.back(), "Error|Curves of different nature can't be dispayed");
  EXPECT_TRUE(Same());
  // "New comparison" with a readable file replaces the comparison by that one curve.
  New_Comparison({"echo"});
  EXPECT_EQ(Used_Slots(), 1);
  EXPECT_EQ(Compare::CompPro[1].Data_Type, 1);
  EXPECT_EQ(CompPro_Plot->XY_Curves[1].Legende_Y, "Amplitude");
}

TEST_F(Compare_Panel_Test, AddCurveIsRefusedWithTenCurves) {
  for (int i = 1; i <= 10; ++i) {
    Compare::CompPro[static_cast<std::size_t>(i)].No_Curve = 1;
    Compare::CompPro[static_cast<std::size_t>(i)].Nb_Points = 1;
  }
  Choices = {"vel5"};
  File_Panels = 0;
  Command("Btn_CompPro_Add");
  EXPECT_EQ(File_Panels, 0);
  EXPECT_EQ(Messages.back(), "Error|The comparison already holds ten curves");
  EXPECT_EQ(Used_Slots(), 10);
}

TEST_F(Compare_Panel_Test, LegendEditorRenamesAndRemoves) {
  New_Comparison({"vel5", "vel9", "vel12"});
  ASSERT_EQ(Used_Slots(), 3);
  // Accept with a 40-character legend keeps its first 32.
  New_Legend = String(40, 'L');
  Exit_Panel = 0;
  Btn("Btn_CompPro_Legende2")->SetStatus(Btn_Off);
  Press("Btn_CompPro_Legende2");
  EXPECT_EQ(Exit_Panel, 0);
  EXPECT_EQ(Compare::Get_Short_String(Compare::CompPro[2].Legende, 32), String(32, 'L'));
  EXPECT_EQ(Btn("Btn_CompPro_Legende2")->Caption(), String(32, 'L'));
  // Remove the second of three: the other two are curves 1 and 2 in the first two
  // channel colours, and nothing else is drawn.
  Legend_Action = "Btn_CompPro_Edit_Remove";
  Btn("Btn_CompPro_Legende2")->SetStatus(Btn_Off);
  Press("Btn_CompPro_Legende2");
  EXPECT_EQ(Exit_Panel, 0);
  EXPECT_EQ(Used_Slots(), 2);
  EXPECT_FALSE(Compare::Used(Compare::CompPro[2]));
  TKel_Plot* P = CompPro_Plot;
  EXPECT_EQ(P->XY_Curves[1].Color, static_cast<TColor>(Color_Channel[1]));
  EXPECT_EQ(P->XY_Curves[2].Color, static_cast<TColor>(Color_Channel[2]));
  EXPECT_EQ(Compare::CompPro[3].Color_Curve, static_cast<std::int32_t>(Color_Channel[2]));
  EXPECT_TRUE(P->XY_Curves[1].Plotted);
  EXPECT_TRUE(P->XY_Curves[2].Plotted);
  EXPECT_FALSE(P->XY_Curves[3].Plotted);
  EXPECT_EQ(P->XY_Curves[3].Nb_Points, 0);
  EXPECT_EQ(Btn("Btn_CompPro_Legende2")->Caption(), "vel12");
  EXPECT_EQ(Btn("Btn_CompPro_Legende2")->Tag(), 3);
  EXPECT_FALSE(Get("Btn_CompPro_Legende3")->Visible());
  // Y range: the first curve, constant 5, is widened to 4.5 .. 5.5 before the next
  // one (12) widens it further.
  EXPECT_DOUBLE_EQ(P->XY_Curves[1].Vmin_Y, 4.5);
  EXPECT_DOUBLE_EQ(P->XY_Curves[1].Range_Y, 7.5);
}

TEST_F(Compare_Panel_Test, SaveShowsTheComparisonTitleThenStoreAgain) {
  New_Comparison({"vel5"});
  Command("Btn_CompPro_Save");
  EXPECT_EQ(Store_Title, "Store comparaison");
  EXPECT_EQ(Text("Lbl_Pnl_Store_Title"), "Store");
  EXPECT_FALSE(Visible("Pnl_Store"));
}

TEST_F(Compare_Panel_Test, ExitLeavesThePanel) {
  Exit_Panel = 0;
  Press("Btn_CompPro_Exit");
  EXPECT_EQ(Exit_Panel, 1);
}

TEST_F(Compare_Panel_Test, TheComparisonToolRunsModallyUntilExit) {
  int Pumps = 0;
  Application->SetPumpHook([&](long) {
    if (++Pumps == 3) {
      EXPECT_TRUE(Visible("Pnl_CompPro"));
      EXPECT_FALSE(Get("Btn_CompPro_Add")->Visible());
      Press("Btn_CompPro_Exit");
    }
  });
  Compare::CompPro[4].No_Curve = 2;
  const int Depth = Save_Kel_State_Counter;
  EXPECT_EQ(Compare::Compare_Main(), 1);
  EXPECT_EQ(CompPro_Mode, 1);
  EXPECT_FALSE(Compare::Used(Compare::CompPro[4]));
  EXPECT_FALSE(Visible("Pnl_CompPro"));
  EXPECT_EQ(Save_Kel_State_Counter, Depth + 1);
  Parameter::Recall_Saved_Kel_State();
}

// Two instruments on the bus: the choice panel shows one button each, and the second
// button opens the second instrument.
TEST_F(Compare_Panel_Test, SecondInstrumentButtonOpensTheSecondInstrument) {
  ScopedVirtualClock Clock;
  Clock.SetStepPerRead(1000);
  auto Bus = std::make_shared<D2xx::TVirtual_D2xx>();
  D2xx::TScoped_Backend Installed{Bus};
  auto First = std::make_shared<D2xx::TVirtual_Board>("12ABA101", "KEL3010");
  auto Second = std::make_shared<D2xx::TVirtual_Board>("12ABA102", "KEL3000");
  Bus->Plug(First);
  Bus->Plug(Second);
  Form->Install_Engine_Services();
  Application->SetPumpHook([this](long) {
    if (Visible("Pnl_USB_Devices") && Exit_Panel == 0) {
      EXPECT_TRUE(Get("Btn_Kel1")->Visible());
      EXPECT_TRUE(Get("Btn_Kel2")->Visible());
      EXPECT_FALSE(Get("Btn_Kel3")->Visible());
      EXPECT_EQ(Btn("Btn_Kel2")->Caption(), "KEL3000 - 02");
      Press("Btn_Kel2");
      EXPECT_EQ(Exit_Panel, 2);
    }
  });
  USB_Handle = nullptr;
  ASSERT_EQ(FTDI_USB::USB_KEL_Connection(), 1);
  EXPECT_EQ(Bus->Device_Of(USB_Handle), Second);
  EXPECT_EQ(Kel_Model, 3000);
  EXPECT_FALSE(Visible("Pnl_USB_Devices"));
  FT_Close(USB_Handle);
  USB_Handle = nullptr;
}

}  // namespace
