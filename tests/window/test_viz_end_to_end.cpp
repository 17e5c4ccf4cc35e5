// Live 2D velocimetry end to end on a virtual model 3010: the program starts and
// acquires, the operator enters "VIZ 2D" through the VIZ menu, confirms the channel
// 10 warning, accepts the probe geometry with "Apply", the instrument runs the
// multi-dimensional program and the rebuilt profiles are stored; "VIZ 1D" leaves the
// mode and the channel used before acquires again.
#include <filesystem>
#include <functional>

#include "instrument/Ispac.h"
#include "pack/Kel_Plot.h"
#include "state/Parameter.h"
#include "pack/Ny_Value_Button.h"
#include "tests/window/virtual_run_fixture.h"
#include "window/Main_MD_Simul_Scr.h"
#include "window/Simul_MD_Affi.h"

namespace {

using namespace Orva_Data;
// The simulation window beside the operator window, as the program makes it; it goes
// with the test.
struct TSimul_Beside : TForm_Driver_Of<TMain_MD_Simul_Scr> {
  ~TSimul_Beside() {
    delete Form;
    Simul_MD_Affi::Model = Simul_MD_Affi::TSimul_Model{};
  }
  bool Shown(const String& Name) {
    auto* C = dynamic_cast<TControl*>(Form->FindComponent(Name));
    return C != nullptr && C->Visible();
  }
};

struct Viz_End_To_End : Virtual_Run_Fixture {
  // The steps from the start to the simulation's geometry view on model 3010: VIZ 2D
  // entered (In_Panel runs in its geometry panel before "Apply"), "VIZ  Simulation",
  // its geometry panel applied and its parameters accepted.
  std::vector<std::function<bool()>> Into_The_Simulation_From_Viz_2D(TSimul_Beside& Sim, int& Mark,
                                                                     std::function<void()> In_Panel) {
    return {
        [&Sim, &Mark, this] {
          if (!Acquiring_Since(0)) return false;
          Sim.Form = new TMain_MD_Simul_Scr(nullptr);
          Simul_MD_Affi::Install_Model();
          Panels::Enter_Menu(11);
          Mark = Restarts;
          Press("Btn_VIZ_2D");
          return true;
        },
        [In_Panel, this] {
          if (!Visible("Pnl_VIZ_2D_Probes")) return false;
          In_Panel();
          Press("Btn_VIZ_2D_Apply");
          return true;
        },
        [&Mark, this] {
          if (!Acquiring_Since(Mark) || (Mpx_Mode & 4) == 0) return false;
          EXPECT_EQ(Text("Lbl_Channel"), "VIZ 2D/3D");
          Panels::Enter_Menu(11);
          Press("Btn_VIZ_MD_Simul");
          EXPECT_EQ(Execution_Code, 26);
          return true;
        },
        [this] {
          // The simulation's own entry: the geometry panel, the simulation tool on.
          if (!Visible("Pnl_VIZ_2D_Probes")) return false;
          EXPECT_NE(Mpx_Mode & Integer(0x80000000u), 0);
          Press("Btn_VIZ_2D_Apply");
          return true;
        },
        [&Sim] {
          if (!Sim.Shown("Pnl_Simul_MD_Parameters")) return false;
          Sim.Press("Btn_Simul_MD_Para_Accept");
          return true;
        },
    };
  }

  // The steps into VIZ 2D or 3D through its menu, the probe panel applied (First runs
  // once the program acquires since Mark); the mode acquires after more restarts than
  // Mark.
  std::vector<std::function<bool()>> Into_Viz_Mode(bool Three, int& Mark, std::function<void()> First = [] {}) {
    return {
        [&Mark, Three, First, this] {
          if (!Acquiring_Since(Mark)) return false;
          First();
          Panels::Enter_Menu(11);
          Mark = Restarts;
          Press(Three ? "Btn_VIZ_3D" : "Btn_VIZ_2D");
          return true;
        },
        [Three, this] {
          if (!Visible(Three ? "Pnl_VIZ_3D_Probes" : "Pnl_VIZ_2D_Probes")) return false;
          Press(Three ? "Btn_VIZ_3D_Apply" : "Btn_VIZ_2D_Apply");
          return true;
        },
    };
  }

