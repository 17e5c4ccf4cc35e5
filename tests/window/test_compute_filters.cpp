// The Compute and Filters menus on the real form, their parameter panels, the
// de-aliasing panel, the Cursors menu, the plot gestures and the refresh of these
// menus. Messages are caught through the message service; modal panels are answered
// from the pump.
#include <gtest/gtest.h>

#include <QDir>
#include <QWidget>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "window_test_app.h"
#include "pack/Kel_Plot.h"
#include "pack/Ny_Button.h"
#include "pack/Ny_Panel.h"
#include "pack/Ny_Value_Button.h"
#include "platform/vcl/StdCtrls.h"
#include "state/Orva_Data.h"
#include "state/Parameter.h"
#include "state/Services.h"
#include "window/Affi_Kel.h"
#include "window/orva_main.h"

using namespace Orva_Data;

namespace {

class ComputeFilters : public ::testing::Test {
 protected:
  void SetUp() override {
    Window_Test_App();
    UseFakePointer(true);
    SetCursorPos(1500, 800);  // far from every menu
    Form = new TMain_Scr(nullptr);
    Main_Scr = Form;
    Application->SetOnIdle(nullptr);
    Main_Initialize = false;
    Kel_Model = 3010;
    Parameter::Size_Channel_Tables();
    Current_Channel = 1;
    Mpx_Mode = 0;
    Measured_Data = 0;
    Execution_Code = 0;
    Exit_Panel = 0;
    Assisted_Mode = false;
    Cine_Mode = false;
    Aliasing_Ctrl_1 = 0;
    Aliasing_Ctrl_2 = 0x02320082;
    Nb_Gates = 400;
    Doppler_Angle = 70;
    KEL5000_Mod_Fct1 = 0;
    Show_Cursors = true;
    Show_Cursors_Stat = false;
    for (int i = 1; i <= 4; ++i) Orva_Cursors[static_cast<std::size_t>(i)] = TOrva_Cursors{};
    Orva_Nb_Cursors = 0;
    for (int j = 1; j <= 20; ++j) {
      auto& C = Orva_Curves[static_cast<std::size_t>(j)];
      C.Kel_Plot = nullptr;
      C.Status = 0;
    }
    Messages.clear();
    Services::Info.Show_Info = [this](const std::string& T, const std::string& M1, const std::string& M2,
                                      const std::string&, const std::string&) {
      Messages.push_back(T + "|" + M1 + "|" + M2);
      return 1;
    };
    Saved_Reformat = Services::File.Reformat_For_Flow_Rate;
  }
  void TearDown() override {
    Application->SetPumpHook(nullptr);
    Services::File.Reformat_For_Flow_Rate = Saved_Reformat;
    for (int j = 1; j <= 20; ++j) Orva_Curves[static_cast<std::size_t>(j)].Kel_Plot = nullptr;
    for (int i = 1; i <= 4; ++i) Orva_Cursors[static_cast<std::size_t>(i)] = TOrva_Cursors{};
    Orva_Nb_Cursors = 0;
    Main_Scr = nullptr;
    delete Form;
    UseFakePointer(false);
    Execution_Code = 0;
    Flg_Menu.NoMenu = 0;
    Measured_Data = 0;
    Cine_Mode = false;
  }
  TControl* Ctl(const String& Name) {
    auto* C = dynamic_cast<TControl*>(Form->FindComponent(Name));
    EXPECT_NE(C, nullptr) << Name;
    return C;
  }
  TNy_Button* Btn(const String& Name) { return dynamic_cast<TNy_Button*>(Ctl(Name)); }
  TNy_Value_Button* Val(const String& Name) { return dynamic_cast<TNy_Value_Button*>(Ctl(Name)); }
  void Click(const String& Name) { Btn(Name)->MouseDown(mbLeft, 0, 2, 2); }
  // The operator enters V in a value button.
  void Enter(const String& Name, double V) {
    TNy_Value_Button* B = Val(Name);
    B->SetValue(B->CheckValue(V));
    B->NewValue();
  }
  // A cursor slot in use on display curve Nc (no plot: the slot only).
  void Fake_Cursor(int Slot, int Nc) {
    Orva_Cursors[static_cast<std::size_t>(Slot)].Orva_Curve = Nc;
    Orva_Cursors[static_cast<std::size_t>(Slot)].Visible = true;
    ++Orva_Nb_Cursors;
  }
  // Display curves 1..n on plot 1, in use and displayed.
  void Curves_On_Plot_1(int n) {
    for (int j = 1; j <= n; ++j) {
      auto& C = Orva_Curves[static_cast<std::size_t>(j)];
      C.Kel_Plot = Profil_Plot[1];
      C.No_Curve_Kel_Plot = j;
      C.Status = 3;
      C.Nb_Values = Nb_Gates;
      C.Color = static_cast<ColorRef>(0x000010 * j);
      Profil_Plot[1]->XY_Curves[static_cast<std::size_t>(j)].Nb_Points = Nb_Gates;
    }
  }
  // The read-out labels of cursors 1 and 2 (Lbl_Cursor<i><Suffix>), bound to their
  // slots as the start-up binds them.
  void Bind_Read_Outs(TLabel* TOrva_Cursors::*Label, const char* Suffix) {
    for (int i = 1; i <= 2; ++i)
      Orva_Cursors[static_cast<std::size_t>(i)].*Label =
          dynamic_cast<TLabel*>(Ctl("Lbl_Cursor" + std::to_string(i) + Suffix));
  }
  // The Compute menu opened (its panel up), the pointer elsewhere.
  void Open_Compute_Menu() {
    Flg_Menu.NoMenu = 4;
    Ctl("Pnl_Compute")->SetVisible(true);
    Ctl("Pnl_MD_Compute")->SetVisible(true);
  }

  TMain_Scr* Form = nullptr;
  std::vector<std::string> Messages;
  std::function<int()> Saved_Reformat;
};

}  // namespace

// ---- Compute menu ----

// Every button gives its mode, removes the cursors or keeps them, closes the menu and
// posts a restart.
TEST_F(ComputeFilters, ComputeButtonsGiveTheirModes) {
  struct TCase {
    const char* Button;
    Integer Mpx;
    Integer Mode;
    bool Keeps_Cursors;
  };
  const TCase Cases[] = {
      {"Btn_Compute_Profile", 0, 0, false},
      {"Btn_Compute_Echo", 0, 1, false},
      {"Btn_Compute_Energy", 0, 2, false},
      {"Btn_Compute_Profile_And_Echo", 0, 30, false},
      {"Btn_Compute_Profile_And_Energy", 0, 31, false},
      {"Btn_Compute_Profile_And_Gate_FFT", 0, 32, false},
      {"Btn_Compute_Profile_And_Vt", 0, 33, true},
      {"Btn_Compute_Profile_And_Flow", 0, 36, true},
      {"Btn_Compute_Profile_Histo", 0, 37, false},
      {"Btn_Compute_Echo_Histo", 0, 38, false},
      {"Btn_Compute_Energy_Histo", 0, 39, false},
      {"Btn_Compute_Profile_And_Time_Space", 0, 50, true},
      // VIZ: two receivers (bits 2..3 = 01), three (11).
      {"Btn_Compute_Md_Freq", 0x4, 40, false},
      {"Btn_Compute_Md_Echo", 0x4, 41, false},
      {"Btn_Compute_Md_Velocity_Comp", 0x4, 42, false},
      {"Btn_Compute_Md_Velocity_Mod", 0x4, 43, false},
      {"Btn_Compute_Md_Freq", 0xC, 60, false},
      {"Btn_Compute_Md_Velocity_Mod", 0xC, 63, false},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(std::string(C.Button) + " " + std::to_string(C.Mode));
    Mpx_Mode = C.Mpx;
    Measured_Data = 1;
    Execution_Code = 0;
    Cursor_On_Gate[1] = 100;
    for (int i = 1; i <= 4; ++i) Orva_Cursors[static_cast<std::size_t>(i)] = TOrva_Cursors{};
    Orva_Nb_Cursors = 0;
    Fake_Cursor(2, 1);
    Open_Compute_Menu();
    Click(C.Button);
    EXPECT_EQ(Measured_Data, C.Mode);
    EXPECT_EQ(Execution_Code, 2);
    EXPECT_EQ(Orva_Cursors[2].Orva_Curve, C.Keeps_Cursors ? 1 : -1);
    EXPECT_EQ(Flg_Menu.NoMenu, 0);
    EXPECT_FALSE(Ctl("Pnl_Compute")->Visible());
    EXPECT_EQ(Btn(C.Button)->Status(), Btn_Off);
  }
  EXPECT_TRUE(Messages.empty());
}

