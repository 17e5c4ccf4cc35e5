// The start-up of the operator window (GoInitialize) with scripted connection and
// engine start-up: each outcome's messages, log lines, simulation fall-back, menus
// by model, help file, and whether the run cycle follows.
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <vector>

#include "run_cycle_fixture.h"
#include "engine/Kel_Init.h"
#include "pack/Ny_Button.h"
#include "state/Orva_Data.h"

using namespace Orva_Data;

namespace {

// One message panel as the operator saw it: title, two lines, accepting button.
struct TMessage {
  String Title, Msg1, Msg2, Button;
  bool operator==(const TMessage&) const = default;
};
std::ostream& operator<<(std::ostream& O, const TMessage& M) {
  return O << "{" << M.Title << " / " << M.Msg1 << " / " << M.Msg2 << " / " << M.Button << "}";
}

class StartUp : public RunCycle {
 protected:
  void SetUp() override {
    RunCycle::SetUp();
    // Each message is noted as it waits for its button, then answered.
    Application->SetPumpHook([this](long) {
      if (Exit_Panel != 0 || !Form->FindComponent("Pnl_Info")) return;
      auto* Btn = dynamic_cast<TNy_Button*>(Form->FindComponent("Btn_Pnl_Info_Accept"));
      Messages.push_back({Caption_Of("Lbl_Info_Title"), Caption_Of("Lbl_Info_Msg1"), Caption_Of("Lbl_Info_Msg2"),
                          Btn ? Btn->Caption() : String()});
      Exit_Panel = 1;
    });
    Simul = false;
    Kel_Model = 0;
    Form->Cycle.Initialize_General = [this] {
      ++Initializations;
      return 0;
    };
  }
  void TearDown() override {
    Application->SetOnIdle(nullptr);
    RunCycle::TearDown();
  }
  void Start() {
    bool Done = true;
    Form->GoInitialize(Form, Done);
  }
  TNy_Button* Btn(const char* Name) { return dynamic_cast<TNy_Button*>(Form->FindComponent(Name)); }

  std::vector<TMessage> Messages;
  int Initializations = 0;
};

// An instrument found by the link.
std::function<int()> Instrument(Integer Model, bool Board_Sent_To_Simulation = false) {
  return [=] {
    Kel_Model = Model;
    Simul = Board_Sent_To_Simulation;
    return 1;
  };
}

const TMessage USB_Message{"Fatal error", "The USB port can't be initialized", "Orva will continue in simulation mode",
                           "Continue"};

}  // namespace

// Connection outcomes. Without a usable instrument the program goes on as a simulated
// model 5000; only a USB exception and incompatible board software say so.
TEST_F(StartUp, ConnectionOutcomes) {
  struct TCase {
    const char* What;
    std::function<int()> Connect;
    Integer Model;
    bool Simulated;
    std::vector<TMessage> Said;
  };
  const TCase Cases[] = {
      {"model 3010", Instrument(3010), 3010, false, {}},
      {"model 4000", Instrument(4000), 4000, false, {}},
      {"model 5000", Instrument(5000), 5000, false, {}},
      {"board software 4.4", Instrument(3000, true), 3000, true, {}},
      {"no instrument", [] { Kel_Init::Set_Simulation_Mode(); return 0; }, 5000, true, {}},
      {"incompatible board software", [] { Kel_Model = 3010; return -9; }, 5000, true,
       {{"Fatal error", "Incompatible software on ZKRB board", "Orva will continue in simulation mode", "Continue"}}},
      {"any other answer", [] { Kel_Model = 3000; return -100; }, 5000, true, {}},
      {"USB driver error", []() -> int { throw EUSB_Driver_Error(); }, 5000, true, {USB_Message}},
      {"USB time-out", []() -> int { throw EUSB_TimeOut_Error(); }, 5000, true, {USB_Message}},
  };
  for (const TCase& C : Cases) {
    Messages.clear();
    Initializations = 0;
    Simul = false;
    Kel_Model = 0;
    Orva_Cfg_File_Name = "before";
    bool Hidden_While_Connecting = false;
    Form->Cycle.Fixe_Simul_And_Ini_USB = [&] {
      Hidden_While_Connecting = !Form->Visible();
      return C.Connect();
    };
    Start();
    EXPECT_TRUE(Hidden_While_Connecting) << C.What;
    EXPECT_TRUE(Form->Visible()) << C.What;
    EXPECT_EQ(Messages, C.Said) << C.What;
    EXPECT_EQ(Kel_Model, C.Model) << C.What;
    EXPECT_EQ(Simul, C.Simulated) << C.What;
    if (C.Simulated && C.Model == 5000) {
      // The simulation fall-back.
      EXPECT_EQ(Kel_Model_Simul, 5000) << C.What;
      EXPECT_EQ(KEL_Info, "Simul") << C.What;
      EXPECT_EQ(Kel_Info_SN, "") << C.What;
      EXPECT_EQ(Orva_Bin_File_Name, "") << C.What;
      EXPECT_EQ(Orva_Cfg_File_Name, "ORVACFG_7021.BIN") << C.What;
    }
    // The "Simulation" menu only in simulation; model 5000's multiplexer menu is the
    // VIZ mode panel, and it has no separate VIZ menu.
    EXPECT_EQ(Btn("Btn_Menu_Simul")->Visible(), C.Simulated) << C.What;
    const bool M5000 = C.Model == 5000;
    EXPECT_EQ(Btn("Btn_Menu_Mpx")->Caption(), M5000 ? "VIZ Mode" : "Mpx Mode") << C.What;
    EXPECT_EQ(Btn("Btn_Menu_Mpx")->Tag_Str(), M5000 ? "Pnl_Mpx5000" : "Pnl_Mpx") << C.What;
    EXPECT_EQ(Btn("Btn_Menu_VIZ_MD")->Visible(), !M5000) << C.What;
    // The user's manual of the model family, beside the program.
    const String Help = C.Model == 4000 ? "orva_4000.chm" : M5000 ? "orva_5000.chm" : "orva_3000.chm";
    EXPECT_EQ(Form->Help_File, Orva_Dir + Help) << C.What;
    // The engine's start-up follows, then the run cycle.
    EXPECT_EQ(Initializations, 1) << C.What;
    EXPECT_TRUE(static_cast<bool>(Application->OnIdle())) << C.What;
    EXPECT_EQ(Shut_Downs, 0) << C.What;
    Application->SetOnIdle(nullptr);
  }
}