  // Enters VIZ 2D or 3D through its menu (First runs once the program acquires) and
  // ends the program in the mode (In_Mode runs once the mode acquires; the program
  // ends when it returns true).
  // On Channel ("Use only channel" when not 1) before the mode is entered.
  void End_In_Viz_Mode(bool Three, const std::function<void()>& First,
                       const std::function<bool()>& In_Mode = [] { return true; }, int Channel = 1) {
    int Mark = 0;
    Steps = {
        [&] {
          if (!Acquiring_Since(0)) return false;
          if (Channel != 1) {
            Mark = Restarts;
            Press("Btn_Select_CH" + IntToStr(Channel));
          }
          return true;
        },
        [&] { return Acquiring_Since(Mark) && Current_Channel == Channel; },
    };
    for (auto& S : Into_Viz_Mode(Three, Mark, First)) Steps.push_back(std::move(S));
    Steps.push_back([&] { return Acquiring_Since(Mark) && (Mpx_Mode & 4) != 0; });
    Steps.push_back(In_Mode);
    Run();
    ASSERT_EQ(Step, Steps.size());
    Messages.clear();
  }
};

// The 24 bytes board command 17 carries for filter N of the test bundle: row A =
// fuses 0..95, row B = fuses 96..166 then 71..95, 12 bytes each, first fuse in the
// most significant bit.
D2xx::TBytes Filter_Rows_Of(int N) {
  std::vector<int> Order;
  for (int F = 0; F <= 166; ++F) Order.push_back(F);
  for (int F = 71; F <= 95; ++F) Order.push_back(F);
  D2xx::TBytes Rows(24, 0);
  for (std::size_t Bit = 0; Bit < Order.size(); ++Bit)
    if (Bundle_Maker::Filter_Fuse(N, Order[Bit]) == '1') Rows[Bit / 8] |= static_cast<std::uint8_t>(0x80 >> (Bit % 8));
  return Rows;
}

// A record of the 2D mode as the DSP sent it: the two receivers' Doppler codes
// (sections 7 and 8 of G bytes) are the pattern bytes Profile_No x 7 + i of the
// profile whose time stamp is Profile_No x 10, on channel 10.
::testing::AssertionResult Is_2D_Record(const std::uint8_t* R, std::size_t G) {
  if (Profile_Record::Get_U16(R + 2) != G || R[4] != 7 || Profile_Record::Get_U16(R + 5 + G) != G || R[7 + G] != 8)
    return ::testing::AssertionFailure() << "sections " << int(R[4]) << ", " << int(R[7 + G]);
  const std::uint16_t L = Profile_Record::Get_U16(R);
  const std::uint32_t Stamp = R[L - 12] | R[L - 11] << 8 | R[L - 10] << 16 | std::uint32_t(R[L - 9]) << 24;
  const int No = static_cast<int>(Stamp / 10);
  for (std::size_t i = 0; i < 2 * G; ++i)
    if (R[i < G ? 5 + i : 8 + i] != static_cast<std::uint8_t>(No * 7 + i))
      return ::testing::AssertionFailure() << "profile " << No << " byte " << i;
  if (Uti::Get_No_Channel_In_Profile(R) != 10) return ::testing::AssertionFailure() << "channel";
  return ::testing::AssertionSuccess();
}

TEST_F(Viz_End_To_End, Live2DThroughTheVizMenuAndBack) {
  int Mark = 0;
  Integer Channel_Before = 0;
  Steps = {
      [&] {
        if (!Acquiring_Since(0)) return false;
        Channel_Before = Current_Channel;
        EXPECT_NE(Channel_Before, 10);
        EXPECT_EQ(Board->Setup.Slot, 2);  // the Doppler program
        Panels::Enter_Menu(11);
        EXPECT_TRUE(Visible("Pnl_VIZ_MD"));
        Mark = Restarts;
        Press("Btn_VIZ_2D");
        EXPECT_EQ(Execution_Code, 24);
        return true;
      },
      [&] {
        if (!Visible("Pnl_VIZ_2D_Probes")) return false;
        EXPECT_EQ(Messages, std::vector<String>{"VIZ 2D uses the parameters from channel 10"});
        Messages.clear();
        Press("Btn_VIZ_2D_Apply");
        return true;
      },
      [&] {
        if (!Acquiring_Since(Mark) || (Mpx_Mode & 4) == 0) return false;
        EXPECT_TRUE(Messages.empty()) << Messages[0];
        EXPECT_FALSE(Visible("Pnl_VIZ_2D_Probes"));
        EXPECT_EQ(Measured_Data, 40);
        EXPECT_EQ(Current_Channel, 10);
        // The multi-dimensional program runs with channel 10's gates, and the
        // analog filter of the channel was loaded from the bundle's fuse map.
        EXPECT_EQ(Board->Setup.Slot, 5);
        EXPECT_EQ(Board->Setup.Measured_Data, 40);
        EXPECT_EQ(Board->Setup.Nb_Gates, Nb_Gates);
        EXPECT_EQ(Board->Filter_Rows(), Filter_Rows_Of(No_Flt_ispPAC));
        const auto Records = Stored_Records();
        EXPECT_GE(Records.size(), 3u);
        for (const std::uint8_t* R : Records) EXPECT_TRUE(Is_2D_Record(R, static_cast<std::size_t>(Nb_Gates)));
        Panels::Enter_Menu(11);
        Mark = Restarts;
        Press("Btn_VIZ_1D");
        EXPECT_EQ(Execution_Code, 23);
        return true;
      },
      [&] {
        if (!Acquiring_Since(Mark) || (Mpx_Mode & 4) != 0) return false;
        EXPECT_EQ(Current_Channel, Channel_Before);
        EXPECT_EQ(Board->Setup.Slot, 2);
        EXPECT_EQ(Board->Setup.Channel, Channel_Before);
        EXPECT_FALSE(Stored_Records().empty());
        return true;
      },
  };
  Run();
}

// The receiver angle typed and applied is the one in force: the panel shows it again
// when it opens once more, after the restarts, after "VIZ 1D" and "VIZ 2D" again.
TEST_F(Viz_End_To_End, AppliedAngleIsShownWhenThePanelOpensAgain) {
  int Mark = 0;
  auto Angle_Shown = [this] { return dynamic_cast<TNy_Value_Button*>(Get("Btn_VIZ_2D_Angle"))->IntValue(); };
  auto Enter_2D = [&] {
    Panels::Enter_Menu(11);
    Mark = Restarts;
    Press("Btn_VIZ_2D");
  };
  Steps = {
      [&] {
        if (!Acquiring_Since(0)) return false;
        Enter_2D();
        return true;
      },
      [&] {
        if (!Visible("Pnl_VIZ_2D_Probes")) return false;
        Type("Btn_VIZ_2D_Angle", 30);
        EXPECT_EQ(MD_Doppler_Angle, 60);
        Press("Btn_VIZ_2D_Apply");
        return true;
      },
      [&] {
        if (!Acquiring_Since(Mark) || (Mpx_Mode & 4) == 0) return false;
        EXPECT_EQ(MD_Doppler_Angle, 60);
        EXPECT_EQ(Angle_Shown(), 30);
        Panels::Enter_Menu(11);
        Mark = Restarts;
        Press("Btn_VIZ_1D");
        return true;
      },
      [&] {
        if (!Acquiring_Since(Mark) || (Mpx_Mode & 4) != 0) return false;
        Messages.clear();
        Enter_2D();
        return true;
      },
      [&] {
        if (!Visible("Pnl_VIZ_2D_Probes")) return false;
        EXPECT_EQ(MD_Doppler_Angle, 60);
        EXPECT_EQ(Angle_Shown(), 30);
        Press("Btn_VIZ_2D_Apply");
        return true;
      },
      [&] {
        if (!Acquiring_Since(Mark) || (Mpx_Mode & 4) == 0) return false;
        EXPECT_EQ(MD_Doppler_Angle, 60);
        return true;
      },
  };
  Run();
}

// A program ended in VIZ 2D on the model 3010 (whose configuration keeps channel 10's
// block) comes back in that mode: the receivers' plots, not one velocity plot; "VIZ
// 1D" then goes back to the channel used before the mode, which acquires again.
TEST_F(Viz_End_To_End, VizModeComesBackAfterARestartAndLeavesToTheChannelBefore) {
  struct Case {
    int Model;
    bool Three;
  };
  for (const Case C : {Case{3010, false}}) {
    SCOPED_TRACE(::testing::Message() << "model " << C.Model << (C.Three ? " VIZ 3D" : " VIZ 2D"));
    Model = C.Model;
    Fresh_Program_Directory("prog_" + std::to_string(C.Model) + (C.Three ? "_3D" : "_2D"));
    const int Receivers = C.Three ? 3 : 2;
    Integer Channel_Before = 0;
    End_In_Viz_Mode(C.Three, [&] { Channel_Before = Current_Channel; });
    if (HasFatalFailure()) return;
    int Mark = 0;
    Steps = {
        [&] {
          if (!Acquiring_Since(0)) return false;
          EXPECT_EQ(Mpx_Mode & 0xC, C.Three ? 0xC : 4);
          EXPECT_EQ(Measured_Data, C.Three ? 60 : 40);
          int Shown = 0;
          for (int i = 1; i <= 3; ++i)
            if (Profil_Plot[i] && Profil_Plot[i]->Visible()) ++Shown;
          EXPECT_EQ(Shown, Receivers) << "plots shown after the restart";
          EXPECT_EQ(Profil_Plot[1]->XY_Curves[Profil_Plot[1]->Ref_Curve()].Legende_Y.rfind("REC1", 0), 0u)
              << Profil_Plot[1]->XY_Curves[Profil_Plot[1]->Ref_Curve()].Legende_Y;
          Messages.clear();
          Panels::Enter_Menu(11);
          Mark = Restarts;
          Press("Btn_VIZ_1D");
          return true;
        },
        [&] {
          if (!Acquiring_Since(Mark) || (Mpx_Mode & 4) != 0) return false;
          EXPECT_EQ(Current_Channel, Channel_Before) << "the channel used before the mode";
          if (auto* L = dynamic_cast<TLabel*>(Get("Lbl_Chan_No1")); L && L->Visible()) {
            EXPECT_EQ(L->Caption(), IntToStr(Channel_Before)) << "the status bar's channel";
          }
          EXPECT_EQ(Measured_Data, 0) << "channel 1 took the VIZ parameters";
          for (const String& M : Messages) EXPECT_EQ(M.find("channel 0"), String::npos) << M;
          return true;
        },
    };
    Run();
    End_Window();
  }
}

// The channel used before the VIZ modes is kept with the setting at the end of the
// program: on a 3010, channel 3, VIZ 2D, the end and a new start (VIZ 2D comes back),
// VIZ 3D, then "VIZ 1D" goes back to channel 3, as it does without the end between.
TEST_F(Viz_End_To_End, ChannelBeforeTheVizModesOutlivesTheEndOfTheProgram) {
  Model = 3010;
  Fresh_Program_Directory("prog_before");
  int Mark = 0;
  Steps = {
      [&] {
        if (!Acquiring_Since(0)) return false;
        Mark = Restarts;
        Press("Btn_Select_CH3");
        return true;
      },
      [&] {
        if (!Acquiring_Since(Mark) || Current_Channel != 3) return false;
        Panels::Enter_Menu(11);
        Mark = Restarts;
        Press("Btn_VIZ_2D");
        return true;
      },
      [&] {
        if (!Visible("Pnl_VIZ_2D_Probes")) return false;
        Press("Btn_VIZ_2D_Apply");
        return true;
      },
      [&] { return Acquiring_Since(Mark) && (Mpx_Mode & 0xC) == 4; },
  };
  Run();
  ASSERT_EQ(Step, Steps.size());
  End_Window();
  Messages.clear();
  Steps = {
      [&] {
        if (!Acquiring_Since(0)) return false;
        EXPECT_EQ(Mpx_Mode & 0xC, 4) << "VIZ 2D comes back";
        Panels::Enter_Menu(11);
        Mark = Restarts;
        Press("Btn_VIZ_3D");
        return true;
      },
      [&] {
        if (!Visible("Pnl_VIZ_3D_Probes")) return false;
        Press("Btn_VIZ_3D_Apply");
        return true;
      },
      [&] {
        if (!Acquiring_Since(Mark) || (Mpx_Mode & 0xC) != 0xC) return false;
        Panels::Enter_Menu(11);
        Mark = Restarts;
        Press("Btn_VIZ_1D");
        return true;
      },
      [&] {
        if (!Acquiring_Since(Mark) || (Mpx_Mode & 4) != 0) return false;
        EXPECT_EQ(Current_Channel, 3) << "the channel used before the VIZ modes";
        EXPECT_EQ(Board->Setup.Channel, 3);
        return true;
      },
  };
  Run();
  EXPECT_EQ(Step, Steps.size());
}

// Models 3000 and 4000 keep no block of the VIZ modes in their configuration: a
// program ended in VIZ 2D or 3D starts again in single-beam measurement on the channel
// used before the mode ("Use only channel" 3 on the 4000, the 3000's only channel),
// with that channel's own emission period and emissions (the set the operator chose
// for it), and says so, instead of measuring in the mode with a set nobody chose.
TEST_F(Viz_End_To_End, VizModeWithoutItsBlockStartsInSingleBeamAfterARestart) {
  struct Case {
    int Model;
    bool Three;
    int Channel;  // used before the mode
  };
  for (const Case C : {Case{3000, false, 1}, Case{4000, false, 3}, Case{4000, true, 2}}) {
    SCOPED_TRACE(::testing::Message() << "model " << C.Model << (C.Three ? " VIZ 3D" : " VIZ 2D") << " from channel "
                                      << C.Channel);
    Model = C.Model;
    Fresh_Program_Directory("prog_" + std::to_string(C.Model) + (C.Three ? "_3D" : "_2D"));
    Integer Prf_Before = 0, Nprf_Before = 0;
    End_In_Viz_Mode(
        C.Three,
        [&] {
          Prf_Before = Prf_Periode_us;
          Nprf_Before = Nprf;
        },
        [] { return true; }, C.Channel);
    if (HasFatalFailure()) return;
    Second_Lines.clear();
    Steps = {
        [&] {
          if (!Acquiring_Since(0)) return false;
          EXPECT_EQ(Mpx_Mode & 0xE, 0);
          EXPECT_EQ(Current_Channel, C.Channel);
          EXPECT_EQ(Measured_Data, 0);
          EXPECT_EQ(Prf_Periode_us, Prf_Before);
          EXPECT_EQ(Nprf, Nprf_Before);
          EXPECT_EQ(Messages, std::vector<String>{String("The ") + (C.Three ? "VIZ 3D" : "VIZ 2D") +
                                                  " parameters are not kept on this model:"});
          EXPECT_EQ(Second_Lines,
                    std::vector<String>{"the measurement starts in VIZ 1D on channel " + IntToStr(C.Channel)});
          return true;
        },
    };
    Run();
    End_Window();
  }
}

// The emissions per profile of the VIZ operating panel, then of the VIZ side panel,
// each typed at the most it offers while the mode acquires on a 3010, and the program
// ended there: the next start takes the mode's set back without a word, with the most
// emissions every emissions control offers, 512.
TEST_F(Viz_End_To_End, TheMostEmissionsTheVizPanelsOfferAreTakenBackAtTheNextStart) {
  Model = 3010;
  int Mark = 0;
  std::size_t Typed = 0;
  const char* Buttons[] = {"Btn_MD_Nprf", "Btn_MD_Nprf_2"};
  End_In_Viz_Mode(false, [] {}, [&] {
    if (Typed > 0 && !Acquiring_Since(Mark)) return false;
    if (Typed == std::size(Buttons)) return true;
    Mark = Restarts;
    Type(Buttons[Typed], Val(Buttons[Typed])->Max());
    ++Typed;
    Execution_Code = 2;  // the operating panel's copy restarts when its panel closes
    return false;
  });
  if (HasFatalFailure()) return;
  Steps = {
      [&] {
        if (!Acquiring_Since(0)) return false;
        EXPECT_TRUE(Messages.empty()) << Messages[0];
        EXPECT_EQ(Mpx_Mode & 0xC, 4);
        EXPECT_EQ(Current_Channel, 10);
        EXPECT_EQ(Nprf, 512);
        return true;
      },
  };
  Run();
}

// Model 3010 in VIZ 2D: "VIZ  Simulation", its geometry panel applied, the simulation
// run, stopped and left ("Exit", "Yes"); the live VIZ 2D geometry panel comes back and
// the operator cancels it. The program goes on in the VIZ 2D mode simulated, whole:
// its mode word, channel 10 with the multi-dimensional program, the status bar naming
// the mode (not single beam on "CH: 10" under acquiring VIZ plots).
TEST_F(Viz_End_To_End, GeometryCancelledAfterTheSimulationStaysInVizTwoDWhole) {
  TSimul_Beside Sim;
  int Mark = 0;
  Steps = Into_The_Simulation_From_Viz_2D(Sim, Mark, [] {});
  Steps.insert(Steps.end(), {
      [&] {
        if (MD_Execution_Mode != 0 || Simulation_Runing != 0 || !Sim.Shown("Pnl_Simul_Md_Cmd")) return false;
        // The run loop goes on inside the press: pressed after this step, so that the
        // next steps are tried while it runs.
        Application->PostCall([&Sim] { Sim.Press("Btn_Simul_MD_Run"); });
        return true;
      },
      [&] {
        if (MD_Execution_Mode != 2 || Sim.Text("Lbl_Simul_Prf_No") != "Emission: 2") return false;
        Sim.Press("Btn_Simul_MD_Stop");
        return true;
      },
      [&] {
        if (!Sim.Shown("Btn_SimulMD_Exit")) return false;
        Sim.Press("Btn_SimulMD_Exit");  // "Exit the simuation software": "Yes"
        return true;
      },
      [&] {
        // Live VIZ 2D is entered with the simulated set-up: its geometry panel.
        if (!Visible("Pnl_VIZ_2D_Probes") || (Mpx_Mode & Integer(0x80000000u)) != 0) return false;
        Mark = Restarts;
        Press("Btn_VIZ_2D_Cancel");
        return true;
      },
      [&] {
        if (!Acquiring_Since(Mark)) return false;
        EXPECT_EQ(Mpx_Mode & Integer(0x8040000E), 4);
        EXPECT_EQ(Current_Channel, 10);
        EXPECT_EQ(Measured_Data, 40);
        EXPECT_EQ(Text("Lbl_Channel"), "VIZ 2D/3D");
        EXPECT_EQ(Board->Setup.Slot, 5);  // the multi-dimensional program
        EXPECT_EQ(Board->Setup.Measured_Data, 40);
        EXPECT_EQ(Save_Kel_State_Counter, 0);
        return true;
      },
  });
  Run();
}

// Model 3010 in VIZ 2D with the receivers as far from the emitter as the geometry
// panel takes (10 km): the simulation finds no gate inside the range it simulates.
// Left with "Exit", "Yes" and its live geometry applied, the mode measures on a gate
// count the instrument takes, and the next start reads the configuration back whole:
// no message, nothing set aside, the same gates.
TEST_F(Viz_End_To_End, SimulationWithoutAGateGoesLiveOnGatesTheNextStartTakes) {
  TSimul_Beside Sim;
  int Mark = 0;
  Integer Gates_At_Exit = 0;
  Steps = Into_The_Simulation_From_Viz_2D(Sim, Mark,
                                          [this] { Type("Btn_VIZ_2D_Dist", Val("Btn_VIZ_2D_Dist")->Max()); });
  Steps.insert(Steps.end(), {
      [&] {
        if (MD_Execution_Mode != 0 || !Sim.Shown("Btn_SimulMD_Exit")) return false;
        EXPECT_LT(Nb_Gates, 4);  // what the simulation found inside its range
        Mark = Restarts;
        Sim.Press("Btn_SimulMD_Exit");  // "Yes"
        return true;
      },
      [&] {
        if (!Visible("Pnl_VIZ_2D_Probes") || (Mpx_Mode & Integer(0x80000000u)) != 0) return false;
        Press("Btn_VIZ_2D_Apply");
        return true;
      },
      [&] {
        if (!Acquiring_Since(Mark)) return false;
        EXPECT_EQ(Mpx_Mode & Integer(0x8040000E), 4);
        EXPECT_GE(Nb_Gates, 4);
        EXPECT_LE(Nb_Gates, 1000);
        EXPECT_GE(Skip_Gate, 0);
        EXPECT_LE(Skip_Gate, 119);
        Gates_At_Exit = Nb_Gates;
        return true;
      },
  });
  Run();
  ASSERT_EQ(Step, Steps.size());
  Messages.clear();
  Steps = {
      [&] {
        if (!Acquiring_Since(0)) return false;
        String Seen;
        for (const String& M : Messages) Seen += M + "; ";
        EXPECT_TRUE(Messages.empty()) << Seen;
        EXPECT_EQ(Mpx_Mode & 0xC, 4);
        EXPECT_EQ(Current_Channel, 10);
        EXPECT_EQ(Nb_Gates, Gates_At_Exit);
        for (const auto& E : std::filesystem::directory_iterator(Prog))
          EXPECT_NE(E.path().extension().string(), ".bak") << E.path().filename().string() << " set aside";
        return true;
      },
  };
  Run();
}

}  // namespace

