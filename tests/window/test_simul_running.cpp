// The simulation tool as the operator runs it: the dispatcher's simulation command
// opens the window over live single-probe measurement, the operator accepts the
// parameters, runs the simulation with the real geometry set-up and particle model,
// switches to the velocity view, stops and leaves; the measurement state comes back
// exactly as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/Engine_Services.h"
#include "engine/execute.h"
#include "form_driver.h"
#include "multidim/MD_Compute.h"
#include "multidim/MD_Geometry.h"
#include "multidim/simul_md.h"
#include "pack/Ny_Panel.h"
#include "state/Orva_Data.h"
#include "state/Parameter.h"
#include "state/Services.h"
#include "window/Main_MD_Simul_Scr.h"
#include "window/Simul_MD_Affi.h"
#include "window_test_app.h"

namespace {

using namespace Orva_Data;

// What the simulation must give back: every parameter block and the current
// channel's working values.
struct TLive_State {
  std::vector<Integer> Blocks;
  Integer Channel, Mode, Data, Nprf_, Gates, Prf, Speed, Freq;
};
TLive_State Live_State() {
  return {Channels_Para_Fct, Current_Channel, Mpx_Mode, Measured_Data, Nprf, Nb_Gates, Prf_Periode_us, Sound_Speed,
          Freq_Emi};
}

class SimulRunning : public ::testing::Test, public TForm_Driver_Of<TMain_MD_Simul_Scr> {
 protected:
  void SetUp() override {
    Window_Test_App();
    Application->ClearTerminated();  // an earlier program run in this process has ended
    Services::Reset_All();
    Engine_Services::Reset_All();
    Execute::Reset_Links();
    Kel_Model = Kel_Model_Connected = Kel_Model_Simul = 5000;
    Nb_Max_Channels = 16;
    Parameter::Size_Channel_Tables();
    Current_Channel = 1;
    Parameter::Set_Default_Parameters_Fct();
    Parameter::Compute_Para();
    Parameter::Compute_Para();
    for (int Ch = 1; Ch <= Parameter::Nb_Channel_Blocks(); ++Ch) Parameter::Write_Para_Fct(Channels_Para_Fct, Ch);
    Execution_Code = 0;
    Save_Kel_State_Counter = 0;
    Measured_Data = 0;
    MD_Compute::Build_Default_Probe_Table();
    MD_Compute::Install_Geometry_Services();
    Form = new TMain_MD_Simul_Scr(nullptr);
    Simul_MD_Affi::Install_Model();
  }
  void TearDown() override {
    Application->SetPumpHook(nullptr);
    delete Form;
    Simul_MD_Affi::Model = Simul_MD_Affi::TSimul_Model{};
    Services::Reset_All();
    Execute::Reset_Links();
    Mpx_Mode = 0;
    Execution_Code = 0;
  }
  // The operator: accepts the parameters, runs, switches to the velocity view,
  // stops, leaves and answers "Yes"; each step recorded in Steps.
  void Operator_Script() {
    Application->SetPumpHook([this](long Point) {
      if (Point > 20000) {  // a script that no longer matches ends the program
        ADD_FAILURE() << "stuck after " << (Steps.empty() ? String() : Steps.back()) << ", view " << MD_Execution_Mode
                      << ", running " << Simulation_Runing << ", " << Text("Lbl_Simul_Prf_No");
        Execution_Code = 1;
        Form->Close_For_Program_End();
        return;
      }
      auto* Info = dynamic_cast<TNy_Panel*>(Form->FindComponent("Pnl_Info"));
      if (Info && Info->Visible() && Exit_Panel == 0) {
        Steps.push_back("message " + Text("Lbl_Info_Title"));
        Press("Btn_Pnl_Info_Accept");  // "Yes", "Continue"
        return;
      }
      if (Shown("Pnl_Simul_MD_Parameters")) {
        Steps.push_back("parameters");
        Press("Btn_Simul_MD_Para_Accept");
      } else if (MD_Execution_Mode == 0 && Simulation_Runing == 0 && Shown("Pnl_Simul_Md_Cmd") &&
                 Simul_MD_Plot[1] && Simul_MD_Plot[1]->XY_Curves[1].Nb_Points > 0) {
        if (Steps.back() == "parameters") {
          Steps.push_back("geometry view");
          Press("Btn_Simul_MD_Run");
        } else if (Steps.back() == "stopped") {
          Steps.push_back("exit");
          Press("Btn_SimulMD_Exit");
        }
      } else if (MD_Execution_Mode == 2 && Text("Lbl_Simul_Prf_No") == "Emission: 2") {
        Steps.push_back("frequency view");
        Press("Btn_Simul_MD_Show_Velocity");
      } else if (MD_Execution_Mode == 3 && Text("Lbl_Simul_Prf_No") == "Emission: 2" && ++Emissions_In_View == 1) {
        Steps.push_back("velocity view " + Simul_MD_Plot[1]->XY_Curves[1].Legende_Y);
        Press("Btn_Simul_MD_Stop");
        Steps.push_back("stopped");
      }
    });
  }
  std::vector<String> Steps;
  int Emissions_In_View = 0;
  bool Shown(const String& Name) {
    auto* C = Get(Name);
    return C && C->Visible();
  }
};

TEST_F(SimulRunning, FromLiveSingleProbeAndBackWithTheStateRestored) {
  ASSERT_EQ(Mpx_Mode & 4, 0);  // live single-probe measurement
  const TLive_State Before = Live_State();
  Operator_Script();
  Execution_Code = 26;
  const int Answer = Execute::Execute_Function();
  EXPECT_EQ(Answer, 2);  // measurement starts again
  EXPECT_EQ(Steps, (std::vector<String>{"parameters", "geometry view", "frequency view", "velocity view Vz [mm/s]",
                                        "stopped", "exit", "message Exit the simuation software"}));
  EXPECT_EQ(MD_Execution_Mode, -1);
  EXPECT_EQ(Ptr_SimPart_Base, nullptr);
  EXPECT_EQ(Simul_MD_Plot[1], nullptr);
  const TLive_State After = Live_State();
  EXPECT_TRUE(After.Blocks == Before.Blocks);
  for (std::size_t i = 0; i < std::min(After.Blocks.size(), Before.Blocks.size()); ++i)
    if (After.Blocks[i] != Before.Blocks[i]) ADD_FAILURE() << "block word " << i << " (channel " << i / 256 + 1 << " slot " << i % 256 << "): " << Before.Blocks[i] << " -> " << After.Blocks[i];
  EXPECT_EQ(After.Channel, Before.Channel);
  EXPECT_EQ(After.Mode, Before.Mode);
  EXPECT_EQ(After.Data, Before.Data);
  EXPECT_EQ(After.Nprf_, Before.Nprf_);
  EXPECT_EQ(After.Gates, Before.Gates);
  EXPECT_EQ(After.Prf, Before.Prf);
  EXPECT_EQ(After.Speed, Before.Speed);
  EXPECT_EQ(After.Freq, Before.Freq);
  EXPECT_EQ(Save_Kel_State_Counter, 0);
}

// From live 2D the simulation starts from the two-receiver entry (its geometry
// panel) and, once left, live measurement enters 2D with the simulated set-up, its
// geometry and its gates.
TEST_F(SimulRunning, FromLive2DBackInto2DWithTheSimulatedGeometry) {
  Current_Channel = 10;
  Parameter::Read_Para_Fct(Channels_Para_Fct, 10);
  Mpx_Mode |= 4;
  Measured_Data = 40;
  std::vector<String> Panels;
  Execute::Window.Open_Panel = [&](const String& Name) {
    Panels.push_back(Name);
    return 1;
  };
  const Integer Live_Gates = Nb_Gates;
  Integer Simulated_Gates = -1, Simulated_Dist = -1;
  Operator_Script();
  Simul_MD_Affi::Model.Release_Particles = [&] {
    simul_md::Release_Particle_Block();
    Simulated_Gates = Nb_Gates;
    Simulated_Dist = MD_Dist_EmiRec;
  };
  Execution_Code = 26;
  EXPECT_EQ(Execute::Execute_Function(), 2);
  ASSERT_FALSE(Steps.empty());
  EXPECT_EQ(Steps.back(), "message Exit the simuation software");
  // The 2D entry's geometry panel before the window, and again for live 2D.
  EXPECT_EQ(Panels, (std::vector<String>{"Pnl_VIZ_2D_Probes", "Pnl_VIZ_2D_Probes"}));
  EXPECT_EQ(Mpx_Mode & Integer(0x8040000C), 4);
  EXPECT_EQ(Measured_Data, 40);
  EXPECT_EQ(MD_Execution_Mode, -1);
  EXPECT_EQ(Save_Kel_State_Counter, 0);
  EXPECT_EQ(MD_Dist_EmiRec, Simulated_Dist);
  // The gates simulated too: live 2D measures with the set-up simulated.
  EXPECT_GT(Simulated_Gates, 0);
  EXPECT_NE(Simulated_Gates, Live_Gates) << "the simulation lays gates of its own";
  EXPECT_EQ(Nb_Gates, Simulated_Gates);
  EXPECT_EQ(Parameter::Read_Para_Slot(Current_Channel, 13), Simulated_Gates);
}

// The first parameter panel already reads what the set-up derives: the deepest point
// one emission period reaches, round(((Tir_Periode_us - Temps_Mort_Entre_Tir_us) x
// 1000 - Retard_analog_ns) x Sound_Speed / 2e6) mm, and the particles counted in the
// simulated volume, neither of them 0.
TEST_F(SimulRunning, FirstParameterPanelShowsTheDerivedDepthAndParticles) {
  String Depth, Particles;
  Integer Expected_Depth = 0;
  Int64 Expected_Particles = 0;
  Application->SetPumpHook([&](long Point) {
    if (Point > 20000) {
      ADD_FAILURE() << "the parameter panel never showed";
      Execution_Code = 1;
      Form->Close_For_Program_End();
      return;
    }
    auto* Info = dynamic_cast<TNy_Panel*>(Form->FindComponent("Pnl_Info"));
    if (Info && Info->Visible() && Exit_Panel == 0) {
      Press("Btn_Pnl_Info_Accept");
    } else if (Shown("Pnl_Simul_MD_Parameters")) {
      Depth = Text("Lbl_Simul_MD_Depth");
      Particles = Text("Lbl_Nb_Tot_Particules");
      Expected_Depth = Integer(std::nearbyint(((Tir_Periode_us - Temps_Mort_Entre_Tir_us) * 1000 - Retard_analog_ns) *
                                              Sound_Speed / 2e6));
      Expected_Particles = Sim_Nb_Part_Total;
      Press("Btn_Simul_MD_Para_Accept");
    } else if (Depth.size() && MD_Execution_Mode == 0 && Simulation_Runing == 0 && Shown("Btn_SimulMD_Exit")) {
      Press("Btn_SimulMD_Exit");
    }
  });
  Execution_Code = 26;
  EXPECT_EQ(Execute::Execute_Function(), 2);
  EXPECT_GT(Expected_Depth, 0);
  EXPECT_GT(Expected_Particles, 0);
  EXPECT_EQ(Depth, "(Maximum depth = " + IntToStr(Expected_Depth) + " mm)");
  EXPECT_EQ(Particles, "=> " + std::to_string(Expected_Particles) + " simulated particules");
}

// The window offers no close box; a close request that comes all the same is answered
// as "Exit" is: a running view stops and the geometry view comes back, the question
// is asked, "No" keeps the simulation, a second request answered "Yes" leaves it.
TEST_F(SimulRunning, CloseRequestAsksAsExitDoes) {
  EXPECT_EQ(Form->BorderIcons() & biSystemMenu, 0);
  EXPECT_FALSE(Form->Widget()->windowFlags() & Qt::WindowCloseButtonHint);
  std::vector<String> Seen;
  int Requests = 0;
  bool Ran = false;
  auto Geometry_View = [&] {
    return MD_Execution_Mode == 0 && Simulation_Runing == 0 && Shown("Btn_SimulMD_Exit") &&
           !Shown("Btn_Simul_MD_Stop") && Shown("Pnl_Simul_Md_Cmd");
  };
  Application->SetPumpHook([&](long Point) {
    if (Point > 20000) {
      ADD_FAILURE() << "stuck after " << (Seen.empty() ? String() : Seen.back()) << ", close requests " << Requests
                    << ", view " << MD_Execution_Mode << ", running " << Simulation_Runing;
      Execution_Code = 1;
      Form->Close_For_Program_End();
      return;
    }
    auto* Info = dynamic_cast<TNy_Panel*>(Form->FindComponent("Pnl_Info"));
    if (Info && Info->Visible() && Exit_Panel == 0) {
      Seen.push_back("message " + Text("Lbl_Info_Title") + (Geometry_View() ? " over the geometry view" : ""));
      Press(Requests == 1 ? "Btn_Pnl_Info_Cancel" : "Btn_Pnl_Info_Accept");  // "No", then "Yes"
    } else if (Shown("Pnl_Simul_MD_Parameters")) {
      Press("Btn_Simul_MD_Para_Accept");
    } else if (!Ran && Geometry_View()) {
      Ran = true;
      Press("Btn_Simul_MD_Run");
    } else if (Requests == 0 && MD_Execution_Mode == 2 && Text("Lbl_Simul_Prf_No") == "Emission: 2") {
      ++Requests;
      Form->Close();  // the window manager's close, while the view runs
    } else if (Requests == 1 && Seen.size() == 1 && Geometry_View()) {
      ++Requests;
      Form->Close();
    }
  });
  Execution_Code = 26;
  EXPECT_EQ(Execute::Execute_Function(), 2);
  EXPECT_EQ(Requests, 2);
  EXPECT_EQ(Seen, (std::vector<String>{"message Exit the simuation software over the geometry view",
                                       "message Exit the simuation software over the geometry view"}));
  EXPECT_EQ(MD_Execution_Mode, -1);
  EXPECT_EQ(Simul_MD_Plot[1], nullptr);
  EXPECT_EQ(Ptr_SimPart_Base, nullptr);
  EXPECT_FALSE(Form->Visible());
}

}  // namespace