// In assisted mode with the correction on, both warnings come in order; the spectrum
// then takes one profile per spectrum over the full Nyquist range, and its cursor
// (450 beyond 400 gates) goes to the middle gate.
TEST_F(ComputeFilters, GateSpectrumLeavesAssistedModeAndTheCorrection) {
  Assisted_Mode = true;
  Aliasing_Ctrl_1 = 0x3;
  Nb_Tir_FFT = 256;
  Coded_Value_To_Velocity = 0.5;
  Cursor_On_Gate[1] = 450;
  Btn("Btn_Show_Cursors")->SetStatus(Btn_Off);
  Click("Btn_Compute_Profile_And_Gate_FFT");
  ASSERT_EQ(Messages.size(), 2u);
  EXPECT_EQ(Messages[0], "Warning|Assisted mode will be disabled|and some parameters may change");
  EXPECT_EQ(Messages[1], "Warning|The auto correction of the aliasing|will be disabled");
  EXPECT_FALSE(Assisted_Mode);
  EXPECT_EQ(Aliasing_Ctrl_1, 0x2);
  EXPECT_EQ(Nprf, 256);
  EXPECT_EQ(Scale_Angle, 3141);
  EXPECT_EQ(Velocity_Prf, 6400);  // 0.5 x 12800
  EXPECT_EQ(Cursor_On_Gate[1], 200);
  EXPECT_EQ(Btn("Btn_Show_Cursors")->Status(), Btn_On);
  EXPECT_EQ(Execution_Code, 2);
}

// With curve 1 on a plot and no cursor, the spectrum puts its cursor on that gate.
TEST_F(ComputeFilters, GateSpectrumAddsItsCursor) {
  Curves_On_Plot_1(1);
  Cursor_On_Gate[1] = 120;
  Click("Btn_Compute_Profile_And_Gate_FFT");
  EXPECT_EQ(Orva_Nb_Cursors, 1);
  EXPECT_EQ(Orva_Cursors[1].Orva_Curve, 1);
  EXPECT_EQ(Profil_Plot[1]->Cursors[static_cast<std::size_t>(Orva_Cursors[1].No_Cursor)].On_Gate, 120);
}

TEST_F(ComputeFilters, FlowRateAndHistogramRefusals) {
  Measured_Data = 30;
  Doppler_Angle = 0;
  Click("Btn_Compute_Profile_And_Flow");
  ASSERT_EQ(Messages.size(), 1u);
  EXPECT_EQ(Messages[0], "Warning|The Doppler angle is not defined correctly|Please set a value different from 0");
  EXPECT_EQ(Measured_Data, 30);
  EXPECT_EQ(Execution_Code, 0);
  // Model 5000 in group acquisition: the profile histogram is refused, the current
  // mode restarts.
  Messages.clear();
  Kel_Model = 5000;
  KEL5000_Mod_Fct1 = 1;
  Click("Btn_Compute_Profile_Histo");
  ASSERT_EQ(Messages.size(), 1u);
  EXPECT_EQ(Messages[0], "Sorry|This display is only available|in single channel mode");
  EXPECT_EQ(Measured_Data, 30);
  EXPECT_EQ(Execution_Code, 2);
  KEL5000_Mod_Fct1 = 0;  // single channel
  Click("Btn_Compute_Profile_Histo");
  EXPECT_EQ(Measured_Data, 37);
}

// In playback the recording is rebuilt for the flow rate first; a file too old or no
// memory keeps the previous mode, and without memory the playback ends.
TEST_F(ComputeFilters, FlowRateInPlaybackFollowsTheReformat) {
  struct TCase {
    int Answer;
    Integer Mode;
    Integer Command;
    size_t Messages;
  };
  for (const TCase& C : {TCase{0, 36, 2, 0}, TCase{-2, 31, 2, 1}, TCase{-3, 31, 6, 1}}) {
    SCOPED_TRACE(C.Answer);
    Cine_Mode = true;
    Measured_Data = 31;
    Execution_Code = 0;
    Messages.clear();
    int Calls = 0;
    Services::File.Reformat_For_Flow_Rate = [&] {
      ++Calls;
      EXPECT_EQ(Measured_Data, 36);
      return C.Answer;
    };
    Click("Btn_Compute_Profile_And_Flow");
    EXPECT_EQ(Calls, 1);
    EXPECT_EQ(Measured_Data, C.Mode);
    EXPECT_EQ(Execution_Code, C.Command);
    EXPECT_EQ(Messages.size(), C.Messages);
  }
}

// The parameter panels of the modes write their words and restart.
TEST_F(ComputeFilters, ModeParameterPanels) {
  FFT_Ctrl_1 = 0x7000 | 64;
  auto* Combo = dynamic_cast<TComboBox*>(Ctl("Combo_Nbp_FFT"));
  Combo->SetItemIndex(2);
  Combo->OnChange(Combo);
  EXPECT_EQ(Nb_Tir_FFT, 256);
  EXPECT_EQ(FFT_Ctrl_1, 0x7000 | 256);
  EXPECT_EQ(Execution_Code, 2);
  Btn("Btn_FFT_Window")->SetStatus(Btn_Off);
  Click("Btn_FFT_Window");  // on
  EXPECT_EQ(FFT_Ctrl_1 & 0x1000, 0x1000);
  EXPECT_EQ(Window_Gate_FFT, 1);
  Click("Btn_FFT_Window");  // off
  EXPECT_EQ(FFT_Ctrl_1, 0x6000 | 256);
  EXPECT_EQ(Window_Gate_FFT, 0);

  Enter("Btn_Histo_Nb_Classes", 64);
  EXPECT_EQ(Histo_Nb_Classes, 64);
  Enter("Btn_Ft_Time_Scale", 2.5);
  EXPECT_EQ(FT_Time_Scale, 2500);
  Enter("Btn_Ft_Time_Scale", 0.0125);  // 12.5 ms: halves go to even
  EXPECT_EQ(FT_Time_Scale, 12);
  Enter("Btn_Flow_Scale", 300);
  EXPECT_EQ(Flow_Scale, 300);

  Ctrl_Flow_Rate = 0x10 | 2;
  Click("Btn_Flow_Unit_l_min");
  EXPECT_EQ(Ctrl_Flow_Rate, 0x10 | 1);
  Click("Btn_Flow_Unit_ml_min");
  EXPECT_EQ(Ctrl_Flow_Rate, 0x10);
  Click("Btn_Flow_Unit_dl_s");
  EXPECT_EQ(Ctrl_Flow_Rate, 0x12);
  Btn("Btn_Flow_Rate_Mirror")->SetStatus(Btn_On);
  Click("Btn_Flow_Rate_Mirror");  // off
  EXPECT_EQ(Ctrl_Flow_Rate, 0x2);
  Click("Btn_Flow_Rate_Mirror");  // on
  EXPECT_EQ(Ctrl_Flow_Rate, 0x12);
}

// ---- Filters menu and panels ----

TEST_F(ComputeFilters, FilterSwitchesWriteTheBlockAtOnce) {
  Btn("Btn_MoveAver")->SetStatus(Btn_Off);
  Click("Btn_MoveAver");
  EXPECT_EQ(Filter_Selected, 1);
  EXPECT_EQ(Parameter::Read_Para_Slot(1, 36), 1);
  EXPECT_EQ(Execution_Code, 2);
  Btn("Btn_Mediane")->SetStatus(Btn_Off);
  Click("Btn_Mediane");
  EXPECT_EQ(Filter_Selected, 2);
  Click("Btn_Mediane");  // off
  EXPECT_EQ(Filter_Selected, 0);
  EXPECT_EQ(Parameter::Read_Para_Slot(1, 36), 0);
}