// The block that held the VIZ set (channel 10 on the model 3010, the group's first
// channel on the 5000) made current again after the mode was left measures velocity
// profiles: one velocity plot, no receivers' plots, and Exit then a start come back
// in that single-channel mode, not in VIZ. On the 5000 the mode is entered from
// channel 4, and the group mode chosen afterwards goes to the group's first channel,
// channel 4 lying beyond the two channels a new group acquires.
TEST_F(Viz_End_To_End, BlockOfTheVizSetMadeCurrentAfterTheModeMeasuresVelocity) {
  struct TCase {
    int Model;
    String First;                      // a channel chosen first, or nothing
    String Enter, Apply, Leave, Back;  // the VIZ mode entered, left, and the block made current again
    Integer Channel;                   // the channel current at the end
  };
  const TCase Cases[] = {
      {3010, "", "Btn_VIZ_2D", "Btn_VIZ_2D_Apply", "Btn_VIZ_1D", "Btn_Select_CH10", 10},
      {5000, "Btn_Mpx5000_Include_Ch4", "Btn_Mode_VIZ_3D_In_Group", "Btn_VIZ_3D_Apply", "Btn_Mode_Single_Channel",
       "Btn_Mode_Simul_In_Group", 1},
  };
  auto Receiver_Plots = [] {
    int N = 0;
    for (int i = 1; i <= 3; ++i)
      if (TKel_Plot* P = Profil_Plot[static_cast<std::size_t>(i)];
          P && P->Visible() && P->XY_Curves[P->Ref_Curve()].Legende_Y.rfind("REC", 0) == 0)
        ++N;
    return N;
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(::testing::Message() << "model " << C.Model);
    Model = C.Model;
    Fresh_Program_Directory("prog_back_" + std::to_string(C.Model));
    const int Menu = C.Model == 5000 ? 10 : 11;
    int Mark = 0;
    Steps = {
        [&] {
          if (!Acquiring_Since(0)) return false;
          Mark = Restarts;
          if (C.First.empty()) return true;
          Panels::Enter_Menu(10);
          Press(C.First);
          return true;
        },
        [&] {
          if (!C.First.empty() && !Acquiring_Since(Mark)) return false;
          Panels::Enter_Menu(Menu);
          Mark = Restarts;
          Press(C.Enter);
          return true;
        },
        [&] {
          if (Acquiring_Since(Mark) && (Mpx_Mode & 4) != 0) return true;
          if (!Visible(C.Model == 5000 ? "Pnl_VIZ_3D_Probes" : "Pnl_VIZ_2D_Probes")) return false;
          Press(C.Apply);
          return true;
        },
        [&] {
          if (!Acquiring_Since(Mark) || (Mpx_Mode & 4) == 0) return false;
          EXPECT_GT(Receiver_Plots(), 0);
          Panels::Enter_Menu(Menu);
          Mark = Restarts;
          Press(C.Leave);
          return true;
        },
        [&] {
          if (!Acquiring_Since(Mark) || (Mpx_Mode & 4) != 0) return false;
          Panels::Enter_Menu(10);
          Mark = Restarts;
          Press(C.Back);
          return true;
        },
        [&] {
          if (!Acquiring_Since(Mark)) return false;
          EXPECT_EQ(Current_Channel, C.Channel);
          EXPECT_EQ(Mpx_Mode & 0xC, 0);
          EXPECT_EQ(Measured_Data, 0) << "velocity profiles";
          EXPECT_EQ(Receiver_Plots(), 0);
          Messages.clear();
          Press("Btn_Exit");
          return true;
        },
    };
    Run();
    End_Window();
    if (HasFatalFailure()) return;
    Steps = {[&] {
      if (!Acquiring_Since(0)) return false;
      EXPECT_TRUE(Messages.empty()) << Messages[0];
      EXPECT_EQ(Current_Channel, C.Channel);
      EXPECT_EQ(Mpx_Mode & 0xC, 0) << "not in VIZ at the start";
      EXPECT_EQ(Measured_Data, 0);
      EXPECT_EQ(Receiver_Plots(), 0);
      return true;
    }};
    Run();
    End_Window();
  }
}