// Any other exception while connecting ends the program before the engine starts.
TEST_F(StartUp, OtherExceptionWhileConnectingEndsTheProgram) {
  Form->Cycle.Fixe_Simul_And_Ini_USB = []() -> int { throw std::runtime_error("no"); };
  Start();
  EXPECT_EQ(Messages, (std::vector<TMessage>{{"Fatal error", "ORVA can not be executed...", "Orva will be closed",
                                               "Continue"}}));
  EXPECT_EQ(Initializations, 0);
  EXPECT_EQ(Shut_Downs, 0);  // nothing of the engine was started
  EXPECT_TRUE(Form->Closed_Down());
  EXPECT_FALSE(static_cast<bool>(Application->OnIdle()));
}

// The engine's start-up: 0 keeps the accepted parameters as the last good block and
// installs the run cycle; -25, -24, -8 and an exception end the program with their
// message, and a failed shut-down after them is logged (code -10) with its line.
TEST_F(StartUp, EngineStartUpOutcomes) {
  struct TCase {
    int Result;  // 1: Initialize_General raises
    TMessage Said;
    String Log;
  };
  const TCase Cases[] = {
      {-25, {"Fatal error", "Can not find a necessary file", "", "Exit"}, "In TMain_Scr.GoInitialize at line 1559"},
      {-24, {"Fatal error", "The configuration file can not be created", "", "Exit"},
       "In TMain_Scr.GoInitialize at line 1549"},
      {-8, {"Fatal error", "The hardware is not compatible with this version", "", "Exit"},
       "In TMain_Scr.GoInitialize at line 1569"},
      {1, {"Fatal error", "ORVA can not be executed...", "Orva will be closed", "Continue"},
       "in TMain_Scr.GoInitialize at line 1657"},
  };
  for (const TCase& C : Cases)
    for (bool Shut_Down_Fails : {false, true}) {
      New_Window();
      Form->Cycle.Fixe_Simul_And_Ini_USB = Instrument(4000);
      Form->Cycle.Initialize_General = [&]() -> int {
        if (C.Result == 1) throw std::runtime_error("start-up");
        return C.Result;
      };
      Shut_Downs = 0;
      Form->Cycle.End_And_Close = [&] {
        ++Shut_Downs;
        if (Shut_Down_Fails) throw std::runtime_error("shut-down");
      };
      Messages.clear();
      QFile::remove(Log_Dir.filePath("Error_Log.txt"));
      Start();
      EXPECT_EQ(Messages, std::vector<TMessage>{C.Said}) << C.Result;
      EXPECT_EQ(Shut_Downs, 1) << C.Result;
      EXPECT_TRUE(Form->Closed_Down()) << C.Result;
      EXPECT_FALSE(static_cast<bool>(Application->OnIdle())) << C.Result;
      // The exception is always logged; a refused start-up only when the shut-down fails.
      std::vector<String> Log;
      if (C.Result == 1 || Shut_Down_Fails) Log.push_back("Err code = -10  " + C.Log);
      EXPECT_EQ(Log_Lines(), Log) << C.Result << " " << Shut_Down_Fails;
    }
}

