// The multi-dimensional simulation window: its form, handlers, axis and layout
// rules, and the run loops driven through a scripted message pump with a counting
// model in place of the particle and echo model.
#include <gtest/gtest.h>

#include <QDir>
#include <QPixmap>
#include <QWidget>
#include <cstdlib>
#include <functional>
#include <vector>

#include "form_driver.h"
#include "form_walk.h"
#include "multidim/MD_Compute.h"
#include "multidim/simul_md.h"
#include "pack/Kel_Plot.h"
#include "pack/Ny_Panel.h"
#include "platform/vcl/StdCtrls.h"
#include "state/Orva_Data.h"
#include "state/Services.h"
#include "window/Main_MD_Simul_Scr.h"
#include "window/Simul_MD_Affi.h"
#include "window_test_app.h"

namespace {

using namespace Orva_Data;
using Simul_MD_Affi::Model;

constexpr Integer Sim = Integer(0x80000000u);
constexpr Integer Sim_1D = Integer(0x80400000u);

class SimulWindow : public ::testing::Test, public TForm_Driver_Of<TMain_MD_Simul_Scr> {
 protected:
  TStart_Up_Kept Kept;  // the menu table the start-ups fill, back as found
  void SetUp() override {
    Window_Test_App();
    Form = new TMain_MD_Simul_Scr(nullptr);
    Application->SetOnIdle(nullptr);
    Form->SetClientWidth(1000);
    Form->SetClientHeight(700);
    Services::MD.Init_VIZ_MD_Mode = [this] {
      Log.push_back("setup");
      return Set_Up_Answer;
    };
    Fake_Model();
    Application->SetPumpHook([this](long) { Pump(); });
    Execution_Code = 0;
    Exit_Panel = 0;
    Kel_Model = 5000;
    Mpx_Mode = Sim | 4;
    Current_Channel = 10;
    Measured_Data = 40;
    Nb_Gates = 20;
    for (int g = 1; g <= 1000; ++g) MD_Depths[std::size_t(g)] = 10 + g;
    Nprf = 8;
    Prf_Periode_us = 1000;
    Prf_Periode_Max_us = 100000;
    MD_Tir_Periode_Min_us = 64;
    MD_V_Fac = 150;
    Simul_IQ_Gate = 5;
    Filter_Selected = 0;
    Aliasing_Ctrl_1 = 0;
    Sound_Speed = 1500;
    MD_Execution_Mode = 0;
    Simulation_Runing = 0;
    Tr1_Frequency_Offset = Tr2_Frequency_Offset = Tr3_Frequency_Offset = 0;
    Coded_Value_To_Frequency_For_Tr1 = Coded_Value_To_Frequency_For_Tr2 = Coded_Value_To_Frequency_For_Tr3 = 10;
  }
  void TearDown() override {
    Application->SetPumpHook(nullptr);
    delete Form;
    Model = Simul_MD_Affi::TSimul_Model{};
    Services::MD = TMD_Services{};
    Execution_Code = 0;
    Mpx_Mode = 0;
  }
  // A model that counts what the loops ask of it.
  void Fake_Model() {
    Model.Reserve_Particles = [this] {
      ++Reserves;
      Held = Reserve_Answer == 0;
      return Reserve_Answer;
    };
    Model.Release_Particles = [this] { Held = false; };
    Model.Place_Particles = [this] { ++Places; };
    Model.Move_Particules = [this] { ++Moves; };
    Model.Generate_Echo = [this](int Tr, int n) { Echoes.push_back(Tr * 1000 + n); };
    Model.Clear_Echo_Store = [this](int, int) { ++Clears; };
    Model.Compute_Frequency = [this] { ++Profiles; };
    Model.Compute_Module_Echo = [this] { ++Profiles; };
    Model.Save_Current_Simul_MD_Para = [this] { Log.push_back("save"); };
    Model.Recall_Current_Simul_MD_Para = [this] { Log.push_back("recall"); };
  }
  // The scripted pump: a message panel is recorded and answered; then the test's script.
  void Pump() {
    ++Pumps;
    auto* Info = Form->FindComponent("Pnl_Info");
    if (auto* P = dynamic_cast<TNy_Panel*>(Info); P && P->Visible() && Exit_Panel == 0) {
      Messages.push_back(Text("Lbl_Info_Title") + "|" + Text("Lbl_Info_Msg1") + "|" + Text("Lbl_Info_Msg2"));
      Exit_Panel = Answers.empty() ? 1 : Answers.front();
      if (!Answers.empty()) Answers.erase(Answers.begin());
      return;
    }
    if (Script) Script();
  }
  bool Shown(const String& Name) {
    auto* C = Get(Name);
    return C && C->Visible();
  }
  TKel_Plot* Plot(int k) { return Simul_MD_Plot[std::size_t(k)]; }
  int Emission() {
    const String T = Text("Lbl_Simul_Prf_No");
    return T.rfind("Emission: ", 0) == 0 ? std::atoi(T.c_str() + 10) : 0;
  }