// In VIZ 2D the multiplexer panel's channel choices and parameter copies (whatever
// brings the panel up: its menu is off the bar) are refused with a word on what to do,
// and nothing changes: the mode's channel stays current with its set-up and nothing
// is restarted. The mode then goes on as the operator sets it: 96 gates typed in "Nb
// of gates" restart the multi-dimensional program with 96 gates (ADSP-21262 program
// slot 5 on models 3000 and 3010, ADSP-21488 slot 2 on model 4000) and profiles come.
// Before, channel k became current with its Doppler set-up in the VIZ mode: the
// Doppler program got a multiplexer word naming no channel, and on the 3000 and 3010
// the next restart read nothing and ended the program on the read time-out.
TEST_F(Viz_End_To_End, ChannelChoiceInVizTwoDIsRefusedAndTheModeGoesOn) {
  struct TCase {
    int Model;
    int Channel;   // a channel of the model, other than the mode's
    int Md_Slot;   // the multi-dimensional program's image slot
  };
  const TCase Cases[] = {{3000, 1, 5}, {3010, 5, 5}, {4000, 3, 2}};
  const String Refused = "The channels can not be changed in VIZ 2D/3D mode";
  for (const TCase& C : Cases) {
    SCOPED_TRACE(::testing::Message() << "model " << C.Model);
    Model = C.Model;
    Fresh_Program_Directory("prog_viz_channel_" + std::to_string(C.Model));
    auto Dsp = [this]() -> const D2xx::TDsp_Setup& { return Bridge ? Bridge->A->Setup : Board->Setup; };
    const String K = IntToStr(C.Channel);
    int Mark = 0;
    Steps = Into_Viz_Mode(false, Mark);
    Steps.insert(Steps.end(), {
        [&] {
          if (!Acquiring_Since(Mark) || (Mpx_Mode & 4) == 0) return false;
          EXPECT_EQ(Current_Channel, 10);
          EXPECT_FALSE(Visible("Btn_Menu_Mpx")) << "the multiplexer menu stays off the bar in a VIZ mode";
          const Integer Mode = Mpx_Mode;
          const std::vector<Integer> Blocks = Channels_Para_Fct;
          Panels::Enter_Menu(10);
          for (const String& B : {"Btn_Mpx_Channel_Use" + K, "Btn_Select_CH" + K, String("Btn_Mpx_SamePara_Current"),
                                  String("Btn_Mpx_SamePara_All")}) {
            SCOPED_TRACE(B);
            Messages.clear();
            Press(B);
            EXPECT_EQ(Messages, std::vector<String>{Refused});
            EXPECT_EQ(Second_Lines.back(), "Select VIZ 1D first");
            EXPECT_EQ(Execution_Code, 0) << "nothing restarted";
            EXPECT_EQ(Current_Channel, 10);
            EXPECT_EQ(Measured_Data, 40);
            EXPECT_EQ(Mpx_Mode, Mode);
            EXPECT_TRUE(Channels_Para_Fct == Blocks) << "a parameter block changed";
          }
          EXPECT_EQ(Btn("Btn_Mpx_Channel_Use" + K)->Status(), Uti::Channel_Is_Included(C.Channel) ? Btn_On : Btn_Off)
              << "the button shows the inclusion again";
          Panels::Leave_Current_Menu();
          Mark = Restarts;
          if (Visible("Btn_MD_Nb_Gates_2")) {
            Type("Btn_MD_Nb_Gates_2", 96);
          } else {  // model 3000: no fast-access panel, the operating parameters
            Panels::Enter_Menu(3);
            Press("Btn_General_Parameters");
          }
          return true;
        },
        [&] {
          if (!Visible("Pnl_MD_Manual_Parameters")) return Nb_Gates == 96;
          Type("Btn_MD_Nb_Gates", 96);
          Press("Btn_MD_Manual_Parameters_Accept");
          return true;
        },
        [&] {
          if (!Acquiring_Since(Mark) || Nb_Gates != 96) return false;
          EXPECT_EQ(Current_Channel, 10);
          EXPECT_NE(Mpx_Mode & 4, 0);
          EXPECT_EQ(Dsp().Slot, C.Md_Slot);
          EXPECT_EQ(Dsp().Measured_Data, 40);
          EXPECT_EQ(Dsp().Nb_Gates, 96);
          return true;
        },
    });
    Run();
    End_Window();
    if (HasFatalFailure()) return;
  }
}