// Cancel of the filter panel puts back the lengths and the zero rejection as they
// were when it opened, in the globals and in the block; Accept keeps them. With no
// filter chosen the count changes no length but both are stored.
TEST_F(ComputeFilters, FilterPanelCancelUndoesItsChanges) {
  for (const bool Cancel : {true, false}) {
    SCOPED_TRACE(Cancel);
    Filter_Selected = 1;
    Moveaver_Used_Profiles = 10;
    Mediane_Used_Profiles = 5;
    Zero_Rejected = 0;
    Application->SetPumpHook([&](long) {
      if (!Ctl("Pnl_Filters_Define")->Visible()) return;
      Enter("Btn_Filter_Used_Profiles", 20);
      Btn("Btn_MoveAver_Zero_Reject")->SetStatus(Btn_Off);
      Click("Btn_MoveAver_Zero_Reject");
      EXPECT_EQ(Parameter::Read_Para_Slot(1, 37), 20);
      EXPECT_EQ(Parameter::Read_Para_Slot(1, 38), 1);
      Click(Cancel ? "Btn_Filters_Define_Cancel" : "Btn_Filters_Define_Accept");
    });
    Click("Btn_Filters_Settings");
    Application->SetPumpHook(nullptr);
    EXPECT_EQ(Moveaver_Used_Profiles, Cancel ? 10 : 20);
    EXPECT_EQ(Zero_Rejected, Cancel ? 0 : 1);
    EXPECT_EQ(Parameter::Read_Para_Slot(1, 37), Cancel ? 10 : 20);
    EXPECT_EQ(Parameter::Read_Para_Slot(1, 38), Cancel ? 0 : 1);
    EXPECT_EQ(Execution_Code, 2);
  }
  Filter_Selected = 0;
  Moveaver_Used_Profiles = 10;
  Mediane_Used_Profiles = 5;
  Enter("Btn_Filter_Used_Profiles", 30);
  EXPECT_EQ(Moveaver_Used_Profiles, 10);
  EXPECT_EQ(Mediane_Used_Profiles, 5);
  EXPECT_EQ(Parameter::Read_Para_Slot(1, 37), 10);
  EXPECT_EQ(Parameter::Read_Para_Slot(1, 54), 5);
}

// Each control of the de-aliasing panel and the bits it writes.
TEST_F(ComputeFilters, AliasingControlsWriteTheirBits) {
  struct TCase {
    const char* Control;
    double Value;  // value buttons; < 0 for a click
    Integer A1, A2;
  };
  Aliasing_Ctrl_1 = 0;
  Aliasing_Ctrl_2 = 0;
  const TCase Cases[] = {
      {"Btn_Alia_Method_Jump", -1, 0x4, 0},
      {"Btn_Alia_Method_Prf", -1, 0x0, 0},
      {"Btn_Alia_x3", -1, 30 << 8, 0},
      {"Btn_Alia_x1", -1, 15 << 8, 0},
      {"Btn_Alia_Refer_Filter", -1, (15 << 8) | 0x10, 0},
      {"Btn_Alia_Med_Filtering", -1, (15 << 8) | 0x30, 0},
      {"Btn_Alia_MA_Filtering", -1, (15 << 8) | 0x10, 0},
      {"Btn_Alia_Refer_Filter_Length", 12, (12 << 16) | (15 << 8) | 0x10, 0},
      {"Btn_Alia_Multi_Jump_Filter", -1, (1 << 24) | (12 << 16) | (15 << 8) | 0x10, 0},
      {"Btn_alia_Jump_Filter_Length", 7, (7 << 25) | (1 << 24) | (12 << 16) | (15 << 8) | 0x10, 0},
      {"Btn_Alia_Show_Corrected", -1, (7 << 25) | (1 << 24) | (12 << 16) | (15 << 8) | 0x10, 0x2},
      {"Btn_Alia_Show_Reference", -1, (7 << 25) | (1 << 24) | (12 << 16) | (15 << 8) | 0x10, 0x6},
      {"Btn_Alia_Show_Uncorrected", -1, (7 << 25) | (1 << 24) | (12 << 16) | (15 << 8) | 0x10, 0x7},
      {"Btn_alia_Hyster_Jump", 50, (7 << 25) | (1 << 24) | (12 << 16) | (15 << 8) | 0x10, (50 << 16) | 0x7},
      {"Btn_alia_Refer_Gate", 300, (7 << 25) | (1 << 24) | (12 << 16) | (15 << 8) | 0x10, (50 << 16) | (300 << 6) | 0x7},
      {"Btn_alia_Jump_Scale", 15, (7 << 25) | (1 << 24) | (12 << 16) | (15 << 8) | 0x10,
       (15 << 24) | (50 << 16) | (300 << 6) | 0x7},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Control);
    if (C.Value < 0)
      Click(C.Control);
    else
      Enter(C.Control, C.Value);
    EXPECT_EQ(Aliasing_Ctrl_1, C.A1);
    EXPECT_EQ(Aliasing_Ctrl_2, C.A2);
  }
  EXPECT_EQ(Val("Btn_alia_Jump_Scale")->Max(), 15);
}

// Enabling the dual-PRF correction with 101 emissions per profile raises them to 102.
TEST_F(ComputeFilters, EnableMakesTheEmissionCountEven) {
  Nprf = 101;
  Btn("Btn_Aliasing_Auto_Correct")->SetStatus(Btn_Off);
  Click("Btn_Aliasing_Auto_Correct");
  EXPECT_EQ(Aliasing_Ctrl_1 & 2, 2);
  EXPECT_EQ(Nprf, 102);
  ASSERT_EQ(Messages.size(), 1u);
  EXPECT_EQ(Messages[0],
            "WARNING|The number of emissions/profile will be increased by 1|as it is an odd number(only even numbers are "
            "allowed");
  Aliasing_Ctrl_1 |= 1;
  Click("Btn_Aliasing_Auto_Correct");  // off: active and on cleared
  EXPECT_EQ(Aliasing_Ctrl_1 & 3, 0);
}

TEST_F(ComputeFilters, AliasingAccept) {
  struct TCase {
    const char* Name;
    Integer A1, A2, Scale;
    Integer Exit, A1_After, A2_After;
    size_t Messages;
  };
  const TCase Cases[] = {
      // Correction off: accepted as it is.
      {"off", 0x0, 0x7, 3141, 1, 0x0, 0x7, 0},
      // Dual PRF at a scale factor of 0.5: refused, switched off, closed as cancelled.
      {"dual PRF at 0.5", 0x3, 0x7, 1570, 2, 0x0, 0x7, 1},
      // Dual PRF at full range: bit 0 -> 3, bit 2 -> 5, bit 4 as it was.
      {"dual PRF", 0x3, 0x5 | 0x10, 3141, 1, 0x3, 0x5 | 0x10 | 0x08 | 0x20, 0},
      {"dual PRF, bit 4 kept clear", 0x3, 0x2, 3141, 1, 0x3, 0x2, 0},
      // Jump with the corrected profile hidden: the panel stays open.
      {"jump, corrected hidden", 0x7, 0x1, 3141, 0, 0x7, 0x1, 1},
      // Jump: bit 0 -> 3, then bit 5 cleared.
      {"jump", 0x7, 0x7 | 0x20, 1570, 1, 0x7, 0x7 | 0x08, 0},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    Aliasing_Ctrl_1 = C.A1;
    Aliasing_Ctrl_2 = C.A2;
    Scale_Angle = C.Scale;
    Nprf = 64;
    Exit_Panel = 0;
    Messages.clear();
    Click("Btn_Aliasing_Define_Accept");
    EXPECT_EQ(Exit_Panel, C.Exit);
    EXPECT_EQ(Aliasing_Ctrl_1, C.A1_After);
    EXPECT_EQ(Aliasing_Ctrl_2, C.A2_After);
    EXPECT_EQ(Messages.size(), C.Messages);
    EXPECT_EQ(Btn("Btn_Aliasing_Define_Accept")->Status(), Btn_Off);
  }
  // VIZ 3D: the three receivers' scales must all be full.
  Mpx_Mode = 0xC;
  Aliasing_Ctrl_1 = 0x3;
  MD_Scale_Angle_Tr1 = MD_Scale_Angle_Tr2 = 3141;
  MD_Scale_Angle_Tr3 = 785;
  Click("Btn_Aliasing_Define_Accept");
  EXPECT_EQ(Exit_Panel, 2);
}