TEST_F(StartUp, AcceptedStartUpKeepsTheParametersAndStartsTheCycle) {
  Form->Cycle.Fixe_Simul_And_Ini_USB = Instrument(3010);
  Form->Cycle.Initialize_General = [] {
    Prf_Periode_us = 1234;
    return 0;
  };
  Start();
  ASSERT_GE(Buffer_Last_Parameters_OK.size(), 6u);
  EXPECT_EQ(Buffer_Last_Parameters_OK[5], 1234);  // slot 5: the pulse repetition period
  EXPECT_TRUE(static_cast<bool>(Application->OnIdle()));
  EXPECT_TRUE(Messages.empty());
  EXPECT_TRUE(Log_Lines().empty());
}

// ---- start-up ----


TEST_F(StartUp, AnyOtherConnectionAnswerMeansNoInstrument) {
  Form->Cycle.Fixe_Simul_And_Ini_USB = [] {
    Simul = false;
    Kel_Model = 3000;
    return -100;
  };
  Form->Cycle.Initialize_General = [] { return 0; };
  bool Done = true;
  Form->GoInitialize(Form, Done);
  EXPECT_TRUE(Simul);
  EXPECT_EQ(Kel_Model, 5000);
  EXPECT_EQ(Kel_Model_Simul, 5000);
  EXPECT_EQ(KEL_Info, "Simul");
  EXPECT_TRUE(static_cast<bool>(Application->OnIdle()));  // the run cycle is next
  EXPECT_EQ(Shut_Downs, 0);
  Application->SetOnIdle(nullptr);
}

TEST_F(StartUp, USBErrorWhileConnectingGoesOnInSimulation) {
  Form->Cycle.Fixe_Simul_And_Ini_USB = []() -> int { throw EUSB_Driver_Error(); };
  Form->Cycle.Initialize_General = [] { return 0; };
  bool Done = true;
  Form->GoInitialize(Form, Done);
  EXPECT_EQ(Caption_Of("Lbl_Info_Msg1"), "The USB port can't be initialized");
  EXPECT_TRUE(Simul);
  EXPECT_EQ(Kel_Model, 5000);
  Application->SetOnIdle(nullptr);
}

TEST_F(StartUp, FatalStartUpStoresNothingAndEnds) {
  String Name_At_Shut_Down = "not called";
  Form->Cycle.Fixe_Simul_And_Ini_USB = [] { return 0; };
  Form->Cycle.Initialize_General = [] {
    Orva_Cfg_File_Name = "ORVACFG_KEL5000__7021.BIN";  // the configuration was read
    return -25;
  };
  Form->Cycle.End_And_Close = [&] {
    ++Shut_Downs;
    Name_At_Shut_Down = Orva_Cfg_File_Name;
  };
  bool Done = true;
  Form->GoInitialize(Form, Done);
  EXPECT_EQ(Last_Title(), "Fatal error");
  EXPECT_EQ(Caption_Of("Lbl_Info_Msg1"), "Can not find a necessary file");
  EXPECT_EQ(Shut_Downs, 1);
  EXPECT_EQ(Name_At_Shut_Down, "");  // no name: the shut-down writes no configuration
  EXPECT_TRUE(Form->Closed_Down());
  EXPECT_FALSE(static_cast<bool>(Application->OnIdle()));  // no run cycle
}

TEST_F(StartUp, StartUpThatFailsWithAnErrorEnds) {
  Form->Cycle.Fixe_Simul_And_Ini_USB = [] { return 0; };
  Form->Cycle.Initialize_General = []() -> int { throw std::runtime_error("bad"); };
  bool Done = true;
  Form->GoInitialize(Form, Done);
  EXPECT_EQ(Caption_Of("Lbl_Info_Msg1"), "ORVA can not be executed...");
  EXPECT_EQ(Shut_Downs, 1);
  EXPECT_FALSE(static_cast<bool>(Application->OnIdle()));
}