  int Set_Up_Answer = 0, Reserve_Answer = 0;
  int Reserves = 0, Places = 0, Moves = 0, Clears = 0, Profiles = 0, Pumps = 0;
  bool Held = false;
  std::vector<int> Echoes;
  std::vector<String> Log, Messages;
  std::vector<int> Answers;
  std::function<void()> Script;
};

TRect Bounds(const TControl* C) { return TRect(C->Left(), C->Top(), C->Left() + C->Width(), C->Top() + C->Height()); }

}  // namespace

// ---- the form ----

TEST_F(SimulWindow, FormHoldsEveryControlWithItsHandlerAndLaysItsPanelsOut) {
  Form_Walk::TFindings F;
  for (int i = 0; i < Form->ControlCount(); ++i) Form_Walk::Walk(Form->Controls(i), {}, F);
  EXPECT_TRUE(F.Empty()) << F.Text();
  EXPECT_EQ(Form->Caption(), "VIZ simulation");
  // The accept buttons and the particle count are the simulation window's panels'.
  EXPECT_EQ(Get("Btn_Simul_MD_Para_Accept")->Parent()->Name(), "Pnl_Simul_MD_Parameters");
  EXPECT_EQ(Get("Btn_Simul_MD_VField_Accept")->Parent()->Name(), "Pnl_Simul_MD_VField");
  EXPECT_EQ(Get("Lbl_Nb_Tot_Particules")->Parent()->Name(), "Pnl_Simul_MD_Parameters");
  auto* Previous_Prf = dynamic_cast<TLabel*>(Get("Lbl_MD_Previous_PRF"));
  ASSERT_NE(Previous_Prf, nullptr);
  EXPECT_EQ(Previous_Prf->Caption(), "Previous PRF taken into acount");

  const char* Gallery = std::getenv("ORVA_PANEL_GALLERY");
  if (Gallery) {
    Form->Show();
    Form->Cancel_Set_Up();
  }
  const std::vector<String> Faults = Form_Walk::Check_Panels(Form, Gallery, "Simul_");
  String All;
  for (const String& S : Faults) All += S + "\n";
  EXPECT_TRUE(Faults.empty()) << All;
}

// The strip and the plots for a 1000 x 700 client: strip at H - 140, 130 high and
// W - 20 wide; "Help" at strip width - "Exit" width - 10 = 980 - 100 - 10 = 870;
// "Reset" at 870 - 100 - 20 = 750, top 10 + 30 + 10 = 50; "Exit" at 130 - 30 - 10
// = 90; plots 700 - 130 - 30 = 540 high: one 980 wide; two 490 wide, the second
// at 510; three (1000 - 60) div 3 = 313 wide at 10, 343, 676.
TEST_F(SimulWindow, LayoutOfTheStripAndThePlots) {
  Form->FormShow(Form);
  Form->Cancel_Set_Up();
  auto* Strip = Get("Pnl_Simul_MD_Info");
  EXPECT_EQ(Bounds(Strip), TRect(10, 560, 990, 690));
  EXPECT_EQ(Get("Btn_SimulMD_Help")->Left(), 870);
  EXPECT_EQ(Get("Btn_Simul_MD_Clear")->Left(), 750);
  EXPECT_EQ(Get("Btn_Simul_MD_Clear")->Top(), 50);
  EXPECT_EQ(Get("Btn_Simul_MD_Stop")->Left(), 870);
  EXPECT_EQ(Get("Btn_SimulMD_Exit")->Top(), 90);
  EXPECT_EQ(Get("Lbl_Simul_Prf_No")->Left(), 860);
  EXPECT_EQ(Get("Pnl_Simul_MD_filter")->Left(), 10 + Get("Pnl_Simul_MD_Run_Selection")->Width() + 10);
  struct TCase {
    Integer Mode;
    int View, Plots;
    std::vector<TRect> Expected;
  } Cases[] = {
      {Sim | 4, 0, 1, {TRect(10, 10, 990, 550)}},
      {Sim | 4, 2, 2, {TRect(10, 10, 500, 550), TRect(510, 10, 1000, 550)}},
      {Sim | 12, 3, 3, {TRect(10, 10, 323, 550), TRect(343, 10, 656, 550), TRect(676, 10, 989, 550)}},
      {Sim | 12, 6, 1, {TRect(10, 10, 990, 550)}},
  };
  for (const TCase& C : Cases) {
    Mpx_Mode = C.Mode;
    MD_Execution_Mode = C.View;
    Simul_MD_Affi::Simul_MD_Fixe_Display();
    for (int k = 1; k <= 3; ++k) {
      EXPECT_EQ(Plot(k)->Visible(), k <= C.Plots) << C.View << " plot " << k;
      if (k <= C.Plots) { EXPECT_EQ(Bounds(Plot(k)), C.Expected[std::size_t(k - 1)]) << C.View << " plot " << k; }
    }
  }
}