// The panel cannot be opened in assisted mode; otherwise it opens modally on the
// stored block, its Cancel reloads the globals from it, and a restart follows.
TEST_F(ComputeFilters, AliasingPanelOpensOutsideAssistedModeAndCancels) {
  Assisted_Mode = true;
  Click("Btn_Alia_Define");
  ASSERT_EQ(Messages.size(), 1u);
  EXPECT_EQ(Messages[0], "WARNING|The auto correction is not available in|assisted mode");
  EXPECT_EQ(Execution_Code, 0);
  Assisted_Mode = false;
  Aliasing_Ctrl_1 = 0x2;
  bool Was_Shown = false;
  Application->SetPumpHook([&](long) {
    if (Was_Shown || !Ctl("Pnl_Aliasing_Define")->Visible()) return;
    Was_Shown = true;
    Click("Btn_Alia_Method_Jump");
    Click("Btn_Aliasing_Define_Cancel");
  });
  Click("Btn_Alia_Define");
  EXPECT_TRUE(Was_Shown);
  EXPECT_EQ(Aliasing_Ctrl_1, 0x2);
  EXPECT_EQ(Exit_Panel, 2);
  EXPECT_EQ(Execution_Code, 2);
}

// ---- Cursors ----

TEST_F(ComputeFilters, CursorsMenu) {
  Curves_On_Plot_1(2);
  Nb_Gates = 400;
  Affi_Kel::Update_Button_Value();
  // One add button per displayed curve.
  ASSERT_TRUE(Form->Btn_Add_Cursor[1]->Visible());
  EXPECT_TRUE(Form->Btn_Add_Cursor[2]->Visible());
  EXPECT_FALSE(Form->Btn_Add_Cursor[3]->Visible());
  EXPECT_FALSE(Ctl("Lbl_Remove_Cursor")->Visible());
  EXPECT_FALSE(Ctl("Pnl_Cursors_Values")->Visible());
  // Three cursors, each at Nb_Gates div (n + 2): 200, 133, 100; the fourth at 80.
  const int Gates[4] = {200, 133, 100, 80};
  for (int n = 0; n < 4; ++n) {
    Form->Btn_Add_Cursor[1]->MouseDown(mbLeft, 0, 2, 2);
    const auto& S = Orva_Cursors[static_cast<std::size_t>(n + 1)];
    EXPECT_EQ(Profil_Plot[1]->Cursors[static_cast<std::size_t>(S.No_Cursor)].On_Gate, Gates[n]) << n;
  }
  EXPECT_EQ(Orva_Nb_Cursors, 4);
  Form->Btn_Add_Cursor[2]->MouseDown(mbLeft, 0, 2, 2);  // a fifth: refused
  EXPECT_EQ(Orva_Nb_Cursors, 4);
  // The read-out panel holds the four value panels side by side.
  const int W = Ctl("Pnl_Cursor1_Values")->Width();
  EXPECT_TRUE(Ctl("Pnl_Cursors_Values")->Visible());
  EXPECT_EQ(Ctl("Pnl_Cursors_Values")->Width(), 4 * (W + 10) + 10);
  EXPECT_EQ(Ctl("Pnl_Cursor1_Values")->Height(), 39);
  EXPECT_EQ(Ctl("Pnl_Cursors_Values")->Height(), 39 + 20);
  EXPECT_EQ(Ctl("Pnl_Cursors")->Height(), Ctl("Btn_Show_Cursors_Stat")->Top() + Ctl("Btn_Show_Cursors_Stat")->Height() + 10);
  if (const char* Gallery = std::getenv("ORVA_PANEL_GALLERY"))  // the menu as the operator sees it
    for (const char* P : {"Pnl_Cursors", "Pnl_Cursors_Values"}) {
      Form->Show();
      Ctl(P)->SetVisible(true);
      Ctl(P)->BringToFront();
      Ctl(P)->Repaint();
      for (int k = 0; k < 3; ++k) Application->ProcessMessages();
      Ctl(P)->Widget()->grab().save(QDir(Gallery).filePath(QString(P) + "_4_cursors.png"));
    }
  // Slot 1 removed, one added: it takes slot 1, drawn in colour entry 4 (3 in use
  // before it), while slot 1's buttons use entry 1.
  Form->Btn_Remove_Cursor[1]->MouseDown(mbLeft, 0, 2, 2);
  EXPECT_EQ(Orva_Nb_Cursors, 3);
  EXPECT_FALSE(Form->Btn_Remove_Cursor[1]->Visible());
  Form->Btn_Add_Cursor[2]->MouseDown(mbLeft, 0, 2, 2);
  EXPECT_EQ(Orva_Cursors[1].Orva_Curve, 2);
  EXPECT_EQ(Profil_Plot[1]->Cursors[static_cast<std::size_t>(Orva_Cursors[1].No_Cursor)].Color,
            static_cast<TColor>(Color_Channel[4]));
  EXPECT_EQ(Form->Btn_Remove_Cursor[1]->Color_Button_Off(), static_cast<TColor>(Color_Channel[1]));
  // Statistics on: value panels 95 high, the read-out panel down to its reset button.
  Click("Btn_Show_Cursors_Stat");
  EXPECT_TRUE(Show_Cursors_Stat);
  EXPECT_EQ(Ctl("Pnl_Cursor1_Values")->Height(), 95);
  EXPECT_EQ(Ctl("Pnl_Cursors_Values")->Height(),
            Ctl("Btn_Cursor_Stat_Reset")->Top() + Ctl("Btn_Cursor_Stat_Reset")->Height() + 10);
  // Read-outs off: the menu shrinks to its switch.
  Click("Btn_Show_Cursors");
  EXPECT_FALSE(Show_Cursors);
  EXPECT_FALSE(Ctl("Pnl_Cursors_Values")->Visible());
  EXPECT_EQ(Ctl("Pnl_Cursors")->Height(), Ctl("Btn_Show_Cursors")->Top() + Ctl("Btn_Show_Cursors")->Height() + 10);
}

// Gate spectrum, V(t) and flow rate need their cursors: "Show cursors" stays on.
TEST_F(ComputeFilters, ShowCursorsHeldOnInTheCursorModes) {
  for (const Integer Mode : {32, 33, 36}) {
    Measured_Data = Mode;
    Show_Cursors = true;
    Btn("Btn_Show_Cursors")->SetStatus(Btn_On);
    Click("Btn_Show_Cursors");
    EXPECT_EQ(Btn("Btn_Show_Cursors")->Status(), Btn_On) << Mode;
    EXPECT_TRUE(Show_Cursors) << Mode;
  }
}

// After a set-up a cursor stays only on a display curve both in use (Status bit 0)
// and displayed (bit 1): a curve with either bit clear is not drawn, so its cursor
// goes with its plot cursor. Curve n carries cursor slot n.
TEST_F(ComputeFilters, CursorsStayOnlyOnCurvesInUseAndDisplayed) {
  struct Case {
    Integer Status;
    bool Kept;
  };
  const Case Cases[] = {{3, true}, {1, false}, {2, false}, {0, false}};
  Curves_On_Plot_1(4);
  for (int n = 1; n <= 4; ++n) Affi_Kel::Add_Cursor(n, 10 * n);
  ASSERT_EQ(Orva_Nb_Cursors, 4);
  for (int n = 1; n <= 4; ++n) {
    ASSERT_EQ(Orva_Cursors[static_cast<std::size_t>(n)].Orva_Curve, n);
    Orva_Curves[static_cast<std::size_t>(n)].Status = Cases[n - 1].Status;
  }
  Affi_Kel::Remove_Cursors_Off_Shown_Curves();
  int Kept = 0;
  for (int n = 1; n <= 4; ++n) {
    const Case& C = Cases[n - 1];
    Kept += C.Kept;
    EXPECT_EQ(Orva_Cursors[static_cast<std::size_t>(n)].Orva_Curve, C.Kept ? n : -1) << "curve status " << C.Status;
  }
  EXPECT_EQ(Orva_Nb_Cursors, Kept);
  EXPECT_EQ(Profil_Plot[1]->Nb_Cursors(), Kept);
}