// A still field (rotation at 0 rad/s) gives the set-up's warning "At least one velocity
// field must be above zero" at every set-up the operator asks for, and once in one run
// of the simulation: the particle view started and stopped tells it once, a run
// started and stopped tells it once, the velocity field panel accepted with the field
// moving tells nothing, accepted with it still again tells it, accepted once more
// with the field still tells it again, and a later run tells it once more. Each
// warning is noted with the step it came in.
TEST_F(SimulRunning, StillFieldIsToldOnceARunAndAtEveryLaterSetUp) {
  const Integer Saved_Field = MD_Simul_VField, Saved_Omega = Simul_MD_Omega;
  std::vector<String> Seen;
  String Step = "parameters";
  bool Accepted = false, Stopped = false;
  int Starts = 0, Set_Ups = 0, Set_Ups_At_Accept = 0;
  const auto Real_Set_Up = Services::MD.Init_VIZ_MD_Mode;
  Services::MD.Init_VIZ_MD_Mode = [&] {
    ++Set_Ups;
    return Real_Set_Up();
  };
  auto Geometry_View = [&] {
    return Accepted && MD_Execution_Mode == 0 && Simulation_Runing == 0 && Shown("Btn_SimulMD_Exit") &&
           Shown("Pnl_Simul_Md_Cmd") && !Shown("Pnl_Simul_MD_VField") && Simul_MD_Plot[1] &&
           Simul_MD_Plot[1]->XY_Curves[1].Nb_Points > 0 && Set_Ups > Set_Ups_At_Accept;
  };
  // The steps after the parameters: the button pressed and the rotation the velocity
  // field panel is accepted with (1 rad/s moving, 0 still).
  struct TStep {
    const char* Name;
    const char* Button;
    Integer Omega;
  };
  const TStep Steps[] = {{"particles", "Btn_Simul_MD_Show_Particules", 0},
                         {"run", "Btn_Simul_MD_Run", 0},
                         {"field moving", "Btn_Simul_MD_VField", 1000},
                         {"field still", "Btn_Simul_MD_VField", 0},
                         {"field still again", "Btn_Simul_MD_VField", 0},
                         {"run again", "Btn_Simul_MD_Run", 0},
                         {"exit", "Btn_SimulMD_Exit", 0}};
  Integer Omega = 0;
  Application->SetPumpHook([&](long Point) {
    if (Point > 40000) {
      ADD_FAILURE() << "stuck after " << Step << ", view " << MD_Execution_Mode << ", running " << Simulation_Runing;
      Execution_Code = 1;
      Form->Close_For_Program_End();
      return;
    }
    auto* Info = dynamic_cast<TNy_Panel*>(Form->FindComponent("Pnl_Info"));
    if (Info && Info->Visible() && Exit_Panel == 0) {
      const bool Line = Get("Lbl_Info_Msg1")->Visible();
      Seen.push_back(Step + ": " + Text("Lbl_Info_Title") + (Line ? "|" + Text("Lbl_Info_Msg1") : String()));
      Press("Btn_Pnl_Info_Accept");  // "Continue", then "Yes" to leave
    } else if (Shown("Pnl_Simul_MD_Parameters")) {
      MD_Simul_VField = 1;  // rotation,
      Simul_MD_Omega = 0;   // standing still
      Accepted = true;
      Set_Ups_At_Accept = Set_Ups;
      Press("Btn_Simul_MD_Para_Accept");
    } else if (Shown("Pnl_Simul_MD_VField")) {
      MD_Simul_VField = 1;
      Simul_MD_Omega = Omega;
      Set_Ups_At_Accept = Set_Ups;  // the view waits for the set-up the panel asks for
      Press("Btn_Simul_MD_VField_Accept");
    } else if (MD_Execution_Mode >= 1 && !Stopped && Shown("Btn_Simul_MD_Stop")) {
      Stopped = true;
      Press("Btn_Simul_MD_Stop");
    } else if (Geometry_View() && Starts < static_cast<int>(std::size(Steps))) {
      const TStep& S = Steps[Starts++];
      Stopped = false;
      Step = S.Name;
      Omega = S.Omega;
      Press(S.Button);
    }
  });
  Execution_Code = 26;
  EXPECT_EQ(Execute::Execute_Function(), 2);
  Services::MD.Init_VIZ_MD_Mode = Real_Set_Up;
  MD_Simul_VField = Saved_Field;
  Simul_MD_Omega = Saved_Omega;
  EXPECT_EQ(Starts, static_cast<int>(std::size(Steps)));
  const String Still = ": WARNING|At least one velocity field must be above zero";
  EXPECT_EQ(Seen, (std::vector<String>{"parameters" + Still, "particles" + Still, "run" + Still, "field still" + Still,
                                       "field still again" + Still, "run again" + Still,
                                       "exit: Exit the simuation software"}));
}