// ---- axis rules ----

// Receiver 1 at 10 Hz a code: F = 127 x 10 = 1270 Hz; offset 0: -1270 .. +1270;
// offset 64: Vmin = -(64/128 + 1) x 1270 = -1905, range 2540; drag limits +-2540.
TEST_F(SimulWindow, FrequencyAxisFollowsTheOffset) {
  TKel_Plot P;
  for (auto [Offset, Vmin] : {std::pair{0, -1270.0}, std::pair{64, -1905.0}}) {
    Tr1_Frequency_Offset = Offset;
    Simul_MD_Affi::Simul_MD_Plot_Frequency_Scale_Init(&P, 1);
    const auto& R = P.XY_Curves[1];
    EXPECT_DOUBLE_EQ(R.Vmin_Y, Vmin);
    EXPECT_DOUBLE_EQ(R.Range_Y, 2540);
    EXPECT_DOUBLE_EQ(R.Scale_Y_Min, -2540);
    EXPECT_DOUBLE_EQ(R.Scale_Y_Max, 2540);
    EXPECT_EQ(R.Legende_Y, "Doppler frequency REC1 [Hz]");
    EXPECT_TRUE(P.Movable_Y_Scale());
  }
}

// Display scale 50 % (MD_V_Fac 150). (300, 100): 300 + 150 = 450 over 100 - 50 = 50,
// so 50 and 400. (300, 300): 300 - |50 x 300 / 200| = 225 and 150. (0, 0): -10 and 20.
// Modulus (200, 50): 200 + 100 = 300 over 50 - 25 = 25: 25 and 275; angles -200, 400.
TEST_F(SimulWindow, VelocityModulusAndAngleAxes) {
  TKel_Plot P;
  struct TCase {
    double Max, Min, Vmin, Range;
  } Cases[] = {{300, 100, 50, 400}, {300, 300, 225, 150}, {0, 0, -10, 20}};
  for (const TCase& C : Cases) {
    Simul_MD_Affi::Simul_MD_Plot_Velocity_Scale(&P, C.Max, C.Min);
    EXPECT_DOUBLE_EQ(P.XY_Curves[1].Vmin_Y, C.Vmin) << C.Max << " " << C.Min;
    EXPECT_DOUBLE_EQ(P.XY_Curves[1].Range_Y, C.Range) << C.Max << " " << C.Min;
  }
  Simul_MD_Affi::Simul_MD_Plot_Module_Scale(&P, 200, 50);
  EXPECT_DOUBLE_EQ(P.XY_Curves[1].Vmin_Y, 25);
  EXPECT_DOUBLE_EQ(P.XY_Curves[1].Range_Y, 275);
  Form->FormShow(Form);
  Form->Cancel_Set_Up();
  Mpx_Mode = Sim | 12;
  MD_Execution_Mode = 4;
  Vmod_Ref_Max = 200, Vmod_Ref_Min = 50;
  Simul_MD_Affi::Simul_MD_Fixe_Display();
  EXPECT_EQ(Plot(1)->XY_Curves[1].Legende_Y, "Module [mm/s]");
  EXPECT_DOUBLE_EQ(Plot(1)->XY_Curves[1].Vmin_Y, 25);
  EXPECT_EQ(Plot(2)->XY_Curves[1].Legende_Y, "Azimut [deg]");
  EXPECT_EQ(Plot(3)->XY_Curves[1].Legende_Y, "Elevation [deg]");
  for (int k = 2; k <= 3; ++k) {
    EXPECT_DOUBLE_EQ(Plot(k)->XY_Curves[1].Vmin_Y, -200);
    EXPECT_DOUBLE_EQ(Plot(k)->XY_Curves[1].Range_Y, 400);
  }
}