// A new cursor's gate is at least 1 with very few gates.
TEST_F(ComputeFilters, NewCursorGateIsAtLeastOne) {
  Nb_Gates = 1;
  Curves_On_Plot_1(1);
  Affi_Kel::Update_Button_Value();
  Form->Btn_Add_Cursor[1]->MouseDown(mbLeft, 0, 2, 2);
  EXPECT_EQ(Profil_Plot[1]->Cursors[static_cast<std::size_t>(Orva_Cursors[1].No_Cursor)].On_Gate, 1);
}

// In gate spectrum a moved first cursor restarts once per change of gate; in flow
// rate the read-out gives the pipe's diameter.
TEST_F(ComputeFilters, CursorReadOuts) {
  Curves_On_Plot_1(1);
  Measured_Data = 32;
  Cursor_On_Gate[1] = 50;
  Affi_Kel::Add_Cursor(1, 50);
  TKel_Plot* P = Profil_Plot[1];
  const auto No = static_cast<std::size_t>(Orva_Cursors[1].No_Cursor);
  EXPECT_EQ(Affi_Kel::Update_Affi_Cursors(), 0);
  EXPECT_EQ(Execution_Code, 0);
  P->Cursors[No].On_Gate = 60;
  EXPECT_EQ(Affi_Kel::Update_Affi_Cursors(), 0);
  EXPECT_EQ(Execution_Code, 2);
  EXPECT_EQ(Cursor_On_Gate[1], 60);
  Execution_Code = 0;
  EXPECT_EQ(Affi_Kel::Update_Affi_Cursors(), 0);
  EXPECT_EQ(Execution_Code, 0);
  // Flow: entries 10 and 30 at 0.5 mm a gate: (20 + 1) x 0.5 = 10.5 mm.
  Measured_Data = 36;
  Cursor_On_Gate[1] = 10;
  Cursor_On_Gate[2] = 30;
  Cst_Debit_1 = 0.5;
  EXPECT_EQ(Affi_Kel::Update_Affi_Cursors(), 0);
  EXPECT_EQ(Flow_Diameter, 105);
  EXPECT_EQ(dynamic_cast<TLabel*>(Ctl("Lbl_Flow_Rate_Diameter"))->Caption(), "D = 10.5mm");
  EXPECT_EQ(Execution_Code, 0);
}

// Flow rate with de-aliasing: the pipe cursors stand on the corrected profile (curve
// 2), the raw aliased profile is curve 1. Each read-out gives the value of the curve
// its cursor stands on, as drawn, with that curve's legend and unit.
TEST_F(ComputeFilters, FlowCursorsReadTheCurveTheyStandOn) {
  Curves_On_Plot_1(2);
  struct TGate {
    int Gate;
    double Raw, Corrected;
  };
  const TGate Gates[] = {{10, -1098.4, 2401.6}, {30, -928.4, 2571.6}};
  for (const TGate& G : Gates) {
    Orva_Curves[1].Y[static_cast<std::size_t>(G.Gate)] = G.Raw;
    Orva_Curves[2].Y[static_cast<std::size_t>(G.Gate)] = G.Corrected;
  }
  Orva_Curves[1].Y_Legende = "Raw = ";
  Orva_Curves[2].Y_Legende = "Corrected = ";
  Orva_Curves[2].Y_Unit = "mm/s";
  Bind_Read_Outs(&TOrva_Cursors::Y_Lbl_Value, "_Value");
  Measured_Data = 36;
  Show_Cursors = true;
  Cursor_On_Gate[1] = 10;
  Cursor_On_Gate[2] = 30;
  Affi_Kel::Add_Cursor(2, 10);
  Affi_Kel::Add_Cursor(2, 30);
  Affi_Kel::Update_Affi_Cursors();
  EXPECT_EQ(Orva_Cursors[1].Y_Value, 2401.6);
  EXPECT_EQ(Orva_Cursors[2].Y_Value, 2571.6);
  EXPECT_EQ(dynamic_cast<TLabel*>(Ctl("Lbl_Cursor1_Value"))->Caption(), "Corrected = 2401.6 mm/s");
  EXPECT_EQ(dynamic_cast<TLabel*>(Ctl("Lbl_Cursor2_Value"))->Caption(), "Corrected = 2571.6 mm/s");
}

// Gate spectrum: a cursor on the profile (plot 1) reads the depth of its gate, a
// cursor on the spectrum (plot 2) the velocity of its point, each with its curve's
// legend and unit.
TEST_F(ComputeFilters, GateSpectrumReadOutsFollowTheirPlot) {
  Curves_On_Plot_1(1);
  auto& Spectrum = Orva_Curves[2];
  Spectrum.Kel_Plot = Profil_Plot[2];
  Spectrum.No_Curve_Kel_Plot = 1;
  Spectrum.Status = 3;
  Spectrum.Nb_Values = 64;
  Profil_Plot[2]->XY_Curves[1].Nb_Points = 64;
  Orva_Curves[1].X_Legende = "Depth = ";
  Orva_Curves[1].X_Unit = " mm";
  Spectrum.X_Legende = "Velocity = ";
  Spectrum.X_Unit = "mm/s";
  for (int i = 1; i <= 64; ++i) {
    Depths[static_cast<std::size_t>(i)] = 3.0 + 0.5 * (i - 1);
    FFT_Velocities[static_cast<std::size_t>(i)] = -630.0 + 20.0 * (i - 1);
  }
  Bind_Read_Outs(&TOrva_Cursors::X_Lbl_Value, "_Depth");
  Measured_Data = 32;
  Show_Cursors = true;
  Cursor_On_Gate[1] = 10;
  Affi_Kel::Add_Cursor(1, 10);
  Affi_Kel::Add_Cursor(2, 40);
  Affi_Kel::Update_Affi_Cursors();
  // Gate 10: 3 + 9 x 0.5 = 7.5 mm; point 40: -630 + 39 x 20 = 150 mm/s.
  EXPECT_EQ(dynamic_cast<TLabel*>(Ctl("Lbl_Cursor1_Depth"))->Caption(), "Depth = 7.5 mm");
  EXPECT_EQ(dynamic_cast<TLabel*>(Ctl("Lbl_Cursor2_Depth"))->Caption(), "Velocity = 150.0 mm/s");
  EXPECT_EQ(Execution_Code, 0);
}

// ---- plot gestures ----

TEST_F(ComputeFilters, VelocityOffsetFromADraggedScale) {
  TKel_Plot* P = Profil_Plot[1];
  auto& R = P->XY_Curves[static_cast<std::size_t>(P->Ref_Curve())];
  struct TCase {
    double Vmin, Range;
    Integer Offset;
  };
  // (2 Ymin + R) x (-127) / R: -100..300 gives -63.5 -> -64; symmetric 0; from 0 -127;
  // a zero range leaves the offset.
  for (const TCase& C : {TCase{-100, 400, -64}, TCase{-250, 500, 0}, TCase{0, 300, -127}, TCase{10, 0, -127}}) {
    R.Vmin_Y = C.Vmin;
    R.Range_Y = C.Range;
    Execution_Code = 0;
    Form->Velocity_Offset_Changed(P);
    EXPECT_EQ(Velocity_Offset, C.Offset) << C.Vmin << " " << C.Range;
    EXPECT_EQ(Execution_Code, 2);
  }
}

// Model 5000 in group acquisition: the window follows the channel's Nyquist velocity
// V = Round(s x 1000 x c / (T x 4 pi x F x cos a)); with s 3141, c 1480 m/s, T 1000 us,
// F 4000 kHz and a 0: 4648680000 / 50265482.46 = 92.48 -> 92 mm/s.
TEST_F(ComputeFilters, VelocityOffsetOfAModel5000Group) {
  Kel_Model = 5000;
  Parameter::Size_Channel_Tables();
  KEL5000_Mod_Fct1 = 1;
  Current_Channel = 1;
  Sound_Speed = 1480;
  Prf_Periode_us = 1000;
  Freq_Emi = 4000;
  Parameter::Write_Para_Slot(1, 15, 3141);
  Parameter::Write_Para_Slot(1, 20, 0);
  TKel_Plot* P = Profil_Plot[1];
  auto& R = P->XY_Curves[static_cast<std::size_t>(P->Ref_Curve())];
  R.Range_Y = 400;
  R.Vmin_Y = -50;  // (92 - 50) x (-127) / 92 = -57.98 -> -58
  Form->Velocity_Offset_Changed(P);
  EXPECT_EQ(Velocity_Offset, -58);
  EXPECT_EQ(Parameter::Read_Para_Slot(1, 22), -58);
  R.Vmin_Y = -300;  // raised to -2 V = -184: (92 - 184) x (-127) / 92 = 127
  Form->Velocity_Offset_Changed(P);
  EXPECT_EQ(Velocity_Offset, 127);
  Freq_Emi = 0;  // no Nyquist velocity: the offset stays
  R.Vmin_Y = -50;
  Form->Velocity_Offset_Changed(P);
  EXPECT_EQ(Velocity_Offset, 127);
  EXPECT_EQ(Execution_Code, 2);
}

