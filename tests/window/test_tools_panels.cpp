// The Tools menu's aids on the real operator window: the gain definition's saved
// state, the artefact search's three states, the floating PRF arrows and the raw IQ
// acquisition panel, each driven as the operator drives it.
#include <gtest/gtest.h>

#include <vector>

#include "window_panel_fixture.h"
#include "pack/Ny_Button.h"
#include "pack/Ny_Value_Button.h"
#include "platform/vcl/Controls.h"
#include "platform/vcl/StdCtrls.h"
#include "state/Orva_Data.h"
#include "state/Parameter.h"
#include "state/Services.h"
#include "tests/window/form_driver.h"
#include "window/orva_main.h"
#include "window/orva_main_mpx.h"

using namespace Orva_Data;

namespace {

class Tools_Panels : public Window_Panel_Test {
 public:
  void SetUp() override {
    Window_Panel_Test::SetUp();
    // No display curve or cursor of an earlier window's run: the plots are new.
    Orva_Curves.fill(TOrva_Curves{});
    Orva_Cursors.fill(TOrva_Cursors{});
    Model(3010);
  }
  void Model(int M) {
    Kel_Model = M;
    Nb_Max_Channels = M == 3000 ? 1 : M == 4000 ? 4 : M == 5000 ? 16 : 10;
    Nb_Max_Bytes_Tgc = 2048;
    Nb_IQ_Acqui_Max = M == 5000 ? 30700 : 15000;
    Parameter::Size_Channel_Tables();
    Current_Channel = 1;
    Current_Group = 1;
    Mpx_Mode = 0x10;
    Measured_Data = 0;
    Filter_Selected = 0;
    Prf_Periode_us = 1000;
    Prf_Periode_Max_us = 65000;
    Nb_Gates = 100;
    Nprf = 32;
    Skip_Gate = 0;
    Indice_First_Gate = 40;
    Freq_AD = 20000;
    Nstb = 2;
    Prf_Periode_us_Sweep_Range = 10;
    Prf_Periode_us_Sweep_Time = 1000;
    Prf_Periode_us_Sweep_Mode = false;
    Force_Prf = false;
    Save_Kel_State_Counter = 0;
  }
  bool Shown(const String& Name) { return Get(Name)->Visible(); }
};

// "Define TGC" keeps the twins and the channel's gain row; the TGC panel's Cancel
// gives them back.
TEST_F(Tools_Panels, DefineTgcSavesAndCancelRestores) {
  Assisted_Mode = false;
  Tgc_Start = 10;
  Tgc_End = 200;
  Tgc_Mode = 1;
  Measured_Data = 2;
  for (int i = 0; i < 2048; ++i) Channels_Tgc[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i * 3);
  const std::vector<std::uint8_t> Rows = Channels_Tgc;
  Press("Btn_Tgc_Define");
  EXPECT_EQ(Tgc_Start_Saved, 10);
  EXPECT_EQ(Tgc_End_Saved, 200);
  EXPECT_EQ(Tgc_Mode_Saved, 1);
  EXPECT_EQ(Measured_Data_Saved, 2);
  EXPECT_EQ(std::vector<std::uint8_t>(Tgc_Values_Saved.begin(), Tgc_Values_Saved.begin() + 2048),
            std::vector<std::uint8_t>(Rows.begin(), Rows.begin() + 2048));
  EXPECT_EQ(Measured_Data, 35);
  EXPECT_TRUE(Shown("Pnl_Tgc"));
  EXPECT_EQ(Execution_Code, 2);
  // The definition changes the row and the mode; Cancel puts them back.
  Tgc_Start = 99;
  Tgc_Mode = 3;
  Channels_Tgc[5] = 1;
  Press("Btn_Pnl_Tgc_Cancel");
  EXPECT_EQ(Channels_Tgc, Rows);
  EXPECT_EQ(Tgc_Start, 10);
  EXPECT_EQ(Tgc_Mode, 1);
  EXPECT_EQ(Measured_Data, 2);
  EXPECT_FALSE(Shown("Pnl_Tgc"));
}

// The artefact search: opening warns about the time filter and shows the echo;
// "Start" posts nothing, a second press posts 4; a range or speed change restarts
// a running sweep from its new limits.
TEST_F(Tools_Panels, ArtefactSearchStartStopAndRestart) {
  Filter_Selected = 2;
  Measured_Data = 30;
  Press("Btn_Artefact_Search");
  ASSERT_EQ(Messages.size(), 1u);
  const TMessage& M = Messages[0];  // a single button: "Continue"
  EXPECT_EQ(M.Title + "|" + M.Msg1 + "|" + M.Msg2 + "|" + M.Right,
            "Warning|The selected applied filter will be removed|during the search|Continue");
  EXPECT_EQ(Filter_Selected, 0);
  EXPECT_EQ(Measured_Data, 1);
  EXPECT_EQ(Prf_Periode_us_Before_Search_Artefact, 1000);
  EXPECT_TRUE(Shown("Pnl_Artefact_Search"));
  EXPECT_FALSE(Shown("Lbl_Prf_Sweep_Value"));
  EXPECT_FALSE(Shown("Btn_Artefact_Search_Keep"));
  EXPECT_EQ(Exit_Panel, 1);
  EXPECT_EQ(Execution_Code, 2);

  Execution_Code = 0;
  Press("Btn_Artefact_Search_Start");
  EXPECT_EQ(Execution_Code, 0);
  EXPECT_TRUE(Prf_Periode_us_Sweep_Mode);
  EXPECT_EQ(Btn("Btn_Artefact_Search_Start")->Caption(), "Stop");
  EXPECT_TRUE(Shown("Lbl_Prf_Sweep_Value"));
  EXPECT_TRUE(Shown("Btn_Artefact_Search_Keep"));
  // The sweep starts a range (10 %) below the period: 1000 - 10 x 1000 / 100 = 900.
  EXPECT_EQ(Prf_Search_Arte_Start, 900);
  Press("Btn_SweepPRF_Range_Large");  // 20 %: 1000 - 200 = 800
  EXPECT_EQ(Prf_Periode_us_Sweep_Range, 20);
  EXPECT_EQ(Prf_Search_Arte_Start, 800);
  EXPECT_EQ(Execution_Code, 4);  // the running sweep restarts
  Execution_Code = 0;
  Press("Btn_SweepPRF_Time_Slow");
  EXPECT_EQ(Prf_Periode_us_Sweep_Time, 5000);
  EXPECT_EQ(Execution_Code, 4);
  Execution_Code = 0;

  Press("Btn_Artefact_Search_Start");
  EXPECT_EQ(Execution_Code, 4);
  EXPECT_FALSE(Prf_Periode_us_Sweep_Mode);
  EXPECT_EQ(Btn("Btn_Artefact_Search_Start")->Caption(), "Start");
  // Not sweeping: a range change does not start one.
  Prf_Search_Arte_Start = 0;
  Press("Btn_SweepPRF_Range_Fine");
  EXPECT_EQ(Prf_Periode_us_Sweep_Range, 5);
  EXPECT_EQ(Prf_Search_Arte_Start, 0);
}

// "Keep and exit" keeps the period reached, locked, and gives back every other
// setting stored on opening; "Exit" gives back all of them.
TEST_F(Tools_Panels, ArtefactSearchKeepAndExit) {
  for (bool Keep : {true, false}) {
    Model(3010);
    Filter_Selected = 3;
    Measured_Data = 31;
    Nb_Gates = 120;
    Messages.clear();
    Press("Btn_Artefact_Search");
    Press("Btn_Artefact_Search_Start");
    // The sweep moved the period and the operator changed the gates meanwhile.
    Prf_Periode_us = 1160;
    Nb_Gates = 60;
    // Every restart of the sweep stores the settings in use in the channel's block.
    Parameter::Write_Para_Fct(Channels_Para_Fct, Current_Channel);
    Execution_Code = 0;
    Press(Keep ? "Btn_Artefact_Search_Keep" : "Btn_Artefact_Search_Exit");
    EXPECT_EQ(Prf_Periode_us, Keep ? 1160 : 1000) << Keep;
    EXPECT_EQ(Force_Prf, Keep) << Keep;
    EXPECT_EQ(Nb_Gates, 120) << Keep;
    EXPECT_EQ(Filter_Selected, 3) << Keep;
    EXPECT_EQ(Measured_Data, 31) << Keep;
    EXPECT_FALSE(Prf_Periode_us_Sweep_Mode) << Keep;
    EXPECT_FALSE(Shown("Pnl_Artefact_Search")) << Keep;
    EXPECT_EQ(Btn("Btn_Artefact_Search_Start")->Caption(), "Start") << Keep;
    EXPECT_EQ(Btn("Btn_Artefact_Search")->Status(), Btn_Off) << Keep;
    EXPECT_EQ(Execution_Code, 2) << Keep;
  }
}

// The program ends with a search open after an earlier "Keep and exit" locked a
// period: the search is left as its "Exit" leaves it, so the period of before comes
// back and no PRF stays locked.
TEST_F(Tools_Panels, ArtefactSearchOpenAtTheEndUnlocksThePeriod) {
  Model(3010);
  Press("Btn_Artefact_Search");
  Press("Btn_Artefact_Search_Start");
  Prf_Periode_us = 1160;
  Parameter::Write_Para_Fct(Channels_Para_Fct, Current_Channel);
  Press("Btn_Artefact_Search_Keep");
  ASSERT_TRUE(Force_Prf);
  ASSERT_EQ(Prf_Periode_us, 1160);
  Press("Btn_Artefact_Search");
  Press("Btn_Artefact_Search_Start");
  Prf_Periode_us = 1400;
  Parameter::Write_Para_Fct(Channels_Para_Fct, Current_Channel);
  ::Tools_Panels::Leave_Artefact_Search();
  EXPECT_FALSE(Force_Prf) << "a period stayed locked after the search was left";
  EXPECT_EQ(Prf_Periode_us, 1160);
  EXPECT_FALSE(Prf_Periode_us_Sweep_Mode);
  EXPECT_FALSE(Shown("Pnl_Artefact_Search"));
}

// In multi-dimensional mode the search opens nothing but still reconfigures; its
// "Show" buttons choose the two- or three-receiver views and stop the sweep.
TEST_F(Tools_Panels, ArtefactSearchInMultiDimensionalMode) {
  Mpx_Mode = 0x14;  // two receivers
  Measured_Data = 42;
  Press("Btn_Artefact_Search");
  EXPECT_FALSE(Shown("Pnl_Artefact_Search"));
  EXPECT_EQ(Measured_Data, 42);
  EXPECT_EQ(Execution_Code, 2);
  struct {
    Integer Mpx;
    const char* Button;
    Integer Want;
  } Cases[] = {{0x14, "Btn_Artefact_Show_Frequencies", 40}, {0x14, "Btn_Artefact_Show_Echoes", 41},
               {0x1C, "Btn_Artefact_Show_Frequencies", 60}, {0x1C, "Btn_Artefact_Show_Echoes", 61}};
  for (const auto& C : Cases) {
    Mpx_Mode = C.Mpx;
    Prf_Periode_us_Sweep_Mode = true;
    Execution_Code = 0;
    Press(C.Button);
    EXPECT_EQ(Measured_Data, C.Want) << C.Button;
    EXPECT_FALSE(Prf_Periode_us_Sweep_Mode) << C.Button;
    EXPECT_EQ(Execution_Code, 2) << C.Button;
  }
}

// The floating PRF arrows: 70 - 10 gives 64 (the shortest period); up never passes
// Prf_Periode_Max_us.
TEST_F(Tools_Panels, PrfArrows) {
  struct {
    Integer Prf, Step, Max;
    const char* Button;
    Integer Want;
  } Cases[] = {{70, 10, 65000, "Btn_PRF_Flt_Down", 64}, {100, 10, 65000, "Btn_PRF_Flt_Down", 90},
               {64, 10, 65000, "Btn_PRF_Flt_Down", 64}, {1000, 10, 65000, "Btn_Prf_Flt_UP", 1010},
               {4995, 10, 5000, "Btn_Prf_Flt_UP", 5000}, {5000, 10, 5000, "Btn_Prf_Flt_UP", 5000}};
  for (const auto& C : Cases) {
    Prf_Periode_us = C.Prf;
    Adapt_PRF_Step = C.Step;
    Prf_Periode_Max_us = C.Max;
    Execution_Code = 0;
    Press(C.Button);
    EXPECT_EQ(Prf_Periode_us, C.Want) << C.Button << " " << C.Prf;
    EXPECT_EQ(Execution_Code, 2);
  }
}

// Raw IQ sizes: the gates must exist beyond the first one, and gates x emissions
// never exceeds Nb_IQ_Acqui_Max (30700 on model 5000, 15000 on the others).
TEST_F(Tools_Panels, IQBounds) {
  struct {
    const char* What;
    int Model;
    Integer Gates, First, Iq_Gates, Iq_Nprf;
    const char* Button;
    double Typed;
    Integer Want_Gates, Want_Nprf;
  } Cases[] = {
      // 500 - 450 + 1 = 51 gates left from gate 450.
      {"gates beyond the last", 3010, 500, 450, 10, 8, "Btn_Acqui_IQ_Nb_Gates", 100, 51, 8},
      // 30700 div 400 = 76 < 100: 30700 div 100 = 307.
      {"5000 emissions", 5000, 500, 20, 100, 8, "Btn_Acqui_IQ_Nprf", 400, 100, 307},
      // 15000 div 400 = 37 < 100: 15000 div 100 = 150.
      {"3010 emissions", 3010, 500, 20, 100, 8, "Btn_Acqui_IQ_Nprf", 400, 100, 150},
      {"4000 emissions, the same bound", 4000, 500, 20, 100, 8, "Btn_Acqui_IQ_Nprf", 400, 100, 150},
      // More gates lower the emissions: 15000 div 200 = 75.
      {"3010 gates lower the emissions", 3010, 500, 20, 10, 400, "Btn_Acqui_IQ_Nb_Gates", 200, 200, 75},
      {"5000 within the bound", 5000, 500, 20, 100, 8, "Btn_Acqui_IQ_Nprf", 300, 100, 300},
  };
  for (const auto& C : Cases) {
    Model(C.Model);
    Nb_Gates = C.Gates;
    Acqui_IQ_First_Gate = C.First;
    Acqui_IQ_Nb_Gates = C.Iq_Gates;
    Acqui_IQ_Nprf = C.Iq_Nprf;
    Val(C.Button)->SetMax(100000);
    Type(C.Button, C.Typed);
    EXPECT_EQ(Acqui_IQ_Nb_Gates, C.Want_Gates) << C.What;
    EXPECT_EQ(Acqui_IQ_Nprf, C.Want_Nprf) << C.What;
    EXPECT_LE(Acqui_IQ_Nb_Gates * Acqui_IQ_Nprf, Nb_IQ_Acqui_Max) << C.What;
  }
}

// Opening pushes the state; "Execute" moves the first gate to the cursor's, sets mode
// 29 and leaves that entry on the stack; "Cancel" pops it.
TEST_F(Tools_Panels, IQExecuteAndCancel) {
  Model(4000);
  Skip_Gate = 2;
  Indice_First_Gate = 40;
  Acqui_IQ_First_Gate = 30;
  Acqui_IQ_Nb_Gates = 20;
  Acqui_IQ_Nprf = 64;
  KEL4000_Mod_Fct1 = 0x38000011;
  Skip_Profiles = 5;
  Nb_Profiles_Max_In_Block = 1000;
  Press("Btn_Acquire_IQ");
  EXPECT_EQ(Save_Kel_State_Counter, 1);
  EXPECT_TRUE(Shown("Pnl_Acqui_IQ"));
  EXPECT_EQ(Execution_Code, 2);
  Execution_Code = 0;
  Press("Btn_Acqui_IQ_Execute");
  // 40 + (30 - 1) x (2 + 1) = 127.
  EXPECT_EQ(Indice_First_Gate, 127);
  EXPECT_EQ(Nb_Gates, 20);
  EXPECT_EQ(Nprf, 64);
  EXPECT_EQ(KEL4000_Mod_Fct1, 0x00000011);
  EXPECT_EQ(Skip_Profiles, 4);
  EXPECT_EQ(Nb_Profiles_Max_In_Block, 1);
  EXPECT_EQ(Measured_Data, 29);
  EXPECT_EQ(Save_Kel_State_Counter, 1);
  EXPECT_FALSE(Shown("Pnl_Acqui_IQ"));
  EXPECT_FALSE(Show_Cursors);
  EXPECT_EQ(Execution_Code, 2);

  Model(3010);
  Nb_Gates = 100;
  Indice_First_Gate = 40;
  Measured_Data = 0;
  Press("Btn_Acquire_IQ");
  EXPECT_EQ(Save_Kel_State_Counter, 1);
  Nb_Gates = 7;  // what the panel's time may have changed
  Execution_Code = 0;
  Press("Btn_Acqui_IQ_Cancel");
  EXPECT_EQ(Save_Kel_State_Counter, 0);
  EXPECT_EQ(Nb_Gates, 100);
  EXPECT_EQ(Indice_First_Gate, 40);
  EXPECT_FALSE(Shown("Pnl_Acqui_IQ"));
  EXPECT_EQ(Execution_Code, 2);
}

// A first gate beyond the gates in use comes back to the last but one; a count of
// one gate never lets a quotient divide by zero.
TEST_F(Tools_Panels, IQFirstGateKeptWithinTheGates) {
  Nb_Gates = 50;
  Acqui_IQ_First_Gate = 80;
  Press("Btn_Acquire_IQ");
  EXPECT_EQ(Acqui_IQ_First_Gate, 49);
  Nb_Gates = 1;
  Acqui_IQ_First_Gate = 80;
  Press("Btn_Acquire_IQ");
  EXPECT_EQ(Acqui_IQ_First_Gate, 1);
  Acqui_IQ_Nb_Gates = 0;
  Type("Btn_Acqui_IQ_Nprf", 10);
  EXPECT_GE(Acqui_IQ_Nb_Gates, 1);
  EXPECT_EQ(Acqui_IQ_Nprf, 10);
}

}  // namespace