// Dragging plot 2's axis to Vmin -744, range 992: (2 x -744 + 992) x -127 / 992 =
// 63.5, rounded to the even 64; a double-click clears only that receiver's offset.
TEST_F(SimulWindow, OffsetDragAndClearOfOneReceiver) {
  Form->FormShow(Form);
  Form->Cancel_Set_Up();
  Tr1_Frequency_Offset = 5;
  auto& R = Plot(2)->XY_Curves[1];
  R.Vmin_Y = -744;
  R.Range_Y = 992;
  Form->Velocity_Offset_Changed(Plot(2));
  EXPECT_EQ(Tr2_Frequency_Offset, 64);
  EXPECT_EQ(Tr1_Frequency_Offset, 5);
  Form->Velocity_Offset_Clear(Plot(2));
  EXPECT_EQ(Tr2_Frequency_Offset, 0);
  EXPECT_EQ(Tr1_Frequency_Offset, 5);
}

// ---- handlers ----

TEST_F(SimulWindow, ParameterControlsStoreWithinTheirLimits) {
  struct TCase {
    const char* Button;
    double Typed;
    Integer* Global;
    Integer Stored;
    bool Set_Up;
  } Cases[] = {
      {"Btn_MD_Scale_Angle_TR1", 0.001, &MD_Scale_Angle_Tr1, 316, false},  // round(3.14) = 3, raised to 316
      {"Btn_MD_Scale_Angle_TR2", 1, &MD_Scale_Angle_Tr2, 3141, false},
      {"Btn_MD_Simul_Display_Scale_factor", 1, &MD_V_Fac, 101, true},
      {"Btn_Simul_Nprf", 1000, &Nprf, 512, true},
      {"Btn_Liquid_att", 0.5, &MD_Liquid_Attenuation, 500, true},
      {"Btn_Atten_Max_dB", -40, &MD_Attenuation_Max_dB, 40, true},
      {"Btn_Part_Density", 2.5, &Densite_Part, 2500, true},
      {"Btn_Simul_V_From", 12.34, &MD_Simul_V_From, 123, true},
      {"Btn_Simul_Rotate", -1.5, &Simul_MD_Omega, -1500, true},
      {"Btn_Simul_IQ_Gate", 900, &Simul_IQ_Gate, 20, false},  // beyond the 20 gates
  };
  for (const TCase& C : Cases) {
    Log.clear();
    if (String(C.Button) == "Btn_Simul_Rotate") Get(C.Button)->SetVisible(true);
    Type(C.Button, C.Typed);
    EXPECT_EQ(*C.Global, C.Stored) << C.Button;
    EXPECT_EQ(Log.size(), C.Set_Up ? 1u : 0u) << C.Button;
  }
  // From above To becomes To - 1 mm; To below From becomes From + 1 mm.
  MD_Simul_Depth_To = 5000;
  Type("Btn_Simul_From", 80);
  EXPECT_EQ(MD_Depth_From, 4900);
  MD_Depth_From = 3000;
  Type("Btn_Simul_To", 10);
  EXPECT_EQ(MD_Simul_Depth_To, 3100);
}

TEST_F(SimulWindow, PulsePeriodFloorsAndTheDepthWarning) {
  struct TCase {
    Integer Model, Mode;
    double Typed;
    Integer Stored;
  } Cases[] = {
      {4000, Sim | 12, 100, 192},  // 3D shares the period among 3 receivers: 64 x 3
      {4000, Sim | 4, 100, 128},
      {5000, Sim | 12, 100, 100},
      {4000, Sim_1D, 64, 64},
  };
  for (const TCase& C : Cases) {
    Kel_Model = C.Model;
    Mpx_Mode = C.Mode;
    Type("Btn_Simul_Prf", C.Typed);
    EXPECT_EQ(Prf_Periode_us, C.Stored) << C.Model << " " << C.Mode;
  }
  EXPECT_TRUE(Messages.empty());
  // Too short for the simulated depth: the warning, and the old period stays.
  Kel_Model = 5000;
  Mpx_Mode = Sim | 4;
  Prf_Periode_us = 1000;
  MD_Tir_Periode_Min_us = 500;
  Type("Btn_Simul_Prf", 300);
  EXPECT_EQ(Prf_Periode_us, 1000);
  ASSERT_EQ(Messages.size(), 1u);
  EXPECT_EQ(Messages[0], "WARNING|This value does not allow to reach the|maximum simulation depth");
  // A set-up answering -1 puts the old period back and runs again.
  Log.clear();
  Set_Up_Answer = -1;
  Type("Btn_Simul_Prf", 2000);
  EXPECT_EQ(Prf_Periode_us, 1000);
  EXPECT_EQ(Log.size(), 2u);
}