TEST_F(ComputeFilters, ScaleArrows) {
  AD_Vmax = 2048;
  struct TCase {
    Integer From;
    bool Up;
    Integer To;
  };
  for (const TCase& C : {TCase{2048, true, 2048}, TCase{1200, true, 2048}, TCase{512, true, 1024}, TCase{256, false, 256},
                         TCase{300, false, 150}, TCase{150, false, 150}}) {
    Module_Scale = C.From;
    if (C.Up)
      Form->Module_Scale_Up(Profil_Plot[1]);
    else
      Form->Module_Scale_Down(Profil_Plot[1]);
    EXPECT_EQ(Module_Scale, C.To) << C.From;
  }
  // The receivers' frequency scales: halving from 3141 stops at 196, doubling at 3141.
  Mpx_Mode = 0x4;
  MD_Scale_Angle_Tr2 = 3141;
  for (const Integer Expected : {1570, 785, 392, 196, 196}) {
    Form->MD_Scale_Angle_Down(Profil_Plot[2]);
    EXPECT_EQ(MD_Scale_Angle_Tr2, Expected);
  }
  for (const Integer Expected : {392, 784, 1568, 3136, 3141}) {
    Form->MD_Scale_Angle_Up(Profil_Plot[2]);
    EXPECT_EQ(MD_Scale_Angle_Tr2, Expected);
  }
  // A double-click on the depth axis in VIZ mode changes nothing, restarts nothing.
  Indice_First_Gate = 40;
  Indice_First_Gate_Min = 3;
  Execution_Code = 0;
  Form->First_Gate_Origin(Profil_Plot[1]);
  EXPECT_EQ(Indice_First_Gate, 40);
  EXPECT_EQ(Execution_Code, 0);
  Mpx_Mode = 0;
  Form->First_Gate_Origin(Profil_Plot[1]);
  EXPECT_EQ(Indice_First_Gate, 3);
  EXPECT_EQ(Execution_Code, 2);
}

// ---- refresh of the menus ----

// The current compute mode in lime, the others white; 34 has no button.
TEST_F(ComputeFilters, ComputeMenuMarksTheCurrentMode) {
  const std::pair<Integer, const char*> Table[] = {
      {0, "Btn_Compute_Profile"},           {1, "Btn_Compute_Echo"},
      {2, "Btn_Compute_Energy"},            {30, "Btn_Compute_Profile_And_Echo"},
      {31, "Btn_Compute_Profile_And_Energy"}, {32, "Btn_Compute_Profile_And_Gate_FFT"},
      {33, "Btn_Compute_Profile_And_Vt"},   {36, "Btn_Compute_Profile_And_Flow"},
      {37, "Btn_Compute_Profile_Histo"},    {38, "Btn_Compute_Echo_Histo"},
      {39, "Btn_Compute_Energy_Histo"},     {50, "Btn_Compute_Profile_And_Time_Space"}};
  for (const Integer Mode : {0, 1, 2, 30, 31, 32, 33, 36, 37, 38, 39, 50, 34}) {
    Measured_Data = Mode;
    Affi_Kel::Update_Button_Value();
    for (const auto& [M, Name] : Table)
      EXPECT_EQ(Btn(Name)->Caption_Color(), M == Mode ? TColor(0x00FF00) : TColor(0xFFFFFF)) << Mode << " " << Name;
  }
  EXPECT_EQ(Btn("Btn_Menu_Compute")->Tag_Str(), "Pnl_Compute");
  Mpx_Mode = 0x4;
  Measured_Data = 42;
  Affi_Kel::Update_Button_Value();
  EXPECT_EQ(Btn("Btn_Menu_Compute")->Tag_Str(), "Pnl_MD_Compute");
  EXPECT_EQ(Btn("Btn_Compute_Md_Velocity_Comp")->Caption(), "Velocities Vx, Vy");
  EXPECT_EQ(Btn("Btn_Compute_Md_Velocity_Comp")->Caption_Color(), TColor(0x00FF00));
  Mpx_Mode = 0xC;
  Affi_Kel::Update_Button_Value();
  EXPECT_EQ(Btn("Btn_Compute_Md_Velocity_Comp")->Caption(), "Velocities Vx, Vy, Vz");
}

// The Parameters menu of the shipped form: "Default parameters" at top 40, 40 high;
// the stack below its bottom (80) at 35 a row puts "Tigger parameters" (third) at
// 80 + 2 x 35 = 150 and "Sync signal definition" at 185; the menu is 80 + 10 + 3 x 35
// = 195 high with three rows, 230 with four. No two of its buttons touch.
TEST_F(ComputeFilters, ParametersAndToolsMenuStacks) {
  ASSERT_EQ(Ctl("Btn_Force_Default_Para")->Top(), 40);
  ASSERT_EQ(Ctl("Btn_Force_Default_Para")->Height(), 40);
  struct TCase {
    Integer Model;
    int Parameters_Height;
    std::vector<const char*> Tools;
    int Tools_Height;
  };
  const TCase Cases[] = {
      {3010, 195, {"Btn_Tgc_Define", "Btn_Artefact_Search", "Btn_Acquire_IQ", "Btn_Mes_Sound_Speed", "Btn_Mes_US_Field"}, 220},
      {4000, 230, {"Btn_Tgc_Define", "Btn_Acquire_IQ", "Btn_Mes_Sound_Speed", "Btn_Mes_US_Field", "Btn_Dynamic_Extender_2"}, 220},
      {5000, 230, {"Btn_Tgc_Define", "Btn_Acquire_IQ", "Btn_Mes_Sound_Speed", "Btn_Mes_US_Field"}, 180},
  };
  const char* All_Tools[] = {"Btn_Tgc_Define",      "Btn_Artefact_Search", "Btn_Acquire_IQ",
                             "Btn_Mes_Sound_Speed", "Btn_Mes_US_Field",    "Btn_Dynamic_Extender_2"};
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Model);
    Kel_Model = C.Model;
    Affi_Kel::Update_Button_Value();
    EXPECT_EQ(Ctl("Pnl_Parameters")->Height(), C.Parameters_Height);
    EXPECT_EQ(Ctl("Btn_KEL4000_SYnc_Def")->Visible(), C.Model != 3010);
    EXPECT_EQ(Ctl("Btn_Trigger_Parameters")->Top(), 150);
    if (C.Model != 3010) {
      EXPECT_EQ(Ctl("Btn_KEL4000_SYnc_Def")->Top(), 185);
    }
    std::vector<TControl*> Stack;
    for (const char* N : {"Btn_General_Parameters", "Btn_Force_Default_Para", "Btn_Save_Para", "Btn_Recall_Para",
                          "Btn_Trigger_Parameters", "Btn_KEL4000_SYnc_Def"})
      if (Ctl(N)->Visible()) Stack.push_back(Ctl(N));
    for (std::size_t i = 1; i < Stack.size(); ++i)
      EXPECT_GT(Stack[i]->Top(), Stack[i - 1]->Top() + Stack[i - 1]->Height()) << Stack[i]->Name() << " touches";
    EXPECT_LT(Stack.back()->Top() + Stack.back()->Height(), C.Parameters_Height);
    EXPECT_EQ(Ctl("Pnl_Tools")->Height(), C.Tools_Height);
    for (const char* T : All_Tools) {
      const auto It = std::find_if(C.Tools.begin(), C.Tools.end(), [T](const char* N) { return std::string(N) == T; });
      EXPECT_EQ(Ctl(T)->Visible(), It != C.Tools.end()) << T;
      if (It != C.Tools.end()) { EXPECT_EQ(Ctl(T)->Top(), 10 + 40 * int(It - C.Tools.begin())) << T; }
    }
    EXPECT_TRUE(Btn("Btn_Mes_Sound_Speed")->Disabled());
    EXPECT_TRUE(Btn("Btn_Mes_US_Field")->Disabled());
  }
  // The extender's caption follows its bit.
  Kel_Model = 4000;
  KEL4000_Mod_Fct1 = 0x10;
  Affi_Kel::Update_Button_Value();
  EXPECT_EQ(Btn("Btn_Dynamic_Extender_2")->Caption(), "Dynamic extender is ON");
  // The TGC value button: shown outside the sound-speed mode, there by the user's choice.
  EXPECT_TRUE(Ctl("Btn_Tgc_Opt_Off")->Visible());
  Measured_Data = 4;
  Sound_Speed_User_Para = false;
  Affi_Kel::Update_Button_Value();
  EXPECT_FALSE(Ctl("Btn_Tgc_Opt_Off")->Visible());
  // In playback "Define TGC" stays as the lock left it: hidden, the others move up.
  Measured_Data = 0;
  Cine_Mode = true;
  Ctl("Btn_Tgc_Define")->SetVisible(false);
  Affi_Kel::Update_Button_Value();
  EXPECT_FALSE(Ctl("Btn_Tgc_Define")->Visible());
  EXPECT_EQ(Ctl("Btn_Acquire_IQ")->Top(), 10);
  Cine_Mode = false;
  // VIZ: the stack's first two go, the menu is 60 high.
  Measured_Data = 0;
  Mpx_Mode = 0x4;
  Affi_Kel::Update_Button_Value();
  EXPECT_FALSE(Ctl("Btn_Tgc_Define")->Visible());
  EXPECT_EQ(Ctl("Pnl_Tools")->Height(), 60);
}