TEST_F(SimulWindow, OddEmissionCountUnderAliasingCorrection) {
  Nprf = 7;
  Press_To("Btn_Simul_Aliasing_Auto_Correct", true);
  EXPECT_EQ(Aliasing_Ctrl_1 & 15, 2);
  EXPECT_EQ(Nprf, 8);
  ASSERT_EQ(Messages.size(), 1u);
  EXPECT_EQ(Messages[0],
            "WARNING|The number of emissions/profile will be increased by 1|as it is an odd number(only even numbers "
            "are allowed");
  Press_To("Btn_Simul_Aliasing_Auto_Correct", false);
  EXPECT_EQ(Aliasing_Ctrl_1 & 3, 0);
  EXPECT_EQ(Messages.size(), 1u);
}

TEST_F(SimulWindow, DimensionSwitchAndTheChannel10Question) {
  // From the one-dimensional entry on model 4000, away from channel 10: asked first.
  Kel_Model = 4000;
  Mpx_Mode = Sim_1D;
  Current_Channel = 2;
  Measured_Data = 0;
  Sound_Speed = 1480;
  Answers = {2};  // "Cancel": nothing changes
  Press("Btn_Simul_Mode_2D");
  ASSERT_EQ(Messages.size(), 1u);
  EXPECT_EQ(Messages[0], "Warning|The simulation will use the parameters from Channel 10|");
  EXPECT_EQ(Current_Channel, 2);
  EXPECT_EQ(Mpx_Mode, Sim_1D);
  // In 2D already, "3D" only adjusts the mode and the measured data.
  Kel_Model = 5000;
  Mpx_Mode = Sim | 4;
  Measured_Data = 42;
  Press("Btn_Simul_Mode_3D");
  EXPECT_EQ(Mpx_Mode, Sim | 12);
  EXPECT_EQ(Measured_Data, 62);
  EXPECT_EQ(Current_Channel, 2);
  Press("Btn_Simul_Mode_2D");
  EXPECT_EQ(Mpx_Mode, Sim | 4);
  EXPECT_EQ(Measured_Data, 42);
  Press("Btn_Simul_Mode_1D");
  EXPECT_EQ(Mpx_Mode, Sim_1D | 4);
  EXPECT_EQ(Measured_Data, 0);
  EXPECT_EQ(Messages.size(), 1u);
  // "3D" from the one-dimensional entry on channel 10: the sound speed brought to
  // 1500 m/s with its notice, the measured data left as it was.
  Mpx_Mode = Sim_1D;
  Current_Channel = 10;
  Sound_Speed = 1400;
  Measured_Data = 0;
  Press("Btn_Simul_Mode_3D");
  ASSERT_EQ(Messages.size(), 2u);
  EXPECT_EQ(Messages[1],
            "Warning|The sound speed value is out of range as the US field| is only known for water. It will be set "
            "to 1500 m/s");
  EXPECT_EQ(Sound_Speed, 1500);
  EXPECT_EQ(Mpx_Mode, Sim | 12);
  EXPECT_EQ(Measured_Data, 0);
  EXPECT_FALSE(Assisted_Mode);
}

TEST_F(SimulWindow, ExitAsksAndTheFrameCannotClose) {
  Form->FormShow(Form);
  Form->Cancel_Set_Up();
  bool Can = true;
  Form->FormCloseQuery(Form, Can);
  EXPECT_FALSE(Can);
  Answers = {2};
  Press("Btn_SimulMD_Exit");
  ASSERT_EQ(Messages.size(), 1u);
  EXPECT_EQ(Messages[0], "Exit the simuation software||");
  EXPECT_EQ(Form->ModalResult(), mrNone);
  EXPECT_NE(Plot(1), nullptr);
  Answers = {1};
  Press("Btn_SimulMD_Exit");
  EXPECT_EQ(Form->ModalResult(), mrOk);
  EXPECT_EQ(Plot(1), nullptr);
  Form->FormCloseQuery(Form, Can);
  EXPECT_TRUE(Can);
}

TEST_F(SimulWindow, ApplyChecksTheFrequenciesUnlessTheEmitterIsIdeal) {
  auto Probe = [](int Slot, const char* Ref, Integer Freq) {
    MD_Compute::Set_Probe_Ref(MD_Compute::TR_Data[std::size_t(Slot)], Ref);
    MD_Compute::TR_Data[std::size_t(Slot)].Freq = Freq;
    MD_Compute::TR_Data[std::size_t(Slot)].NY_Probe = 1;
  };
  Probe(0, "PRB10", 4000);
  Probe(1, "PRB20", 8000);
  Probe(2, "Ideal", 4000);
  Tr_Data_Emi_Indice = 0;
  Tr_Data_Rec_Indice = 1;
  for (auto [Button, Text] : {std::pair{"Btn_Simul_2D_Probes_Accept", "The emitter and the receivers"},
                              std::pair{"Btn_Simul_3D_Probes_Accept", "The emiter and the receivers"}}) {
    Messages.clear();
    Exit_Panel = 0;
    Press(Button);
    ASSERT_EQ(Messages.size(), 1u) << Button;
    EXPECT_EQ(Messages[0], String("Error|") + Text + "|must be operated at the same ultrasonic frequency!");
    EXPECT_EQ(Exit_Panel, 0);
  }
  Tr_Data_Emi_Indice = 2;
  Messages.clear();
  Press("Btn_Simul_2D_Probes_Accept");
  EXPECT_TRUE(Messages.empty());
  EXPECT_EQ(Exit_Panel, 1);
}

// A cancelled panel restores the snapshot and derives again from it.
TEST_F(SimulWindow, CancelledPanelRunsTheSetUpAfterTheRecall) {
  for (const char* Button : {"Btn_Simul_MD_parameters", "Btn_Simul_MD_VField", "Btn_Simul_Md_Probes"}) {
    Log.clear();
    Script = [this] {
      for (const char* Cancel : {"Btn_Simul_MD_Para_Cancel", "Btn_Simul_MD_VField_Cancel", "Btn_Simul_2D_Probes_Cancel"})
        if (Get(Cancel)->Parent()->Visible()) Press(Cancel);
    };
    Press(Button);
    ASSERT_GE(Log.size(), 3u) << Button;
    EXPECT_EQ(Log[0], "save") << Button;
    EXPECT_EQ(Log[1], "recall") << Button;
    EXPECT_EQ(Log[2], "setup") << Button;
    Form->Cancel_Set_Up();
  }
}

// Showing the window opens the parameter panel on the first set-up only.
TEST_F(SimulWindow, ParameterPanelOnceAtTheFirstSetUp) {
  int Opened = 0;
  Script = [&] {
    if (Get("Pnl_Simul_MD_Parameters")->Visible()) {
      ++Opened;
      Press("Btn_Simul_MD_Para_Accept");
    }
  };
  Form->FormShow(Form);
  bool Done = true;
  Form->GoInitialize(Form, Done);
  Form->GoInitialize(Form, Done);
  EXPECT_EQ(Opened, 1);
  EXPECT_EQ(MD_Execution_Mode, 0);
  EXPECT_TRUE(Shown("Pnl_Simul_Md_Cmd"));
  EXPECT_TRUE(Shown("Btn_SimulMD_Exit"));
  EXPECT_FALSE(Shown("Btn_Simul_MD_Stop"));
  EXPECT_EQ(Aliasing_Ctrl_2 & 63, 16);
}

// ---- run loops ----

// Single probe, stopped after 3 emissions: 3 echoes of receiver 1 and 3 moves, the
// block released; "Stop" brings the geometry view back.
TEST_F(SimulWindow, ProfileLoopStopsAfterTheEmissionWhereStopWasPressed) {
  Form->FormShow(Form);
  Form->Cancel_Set_Up();
  Mpx_Mode = Sim_1D;
  Script = [this] {
    if (Emission() == 3) Press("Btn_Simul_MD_Stop");
  };
  Press("Btn_Simul_MD_Run");
  EXPECT_EQ(Echoes, (std::vector<int>{1001, 1002, 1003}));
  EXPECT_EQ(Moves, 3);
  EXPECT_EQ(Places, 1);
  EXPECT_EQ(Reserves, 1);
  EXPECT_FALSE(Held);
  EXPECT_EQ(MD_Execution_Mode, 0);
  EXPECT_TRUE(Shown("Pnl_Simul_Md_Cmd"));
  EXPECT_TRUE(Shown("Btn_SimulMD_Exit"));
  EXPECT_FALSE(Shown("Btn_Simul_MD_Stop"));
  EXPECT_FALSE(Shown("Pnl_Simul_MD_Run_Selection"));
}