TEST_F(ComputeFilters, FiltersMenuRefresh) {
  Approx_TBP_us = 50000;
  Filter_Selected = 1;
  Moveaver_Used_Profiles = 20;
  Zero_Rejected = 1;
  Aliasing_Ctrl_1 = 0x2;
  Affi_Kel::Update_Button_Value();
  EXPECT_EQ(Btn("Btn_MoveAver")->Status(), Btn_On);
  EXPECT_EQ(Btn("Btn_Mediane")->Status(), Btn_Off);
  EXPECT_TRUE(Ctl("Btn_Filters_Settings")->Visible());
  EXPECT_EQ(Val("Btn_Filter_Used_Profiles")->Value(), 20);
  EXPECT_EQ(Val("Btn_Filter_Used_Profiles")->Max(), 1000);
  EXPECT_EQ(Btn("Btn_MoveAver_Zero_Reject")->Status(), Btn_On);
  const String Time = "[ 1.00 s ]";  // 0.05 s x 20 profiles
  EXPECT_EQ(dynamic_cast<TLabel*>(Ctl("Lbl_Filter_Average_Time"))->Caption(), Time);
  EXPECT_EQ(dynamic_cast<TLabel*>(Ctl("Lbl_Alia_Correction"))->Caption(), "ON");
  EXPECT_EQ(Ctl("Btn_MoveAver")->Top(), 40);
  EXPECT_EQ(Ctl("Btn_Filters_Settings")->Top(), 110);
  // Median: at most 32 profiles, no zero rejection.
  Filter_Selected = 2;
  Mediane_Used_Profiles = 9;
  Affi_Kel::Update_Button_Value();
  EXPECT_EQ(Val("Btn_Filter_Used_Profiles")->Max(), 32);
  EXPECT_FALSE(Ctl("Btn_MoveAver_Zero_Reject")->Visible());
  // No filter: the settings go, the label keeps its text; the gate spectrum hides the
  // de-aliasing line.
  Filter_Selected = 0;
  Measured_Data = 32;
  Affi_Kel::Update_Button_Value();
  EXPECT_FALSE(Ctl("Btn_Filters_Settings")->Visible());
  EXPECT_EQ(dynamic_cast<TLabel*>(Ctl("Lbl_Filter_Average_Time"))->Caption(), "[ 0.45 s ]");
  EXPECT_FALSE(Ctl("Btn_Alia_Define")->Visible());
  EXPECT_EQ(Ctl("Btn_MoveAver")->Top(), 5);
}

TEST_F(ComputeFilters, TracePanelsRefresh) {
  Measured_Data = 36;
  FT_Time_Scale = 2500;
  Flow_Scale = 40;
  Ctrl_Flow_Rate = 0x11;
  Affi_Kel::Update_Button_Value();
  EXPECT_TRUE(Ctl("Pnl_Flow_Parameters")->Visible());
  EXPECT_EQ(dynamic_cast<TLabel*>(Ctl("Lbl_Ft_Pnl_Title"))->Caption(), "Flow rate parameter");
  EXPECT_EQ(Val("Btn_Ft_Time_Scale")->Value(), 2.5);
  EXPECT_EQ(Val("Btn_Flow_Scale")->Value(), 40);
  EXPECT_EQ(Btn("Btn_Flow_Unit_l_min")->Status(), Btn_On);
  EXPECT_EQ(Btn("Btn_Flow_Unit_ml_min")->Status(), Btn_Off);
  EXPECT_EQ(Ctl("Pnl_Flow_Parameters")->Height(),
            Ctl("Lbl_Flow_Rate_Diameter")->Top() + Ctl("Lbl_Flow_Rate_Diameter")->Height() + 10);
  Measured_Data = 33;
  Affi_Kel::Update_Button_Value();
  EXPECT_EQ(dynamic_cast<TLabel*>(Ctl("Lbl_Ft_Pnl_Title"))->Caption(), "V(t) parameter");
  EXPECT_FALSE(Ctl("Btn_Flow_Scale")->Visible());
  EXPECT_EQ(Ctl("Pnl_Flow_Parameters")->Height(),
            Ctl("Btn_Ft_Time_Scale")->Top() + Ctl("Btn_Ft_Time_Scale")->Height() + 10);
  EXPECT_FALSE(Btn("Btn_Show_Cursors")->Disabled() == false);
  Measured_Data = 38;
  Histo_Nb_Classes = 32;
  Affi_Kel::Update_Button_Value();
  EXPECT_FALSE(Ctl("Pnl_Flow_Parameters")->Visible());
  EXPECT_TRUE(Ctl("Pnl_Histo_Parameters")->Visible());
  EXPECT_EQ(Val("Btn_Histo_Nb_Classes")->Value(), 32);
  Measured_Data = 32;
  Nb_Tir_FFT = 128;
  Window_Gate_FFT = 1;
  Affi_Kel::Update_Button_Value();
  EXPECT_TRUE(Ctl("Pnl_FFT_Parameters")->Visible());
  EXPECT_EQ(dynamic_cast<TComboBox*>(Ctl("Combo_Nbp_FFT"))->ItemIndex(), 1);
  EXPECT_EQ(Btn("Btn_FFT_Window")->Status(), Btn_On);
}