// 2D on model 4000: receiver 1, a move, receiver 2, a move per emission; a view
// button ends the profile and starts the new view after a set-up.
TEST_F(SimulWindow, ViewButtonRestartsWithTheNewView) {
  Form->FormShow(Form);
  Form->Cancel_Set_Up();
  Kel_Model = 4000;
  std::vector<int> Views;
  Script = [&] {
    if (Views.empty() && Emission() == 2) {
      Views.push_back(MD_Execution_Mode);
      Press("Btn_Simul_MD_Show_Velocity");
    } else if (Views.size() == 1 && MD_Execution_Mode == 3 && Emission() == 1) {
      Views.push_back(MD_Execution_Mode);
      Press("Btn_Simul_MD_Stop");
    }
  };
  Log.clear();
  Press("Btn_Simul_MD_Run");
  EXPECT_EQ(Views, (std::vector<int>{2, 3}));
  EXPECT_EQ(Echoes, (std::vector<int>{1001, 2001, 1002, 2002, 1001, 2001}));
  EXPECT_EQ(Moves, 6);
  EXPECT_EQ(Places, 2);
  EXPECT_FALSE(Held);
  // One set-up for the restart, one for the return to the geometry view.
  EXPECT_EQ(Log, (std::vector<String>{"setup", "setup"}));
}

// The I and Q view restarts itself at a new gate without clearing its samples.
TEST_F(SimulWindow, IQAtANewGateKeepsItsSamples) {
  Form->FormShow(Form);
  Form->Cancel_Set_Up();
  std::vector<int> Gates_Read;
  Model.EchoR1_I = [&](int, int g) {
    Gates_Read.push_back(g);
    return 0.0;
  };
  int Step = 0;
  Script = [&] {
    if (Step == 0 && Emission() == 1) {
      ++Step;
      Press("Btn_Simul_MD_Show_IQ");
    } else if (Step == 1 && MD_Execution_Mode == 5 && Emission() == Nprf) {
      ++Step;  // first I and Q profile complete at gate 5
    } else if (Step == 2 && Emission() == 2) {
      ++Step;
      Type("Btn_Simul_IQ_Gate", 7);
    } else if (Step == 3 && !Gates_Read.empty() && Gates_Read.back() == 7) {
      ++Step;
      // All samples 0: the axis becomes -1.5 .. 1.5.
      EXPECT_DOUBLE_EQ(Plot(1)->XY_Curves[1].Vmin_Y, -1.5);
      EXPECT_DOUBLE_EQ(Plot(1)->XY_Curves[1].Range_Y, 3);
      Press("Btn_Simul_MD_Stop");
    }
  };
  Press("Btn_Simul_MD_Run");
  EXPECT_EQ(Step, 4);
  EXPECT_EQ(Simul_IQ_Gate, 7);
  ASSERT_FALSE(Gates_Read.empty());
  EXPECT_EQ(Gates_Read.front(), 5);
  // Cleared once for the frequency view's profile, once when the I and Q view started.
  EXPECT_EQ(Clears, 2);
  EXPECT_FALSE(Held);
}

// The count view scales on its first emission (gate g holds g particles then, 2g
// later: Vmin 0.5 x 1, range 1.5 x 20 - 0.5 = 29.5); the echo view on its first
// profile (full scale 1, later 5).
TEST_F(SimulWindow, EchoAndCountViewsScaleOnce) {
  Form->FormShow(Form);
  Form->Cancel_Set_Up();
  int Count_Emissions = 0;
  Model.Nb_Part = [&](int g) { return Count_Emissions > 1 ? 2 * g : g; };
  Model.Generate_Echo = [&](int, int) { Count_Emissions += MD_Execution_Mode == 6; };
  int Step = 0;
  Script = [&] {
    if (Step == 0 && Emission() == 1) {
      ++Step;
      Press("Btn_Simul_MD_Show_Nb_Part");
    } else if (Step == 1 && MD_Execution_Mode == 6 && Emission() == 3) {
      ++Step;
      EXPECT_DOUBLE_EQ(Plot(1)->XY_Curves[1].Vmin_Y, 0.5);
      EXPECT_DOUBLE_EQ(Plot(1)->XY_Curves[1].Range_Y, 29.5);
      Press("Btn_Simul_MD_Show_Echo");
    } else if (Step == 2 && MD_Execution_Mode == 7 && Profiles == 2 && Emission() == 1) {
      ++Step;
      Press("Btn_Simul_MD_Stop");
    }
  };
  double Full_Scale = 1;
  Model.Echo_Max = [&] { return std::exchange(Full_Scale, 5.0); };
  Profiles = 0;
  Model.Compute_Module_Echo = [&] {
    ++Profiles;
    if (Profiles == 2) { EXPECT_DOUBLE_EQ(Plot(1)->XY_Curves[1].Range_Y, 1); }
  };
  Press("Btn_Simul_MD_Run");
  EXPECT_EQ(Step, 3);
  EXPECT_FALSE(Held);
}

// Frequency view: code c of receiver k gives c x 10 Hz on its estimate curve (2D:
// display curves 3 and 4); "Apply filter" without a filter instance leaves it raw.
TEST_F(SimulWindow, FrequencyViewConvertsTheCodes) {
  Form->FormShow(Form);
  Form->Cancel_Set_Up();
  Filter_Selected = 1;
  Model.Fd_Code = [](int Tr, int g, bool) { return std::int8_t(Tr == 1 ? g : -g); };
  Script = [&] {
    if (Profiles == 1 && Emission() == 1) Press("Btn_Simul_MD_Stop");
  };
  Press("Btn_Simul_MD_Run");
  EXPECT_DOUBLE_EQ(Orva_Curves[3].Y[7], 70);
  EXPECT_DOUBLE_EQ(Orva_Curves[4].Y[7], -70);
}

// A count above the cap: the run refuses with a message, no block is held, and the
// geometry view comes back.
TEST_F(SimulWindow, RefusedBlockStopsTheRunWithAMessage) {
  Form->FormShow(Form);
  Form->Cancel_Set_Up();
  Reserve_Answer = simul_md::Sim_Block_Too_Many;
  Sim_Nb_Part_Total = 123456789;
  Press("Btn_Simul_MD_Run");
  ASSERT_EQ(Messages.size(), 1u);
  EXPECT_NE(Messages[0].find("Too many particles (123456789)"), String::npos) << Messages[0];
  EXPECT_TRUE(Echoes.empty());
  EXPECT_FALSE(Held);
  EXPECT_EQ(MD_Execution_Mode, 0);
  EXPECT_TRUE(Shown("Btn_SimulMD_Exit"));
}

// A still field: one frame per cycle, and the pump lets "Stop" end the view.
TEST_F(SimulWindow, StillFieldShowsOneFramePerCycleAndStops) {
  Form->FormShow(Form);
  Form->Cancel_Set_Up();
  MD_Execution_Mode = 0;
  Simul_MD_Affi::Simul_MD_Fixe_Display();
  Plot(1)->XY_Curves[1].Range_Y = 40;
  Plot(1)->Resize();
  const Simul_MD_Affi::TParticle_Frame Still = Simul_MD_Affi::Particle_Frame(*Plot(1), 0);
  EXPECT_EQ(Still.Nbpts, 1);
  // Moving at 100 mm/s: T = 8 ms; X = T x 100 / Ky; frames T / (1 ms / X).
  const Simul_MD_Affi::TParticle_Frame Moving = Simul_MD_Affi::Particle_Frame(*Plot(1), 100);
  const double Ky = Plot(1)->Lg_Axe_Y() / 40.0;
  EXPECT_EQ(Moving.Nbpts, int(std::nearbyint(0.008 / (0.001 / (0.008 * 100 / Ky)))));
  MD_Simul_Vx_From = MD_Simul_Vx_To = MD_Simul_Vy_From = MD_Simul_Vy_To = MD_Simul_Vz_From = MD_Simul_Vz_To = 0;
  int Outline_Points = 0;
  Script = [&] {
    // The particles flow over the geometry view's axes and its emitter axis.
    Outline_Points = Plot(1)->XY_Curves[1].Nb_Points;
    if (Places == 3) Press("Btn_Simul_MD_Stop");
  };
  Press("Btn_Simul_MD_Show_Particules");
  EXPECT_EQ(Outline_Points, 20);
  EXPECT_EQ(Places, 3);
  EXPECT_EQ(Moves, 3);
  EXPECT_FALSE(Held);
  EXPECT_EQ(MD_Execution_Mode, 0);
}

// A simulation window that is gone leaves the probe lists to the filler installed
// before it: filling its lists afterwards reaches that filler and touches nothing of
// the freed window.
TEST(SimulWindowGone, ProbeListsGoToTheFillerBefore) {
  const auto Saved = MD_Compute::Probe_Lists;
  std::vector<String> Reached;
  MD_Compute::Probe_Lists.Set_Items = [&Reached](const String& Form, const String& Combo,
                                                 const std::vector<String>&) { Reached.push_back(Form + "/" + Combo); };
  auto* W = new TMain_MD_Simul_Scr(nullptr);
  delete W;
  for (const MD_Compute::TProbe_List_Id& L : MD_Compute::Probe_List_Ids())
    if (L.Form == "Main_MD_Simul_Scr") MD_Compute::Probe_Lists.Set_Items(L.Form, L.Combo, {"a", "b"});
  EXPECT_FALSE(Reached.empty());
  MD_Compute::Probe_Lists = Saved;
}