TEST_F(ComputeFilters, PreferencesRefresh) {
  Assisted_Mode = true;
  Affi_Kel::Update_Button_Value();
  EXPECT_EQ(Btn("Btn_Assisted_Mode")->Caption(), "Assisted mode is enabled");
  EXPECT_EQ(Btn("Btn_General_Parameters")->Caption(), "Assisted mode parameters");
  Assisted_Mode = false;
  Display_Info_Byte = 0x3;
  Adapt_PRF_Step = 25;
  Profil_Plot_Color_Ground = 0x123456;
  Affi_Kel::Update_Button_Value();
  EXPECT_EQ(Btn("Btn_General_Parameters")->Caption(), "Operating parameters");
  EXPECT_EQ(Btn("Btn_Never_Warn_Remove")->Status(), Btn_On);
  EXPECT_TRUE(Ctl("Btn_Adapt_PRF_Step")->Visible());
  EXPECT_EQ(Val("Btn_Adapt_PRF_Step")->Value(), 25);
  EXPECT_EQ(Btn("Btn_BackgroundColor")->Color_Button_Off(), TColor(0x123456));
  // Model 3010: the emission-frequency step where the USB period would be.
  EXPECT_TRUE(Ctl("Btn_Freq_Emi_Incr")->Visible());
  EXPECT_FALSE(Ctl("Btn_KEL4000_Interog_Periode")->Visible());
  EXPECT_EQ(Ctl("Btn_Freq_Emi_Incr")->Left(), Ctl("Btn_KEL4000_Interog_Periode")->Left());
  // Models 4000 and 5000: the USB transfer period instead.
  Kel_Model = 4000;
  Interog_Periode_ms = 30;
  Affi_Kel::Update_Button_Value();
  EXPECT_TRUE(Ctl("Btn_KEL4000_Interog_Periode")->Visible());
  EXPECT_FALSE(Ctl("Btn_Freq_Emi_Incr")->Visible());
  EXPECT_EQ(Val("Btn_KEL4000_Interog_Periode")->Value(), 30);
  EXPECT_EQ(Ctl("Btn_Pnl_Options_Pref_Accept")->Top(), Ctl("Btn_KEL4000_Interog_Periode")->Top());
  // Recording options; the skipped profiles are held doubled.
  Pre_Recorded_Nb_Profiles = 100;
  Nb_Profiles_Max_In_Block = 5000;
  Skip_Profiles = 6;
  Same_Default_Dir = true;
  Affi_Kel::Update_Button_Value();
  EXPECT_EQ(Val("Btn_Record_Pref_PreRecord")->Value(), 100);
  EXPECT_EQ(Val("Btn_Memory_Size")->Value(), 5000);
  EXPECT_EQ(Val("Btn_Skip_Profiles")->Value(), 3);
  EXPECT_EQ(Btn("Btn_Same_Default_Dir")->Status(), Btn_On);
  Kel_Model = 3000;
  Affi_Kel::Update_Button_Value();
  EXPECT_FALSE(Ctl("Btn_Show_Fast_Access_Para_Pnl")->Visible());
  // The floating PRF panel asked for (bit 1): its step box is the last row.
  EXPECT_EQ(Ctl("Pnl_Options_Preferences")->Height(),
            Ctl("Btn_Adapt_PRF_Step")->Top() + Ctl("Btn_Adapt_PRF_Step")->Height() + 20);
}

// The options panel of every model, with and without the floating PRF panel's step
// box: every control shown lies inside the panel, and "Close" covers none of them.
TEST_F(ComputeFilters, OptionsPanelCloseCoversNoOption) {
  for (Integer Model : {3000, 3010, 4000, 5000})
    for (Integer Byte : {0x0, 0x3}) {
      SCOPED_TRACE(testing::Message() << Model << " " << Byte);
      Kel_Model = Model;
      Display_Info_Byte = Byte;
      Affi_Kel::Update_Button_Value();
      auto* Panel = dynamic_cast<TWinControl*>(Ctl("Pnl_Options_Preferences"));
      const TControl* Close = Ctl("Btn_Pnl_Options_Pref_Accept");
      ASSERT_TRUE(Panel && Close);
      for (int i = 0; i < Panel->ControlCount(); ++i) {
        const TControl* C = Panel->Controls(i);
        if (!C->Visible()) continue;
        EXPECT_LE(C->Top() + C->Height(), Panel->Height()) << C->Name();
        EXPECT_LE(C->Left() + C->Width(), Panel->Width()) << C->Name();
        if (C == Close) continue;
        const bool Apart = C->Left() + C->Width() <= Close->Left() || Close->Left() + Close->Width() <= C->Left() ||
                           C->Top() + C->Height() <= Close->Top() || Close->Top() + Close->Height() <= C->Top();
        EXPECT_TRUE(Apart) << C->Name();
      }
    }
}

// Every control of these menus and panels that the operator can use has its handler.
TEST_F(ComputeFilters, FormWalkEveryControlIsBound) {
  std::vector<std::string> Unbound;
  std::function<void(TControl*)> Walk = [&](TControl* C) {
    if (auto* B = dynamic_cast<TNy_Button*>(C); B && !B->OnChange_State) Unbound.push_back(C->Name());
    if (auto* V = dynamic_cast<TNy_Value_Button*>(C); V && !V->OnNewValue) Unbound.push_back(C->Name());
    if (auto* X = dynamic_cast<TComboBox*>(C); X && !X->OnChange) Unbound.push_back(C->Name());
    if (auto* W = dynamic_cast<TWinControl*>(C))
      for (int i = 0; i < W->ControlCount(); ++i) Walk(W->Controls(i));
  };
  for (const char* P : {"Pnl_Compute", "Pnl_MD_Compute", "Pnl_Filters", "Pnl_Filters_Define", "Pnl_Aliasing_Define",
                        "Pnl_FFT_Parameters", "Pnl_Flow_Parameters", "Pnl_Histo_Parameters", "Pnl_Cursors",
                        "Pnl_Cursors_Values"})
    Walk(Ctl(P));
  // Btn_Nbp_FFT only frames its combo box.
  std::erase(Unbound, "Btn_Nbp_FFT");
  EXPECT_TRUE(Unbound.empty()) << ::testing::PrintToString(Unbound);
}

// The refresh writes these menus and panels in every mode without firing any of
// their handlers.
TEST_F(ComputeFilters, RefreshFiresNoHandler) {
  int Calls = 0;
  const TNotifyEvent Spy = [&Calls](TObject*) { ++Calls; };
  for (int i = 0; i < Form->ComponentCount(); ++i) {
    if (auto* B = dynamic_cast<TNy_Button*>(Form->Components(i))) B->OnChange_State = Spy;
    if (auto* V = dynamic_cast<TNy_Value_Button*>(Form->Components(i))) V->OnNewValue = Spy;
    if (auto* C = dynamic_cast<TComboBox*>(Form->Components(i))) C->OnChange = Spy;
  }
  Curves_On_Plot_1(2);
  Affi_Kel::Add_Cursor(1, 10);
  Affi_Kel::Add_Cursor(2, 20);
  struct TState {
    Integer Mode, Mpx, Filter, Model;
    bool Assisted, Stat;
  };
  for (const TState& S : {TState{32, 0, 1, 3010, false, true}, TState{33, 0, 2, 4000, true, false},
                          TState{36, 0, 0, 5000, false, false}, TState{37, 0, 1, 3000, false, true},
                          TState{42, 0x4, 0, 5000, false, false}, TState{62, 0xC, 2, 4000, true, true}}) {
    Measured_Data = S.Mode;
    Mpx_Mode = S.Mpx;
    Filter_Selected = S.Filter;
    Kel_Model = S.Model;
    Assisted_Mode = S.Assisted;
    Show_Cursors_Stat = S.Stat;
    Nb_Tir_FFT = 512;
    Window_Gate_FFT = 1;
    Ctrl_Flow_Rate = 2;
    Display_Info_Byte = 7;
    Affi_Kel::Update_Button_Value();
  }
  EXPECT_EQ(Calls, 0);
}

// Persistence shows its state; the raw-data gate count keeps a maximum of at least 1
// when no gate fits after the first one.
TEST_F(ComputeFilters, PersistenceAndRawDataGateLimit) {
  Ctl("Btn_Menu_Display")->SetVisible(true);
  Display_Mode = 32;
  Affi_Kel::Update_Button_Value();
  EXPECT_EQ(Btn("Btn_Persistence")->Status(), Btn_On);
  Display_Mode = 0;
  Affi_Kel::Update_Button_Value();
  EXPECT_EQ(Btn("Btn_Persistence")->Status(), Btn_Off);

  Curves_On_Plot_1(1);
  Affi_Kel::Add_Cursor(1, 300);
  Ctl("Pnl_Acqui_IQ")->SetVisible(true);
  Tir_Periode_us = 1;  // nothing fits after gate 300
  Skip_Gate = 0;
  Indice_First_Gate = 10;
  Measured_Data = 0;
  Affi_Kel::Update_Affi_Cursors();
  EXPECT_EQ(Acqui_IQ_First_Gate, 300);
  EXPECT_EQ(Val("Btn_Acqui_IQ_Nb_Gates")->Max(), 1);
}
