// The measurement loop under a scripted message pump: the "operator" acts at a chosen
// pump point by posting Execution_Code, the reader and the stepping are fakes that
// count their calls and answer from a script.
#include <QTimer>

#include <array>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "engine/Run_Applic_Loop.h"
#include "engine/Settings_Fallback.h"
#include "tests/kept_values.h"
#include "pack/Ny_Button.h"
#include "pack/Ny_MathCompo.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/StdCtrls.h"
#include "state/Parameter.h"
#include "state/Profile_Record.h"
#include "state/Services.h"
#include "test_graph_support.h"

using namespace Orva_Data;

namespace {

class Loop_Test : public Graph_Test {
 protected:
  void SetUp() override {
    Kept = {Kel_Model, Nb_Max_Channels, Mpx_Mode, Measured_Data, Current_Channel};
    Graph_Test::SetUp();
    Services::Reset_All();
    Run_Applic::Forget_Last_Parameters_OK();
    std::fill(Buffer_Last_Parameters_OK.begin(), Buffer_Last_Parameters_OK.end(), 0);
    Execution_Code = 0;
    Pause = 0;
    Skip_Profiles = 0;
    Skip_Profiles_Cnt = 0;
    KEL5000_Error_Flg = 0;
    Allow_Display_TBP = false;
    Timing_Jitter_Flag = 0;
    Show_Cursors = true;
    Show_Cursors_Stat = false;
    Mpx_Nb_Used_Channels = 1;
    No_Profile = 0;
    No_Block = 1;
    for (auto& C : Orva_Cursors) C = TOrva_Cursors{};

    Services::Info.Show_Info = [this](const std::string& T, const std::string& L1, const std::string& L2,
                                      const std::string&, const std::string& Btn) {
      Messages.push_back(T + " / " + L1 + " / " + L2 + " / " + Btn);
      return 1;
    };
    Engine_Services::Acq_Window.Set_Text = [this](TAcq_Text W, const String& S) {
      Texts[W] = S;
      ++Text_Count[W];
    };
    Engine_Services::Acq_Window.Set_Time_Between_Profile_Color = [this](TColor C) { Tbp_Color = C; };
    // Update_Affi_Cursors runs once per drawn pass while Show_Cursors is set.
    Engine_Services::Acq_Window.Update_Affi_Cursors = [this] {
      ++Draws;
      return 0;
    };
    Engine_Services::Acq_Window.Plot_Ft_Line = [this](int G, int Nl, int Gate) {
      Calls.push_back("Plot_Ft_Line " + std::to_string(G) + " " + std::to_string(Nl) + " " + std::to_string(Gate));
    };
    Engine_Services::Acq_Links.Get_Data_Profile = [this] {
      ++Reads;
      if (Reader_Script.empty()) return 1;
      const int r = Reader_Script.front();
      Reader_Script.pop_front();
      return r;
    };
    Engine_Services::Acq_Links.Next_profile_And_Action = [this] {
      ++Steps;
      return 0;
    };
  }

  void TearDown() override {
    Application->SetPumpHook(nullptr);
    Services::Reset_All();
    Run_Applic::Forget_Last_Parameters_OK();
    Kel_Model = Kept[0];
    Nb_Max_Channels = Kept[1];
    Mpx_Mode = Kept[2];
    Measured_Data = Kept[3];
    Current_Channel = Kept[4];
    Graph_Test::TearDown();
  }

  std::array<Integer, 5> Kept{};  // the model, its channels, the mode, the code, the channel

  // The operator posts Code at pump point At (counted from 1).
  void Press_At(long At, int Code) {
    Application->SetPumpHook([At, Code](long Point) {
      if (Point >= At) Execution_Code = Code;
    });
  }

  std::vector<std::string> Messages;
  std::map<TAcq_Text, String> Texts;
  std::map<TAcq_Text, int> Text_Count;
  TColor Tbp_Color = 0;
  std::deque<int> Reader_Script;
  int Reads = 0, Steps = 0, Draws = 0;
};

// Counts the pump points the hook sees, to pin the numbering Press_At relies on.
TEST_F(Loop_Test, PostedCommandEndsThePassBeforeStepping) {
  Press_At(3, 2);
  Run_Applic::Run_Acquisition();
  // Passes 1 and 2 read, draw, pump and step; pass 3 reads, draws, pumps, sees code 2.
  EXPECT_EQ(Reads, 3);
  EXPECT_EQ(Draws, 3);
  EXPECT_EQ(Steps, 2);
  EXPECT_EQ(Execution_Code, 2);
  EXPECT_FALSE(Inside_Run_Acquisition);
}

TEST_F(Loop_Test, CommandPostedInsideTheReaderEndsThePassSilently) {
  Engine_Services::Acq_Links.Get_Data_Profile = [this] {
    ++Reads;
    Execution_Code = 16;  // a handler pumped by the reader posts the parameter panel
    return -6;
  };
  Run_Applic::Run_Acquisition();
  EXPECT_EQ(Reads, 1);
  EXPECT_EQ(Draws, 0);
  EXPECT_EQ(Steps, 0);
  EXPECT_TRUE(Messages.empty());
  EXPECT_EQ(Execution_Code, 16);
}

TEST_F(Loop_Test, PauseDrawsOnceThenOnlyRefreshesTheCounters) {
  Pause = 5;
  No_Profile = 42;
  No_Block = 3;
  bool Inside = false;
  Application->SetPumpHook([&Inside](long Point) {
    Inside = Inside_Run_Acquisition;
    if (Point >= 4) Execution_Code = 30;
  });
  Run_Applic::Run_Acquisition();
  // Pass 1 draws without reading and pauses; passes 2 to 4 only refresh and pump.
  EXPECT_EQ(Reads, 0);
  EXPECT_EQ(Draws, 1);
  EXPECT_EQ(Steps, 0);
  EXPECT_EQ(Pause, -1);
  EXPECT_EQ(Text_Count[TAcq_Text::Profile_No], 4);
  EXPECT_EQ(Texts[TAcq_Text::Profile_No], "Profile : 42");
  EXPECT_EQ(Texts[TAcq_Text::Block_No], "Block : 3");
  EXPECT_TRUE(Inside);
  EXPECT_FALSE(Inside_Run_Acquisition);
}

// A paused loop sleeps in the event dispatcher: until the command arrives it makes a
// pass only per event handled, not one per turn of a spinning loop.
TEST_F(Loop_Test, PausedLoopWaitsForEvents) {
  Application->SetPumpHook(nullptr);
  Pause = -1;
  QTimer::singleShot(40, [] { Execution_Code = 29; });
  Run_Applic::Run_Acquisition();
  EXPECT_EQ(Execution_Code, 29);
  EXPECT_LT(Text_Count[TAcq_Text::Profile_No], 20);
  EXPECT_EQ(Reads, 0);
}

// A paused loop never sleeps over a command that is there before it would block (a
// click or a close handled while a restart pumped messages): it ends at once, without
// a pump point, where sleeping would wait for the window's next event. With nothing
// pending it sleeps until the command comes.
TEST_F(Loop_Test, PausedLoopNeverSleepsOverACommandAlreadyPosted) {
  struct TCase {
    Integer Pending;  // at the loop's start
    long Posted_At;   // pump point of the command otherwise
    long Points;      // pump points before the loop ends
  };
  const TCase Cases[] = {{28, 0, 0}, {1, 0, 0}, {2, 0, 0}, {0, 1, 1}, {0, 3, 3}};
  for (const TCase& C : Cases) {
    SCOPED_TRACE("pending " + std::to_string(C.Pending) + ", posted at " + std::to_string(C.Posted_At));
    long Points = 0;
    Application->SetPumpHook([&C, &Points](long Point) {
      Points = Point;
      if (C.Posted_At > 0 && Point >= C.Posted_At) Execution_Code = 27;
    });
    Pause = -1;
    Execution_Code = C.Pending;
    Run_Applic::Run_Acquisition();
    EXPECT_EQ(Points, C.Points);
    EXPECT_EQ(Execution_Code, C.Pending != 0 ? C.Pending : 27);
    EXPECT_EQ(Pause, -1);
    EXPECT_EQ(Reads, 0);
    Application->SetPumpHook(nullptr);
    Execution_Code = 0;
  }
}

struct Reader_Error_Case {
  int Code;
  std::string Message;  // "" none
  int Next_Code;
  bool Reloads;
  bool Recording = false;  // a recording under way, not stored
  Integer Mpx = 0;         // the multiplexer word (3: sequences recorded)
  Integer Flag_Before = 0, Flag_After = 0;  // KEL5000_Error_Flg (bit 1: a program just booted)
};

// The codes whose road falls back on the last good set: with nothing held the set is
// reloaded at once and the instrument restarted (2), which starts the recording memory
// again; with a recording held the set waits for it (the recorder's pause, 27, keeps
// it for the store), and a recording that cannot wait so (a multiplexer run) goes to
// the emergency file (-1). A refusal of the gate count after a fresh boot is retried
// silently, one gate less (a unit of the count in bits 8..15), only where nothing is
// held.
TEST_F(Loop_Test, ReaderErrorsGiveTheirMessageAndNextCode) {
  const std::string Transfer =
      "Data transfert error / Could not follow the acquistion rate / Orva will use the previous settings / Continue";
  const std::string Gates =
      "To many gates / Could not follow the acquistion rate / Orva will use the previous settings / Continue";
  const std::string Incoherent =
      "Fatal error / Incoherent set of parameters / Orva will use the previous settings / Continue";
  const std::string Saved = " / All data will be saved in a file / named Orva_data_After_error.bdd / Continue";
  const std::vector<Reader_Error_Case> Cases = {
      {-206, Transfer, 2, true},
      {-205, Gates, 2, true},
      {-205, "", 2, false, false, 0, 2, 2 | 1 | 256},
      {-203, Incoherent, 2, true},
      {-6, "", 0, false},
      {-7, "Fatal unknown error / ORVA will be closed /  / Continue", 1, false},
      // The program ends all the same, through the emergency save of the recording.
      {-7, "Fatal unknown error" + Saved, -1, false, true},
      // A recording held: kept for the store, the previous settings waiting for it.
      {-206, Transfer, 27, false, true},
      {-205, Gates, 27, false, true},
      {-205, Gates, 27, false, true, 0, 2, 0},
      {-203, Incoherent, 27, false, true},
      // Recorded sequences: saved in the emergency file.
      {-206, "Data transfert error" + Saved, -1, false, true, 3},
      {-205, "To many gates" + Saved, -1, false, true, 3, 2, 0},
      {-203, "Fatal error" + Saved, -1, false, true, 3},
  };
  TKept_Values<bool, bool, Byte*> Kept_Recording(Record_future, Cine_Mode, Ptr_Mem_Pro_Base);
  std::vector<Byte> Memory(4096);
  std::vector<std::string> Logged;
  Services::Info.Err_Log = [&Logged](int Code, const std::string&) {
    Logged.push_back(std::to_string(Code));
    return Code;
  };
  Cine_Mode = false;
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Code);
    SCOPED_TRACE(C.Recording ? "recording" : "live display");
    SCOPED_TRACE(C.Flag_Before);
    SCOPED_TRACE(C.Mpx);
    Messages.clear();
    Execution_Code = 0;
    Record_future = C.Recording;
    Ptr_Mem_Pro_Base = C.Recording ? Memory.data() : nullptr;
    Mpx_Mode = C.Mpx;
    KEL5000_Error_Flg = C.Flag_Before;
    Reader_Script = {C.Code};
    // The set accepted at the last restart, then the set the instrument refused.
    Current_Channel = 1;
    Prf_Periode_us = 500;
    Run_Applic::Keep_Last_Parameters_OK();
    Prf_Periode_us = 9999;
    Run_Applic::Run_Acquisition();
    EXPECT_EQ(Messages, C.Message.empty() ? std::vector<std::string>{} : std::vector<std::string>{C.Message});
    EXPECT_EQ(Execution_Code, C.Next_Code);
    EXPECT_EQ(Prf_Periode_us, C.Reloads ? 500 : 9999);
    EXPECT_EQ(Steps, 0);
    EXPECT_EQ(KEL5000_Error_Flg, C.Flag_After);
    EXPECT_EQ(Settings_Fallback::Waiting(), C.Next_Code == 27);
    EXPECT_EQ(Settings_Fallback::Take_Close_Request(), C.Next_Code == 27);
    // The fall-back that waits is the set accepted before: taken when the recording goes.
    if (C.Next_Code == 27) {
      Settings_Fallback::Take_Previous_Settings();
      EXPECT_EQ(Prf_Periode_us, 500);
      EXPECT_FALSE(Settings_Fallback::Waiting());
    }
    Settings_Fallback::Forget();
  }
}

// Reads that find nothing from the instrument in time, once the set started has
// delivered: no restart, no reload, the recording position does not move; one notice
// (no button to wait for) for each stretch of silence, and the passes go on until the
// operator's command.
TEST_F(Loop_Test, SilentInstrumentIsWaitedForWithOneNoticePerSilence) {
  const int Silent = Run_Applic::No_Result_In_Time;
  Reader_Script = {1, Silent, Silent, Silent, 1, 1, Silent, Silent, 1};
  Current_Channel = 1;
  Prf_Periode_us = 500;
  Run_Applic::Keep_Last_Parameters_OK();
  Prf_Periode_us = 700;
  Run_Applic::Parameters_Started();
  Press_At(11, 29);
  Run_Applic::Run_Acquisition();
  const std::string Notice = "No data from the instrument / The acquisition goes on by itself / as soon as profiles "
                             "come again / ";
  EXPECT_EQ(Messages, (std::vector<std::string>{Notice, Notice}));
  EXPECT_EQ(Reads, 11);
  EXPECT_EQ(Steps, 5);  // the six profiles read before the command, but the last
  EXPECT_EQ(Execution_Code, 29);
  EXPECT_EQ(Prf_Periode_us, 700);
}

// A restart whose set delivers nothing at all: the instrument cannot run it. The
// silence is no pause of the instrument to wait through but the set refused, with the
// message of an incoherent set and the fall-back to the last set that delivered
// profiles (period 500 us), not to the set just started (9999 us), which never did.
// Once one profile came after the restart, a silence is waited through as above.
TEST_F(Loop_Test, SilenceBeforeTheFirstProfileOfARestartFallsBackToTheSetThatDelivered) {
  const int Silent = Run_Applic::No_Result_In_Time;
  const std::string Refused = "Fatal error / Incoherent set of parameters / Orva will use the previous settings / "
                              "Continue";
  const std::string Notice = "No data from the instrument / The acquisition goes on by itself / as soon as profiles "
                             "come again / ";
  struct TCase {
    std::deque<int> Script;
    std::vector<std::string> Messages;
    int Next_Code;
    Integer Period_After;
  };
  const std::vector<TCase> Cases = {
      {{Silent}, {Refused}, 2, 500},            // nothing since the restart
      {{1, Silent, 1}, {Notice}, 29, 9999},     // a profile came first
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Script.size());
    Messages.clear();
    Reads = Steps = 0;
    Execution_Code = 0;
    Run_Applic::Forget_Last_Parameters_OK();
    // A set started that delivered, then a restart with another set.
    Current_Channel = 1;
    Prf_Periode_us = 500;
    Run_Applic::Parameters_Started();
    Run_Applic::Parameters_Delivered();
    Prf_Periode_us = 9999;
    Run_Applic::Parameters_Started();
    Reader_Script = C.Script;
    Press_At(static_cast<long>(C.Script.size()), 29);
    Run_Applic::Run_Acquisition();
    Application->SetPumpHook(nullptr);
    EXPECT_EQ(Messages, C.Messages);
    EXPECT_EQ(Execution_Code, C.Next_Code);
    EXPECT_EQ(Prf_Periode_us, C.Period_After);
  }
}

// After a fresh boot (flag bit 1) a refused gate count restarts silently, one more
// unit in bits 8..15 each time; past the bound the message comes.
TEST_F(Loop_Test, RefusedGateCountRetriesSilentlyAWhile) {
  Nb_Gates = 100;
  Reader_Script = {-205};
  KEL5000_Error_Flg = 2;
  Run_Applic::Run_Acquisition();
  EXPECT_TRUE(Messages.empty());
  EXPECT_EQ(KEL5000_Error_Flg, 2 + 1 + 256);
  EXPECT_EQ(Execution_Code, 2);

  Execution_Code = 0;
  Reader_Script = {-205};
  KEL5000_Error_Flg = 3 + (Run_Applic::Max_Silent_Gate_Retries << 8);
  Run_Applic::Run_Acquisition();
  ASSERT_EQ(Messages.size(), 1u);
  EXPECT_EQ(Messages[0].substr(0, 13), "To many gates");
  EXPECT_EQ(KEL5000_Error_Flg, 0);
  EXPECT_EQ(Execution_Code, 2);
}

TEST_F(Loop_Test, FallBackTakesTheCurrentChannelsLastGoodSet) {
  Current_Channel = 1;
  Prf_Periode_us = 500;
  Run_Applic::Keep_Last_Parameters_OK();
  Current_Channel = 2;
  Prf_Periode_us = 600;
  Run_Applic::Keep_Last_Parameters_OK();
  // Channel 1 fails: its own set comes back, not the one kept last (channel 2's).
  Current_Channel = 1;
  Prf_Periode_us = 9999;
  Run_Applic::Reload_Last_Parameters_OK();
  EXPECT_EQ(Prf_Periode_us, 500);
  EXPECT_EQ(Current_Channel, 1);
  EXPECT_EQ(Buffer_Last_Parameters_OK[83], 2);  // the start-up buffer follows the last restart

  // A channel without a set of its own takes the start-up buffer only when it is its
  // own, else the defaults (period 1000 us).
  Run_Applic::Forget_Last_Parameters_OK();
  Current_Channel = 2;
  Prf_Periode_us = 9999;
  Run_Applic::Reload_Last_Parameters_OK();
  EXPECT_EQ(Prf_Periode_us, 600);
  Current_Channel = 1;
  Prf_Periode_us = 9999;
  Run_Applic::Reload_Last_Parameters_OK();
  EXPECT_EQ(Prf_Periode_us, 1000);
  std::fill(Buffer_Last_Parameters_OK.begin(), Buffer_Last_Parameters_OK.end(), 0);
  Current_Channel = 2;
  Prf_Periode_us = 9999;
  Run_Applic::Reload_Last_Parameters_OK();
  EXPECT_EQ(Prf_Periode_us, 1000);
}

// A set taken back in VIZ 2D or 3D brings back the receiver mode it ran in: a VIZ 3D
// set the instrument refused, on channel 10 of a 3010, falls back to the VIZ 2D set
// that ran before it (code 40), and the mode word says VIZ 2D again, so the plots,
// the geometry and the decoding are those of two receivers. Bits 2 and 3 of the mode
// word: 4 VIZ 2D, 12 VIZ 3D. Other bits of the word stay.
TEST_F(Loop_Test, FallBackInVizTakesTheReceiverModeTheSetRanIn) {
  struct TCase {
    const char* What;
    Integer Model;
    Integer Kept_Mode, Kept_Code;  // the set that ran
    Integer Mode, Code;            // the set refused
    bool From_Startup_Buffer;      // the channel has only the start-up buffer's set
    Integer Mode_After, Code_After;
  };
  const Integer Other = 1 << 21;
  const std::vector<TCase> Cases = {
      {"3D refused, 2D ran", 3010, 4, 40, Other | 12, 60, false, Other | 4, 40},
      {"2D refused, 3D ran", 3010, 12, 62, Other | 4, 42, false, Other | 12, 62},
      {"3D refused, the start-up's 2D set", 3010, 4, 41, 12, 61, true, 4, 41},
      {"2D refused, single beam ran on channel 10", 3010, 0, 0, Other | 4, 40, false, Other, 0},
      {"model 4000: channel 10 measures in VIZ only", 4000, 0, 0, Other | 4, 40, false, Other | 4, 0},
      {"single beam refused, a VIZ set ran", 3010, 4, 40, Other, 0, false, Other, 40},
      {"model 5000: the group words hold the mode", 5000, 4, 40, 12, 60, false, 12, 40},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.What);
    Run_Applic::Forget_Last_Parameters_OK();
    std::fill(Buffer_Last_Parameters_OK.begin(), Buffer_Last_Parameters_OK.end(), 0);
    Kel_Model = C.Model;
    Nb_Max_Channels = C.Model == 5000 ? 16 : C.Model == 4000 ? 4 : 10;  // the models' channels
    Current_Channel = 10;
    Mpx_Mode = C.Kept_Mode;
    Measured_Data = C.Kept_Code;
    if (C.From_Startup_Buffer) {
      Buffer_Last_Parameters_OK.assign(Para_Block_Size, 0);
      Parameter::Write_Para_Fct(Buffer_Last_Parameters_OK, 1);
    } else {
      Run_Applic::Keep_Last_Parameters_OK();
    }
    Mpx_Mode = C.Mode;
    Measured_Data = C.Code;
    Run_Applic::Reload_Last_Parameters_OK();
    EXPECT_EQ(Measured_Data, C.Code_After);
    EXPECT_EQ(Mpx_Mode, C.Mode_After);
    EXPECT_EQ(Current_Channel, 10);
  }
}

// Skip_Profiles = 5: two profiles dropped between kept ones. The dispatcher calls the
// loop again after each return with code 0.
TEST_F(Loop_Test, DecimationReturnsTwiceWithoutSteppingPerKeptProfile) {
  Skip_Profiles = 5;
  Skip_Profiles_Cnt = 2;
  Engine_Services::Acq_Links.Next_profile_And_Action = [this] {
    if (++Steps == 2) {
      Execution_Code = 7;
      return -6;
    }
    return 0;
  };
  // Counter 2 -> 1 (return), 0 (return), -1 (reload 2, step, next pass), 1 (return),
  // 0 (return), -1 (step: the command).
  int Calls_Of_Loop = 0;
  while (Execution_Code == 0 && Calls_Of_Loop < 20) {
    Run_Applic::Run_Acquisition();
    ++Calls_Of_Loop;
  }
  EXPECT_EQ(Calls_Of_Loop, 5);
  EXPECT_EQ(Reads, 6);
  EXPECT_EQ(Steps, 2);
  EXPECT_EQ(Skip_Profiles_Cnt, 2);
}

TEST_F(Loop_Test, TooManyProfilesPerReadSwitchesDecimationOff) {
  Skip_Profiles = 5;
  Skip_Profiles_Cnt = 2;
  Reader_Script = {3};
  Press_At(1, 7);
  Run_Applic::Run_Acquisition();
  ASSERT_EQ(Messages.size(), 1u);
  EXPECT_EQ(Messages[0],
            "Warning / To fast acquisition rate to apply the Skip Profile function! / The skip profile function will "
            "be disabled / Continue");
  EXPECT_EQ(Skip_Profiles, 4);
}

TEST_F(Loop_Test, NothingReadIsNeitherDrawnNorSteppedPast) {
  Reader_Script = {0, 0, 1};
  Press_At(3, 7);
  Run_Applic::Run_Acquisition();
  EXPECT_EQ(Reads, 3);
  EXPECT_EQ(Draws, 1);
  EXPECT_EQ(Steps, 0);
}

TEST_F(Loop_Test, TimeBetweenProfilesReadOut) {
  Press_At(1, 7);
  Timing_Jitter_Flag = 4;  // bits 0-1 clear: white
  Run_Applic::Run_Acquisition();
  EXPECT_EQ(Texts[TAcq_Text::Time_Between_Profile], "Time bewteen profile = ? ms");
  EXPECT_EQ(Texts[TAcq_Text::Time_Between_Profile_Stat], "[ ? ? ]");
  EXPECT_EQ(Tbp_Color, 0xFFFFFFu);

  struct Case {
    int Jitter;
    TColor Color;
  };
  for (const Case C : {Case{1, 0xFF80FF}, Case{2, 0x00FFFF}, Case{3, 0x00FFFF}}) {
    Execution_Code = 0;
    Allow_Display_TBP = true;
    TBP_Mean = 12.34;
    TBP_Min = 10;
    TBP_Max = 15.06;
    Timing_Jitter_Flag = C.Jitter;
    Run_Applic::Run_Acquisition();
    EXPECT_EQ(Texts[TAcq_Text::Time_Between_Profile], "Time bewteen profile = 12.3 ms");
    EXPECT_EQ(Texts[TAcq_Text::Time_Between_Profile_Stat], "[ 10.0 15.1 ]");
    EXPECT_EQ(Tbp_Color, C.Color);
  }
}

// Velocity at the cursors over time: one trace point per profile for cursor 1 (the
// only trace with point lists), and a moved cursor asks for the program restart (4).
TEST_F(Loop_Test, VelocityTraceFollowsCursorOneAndAMovedCursorRestarts) {
  Measured_Data = 33;
  std::vector<double> X(10);
  for (int i = 0; i < 10; ++i) X[i] = Depths[i + 1];
  Kel_Init_Graph::Declare_Orva_Curve(1, 1, 10, Plot(1), 0x00FF00, X);
  const int N1 = Plot(1)->Add_New_Cursor(Orva_Curves[1].No_Curve_Kel_Plot, 3, 8, 0xFF);
  const int N2 = Plot(1)->Add_New_Cursor(Orva_Curves[1].No_Curve_Kel_Plot, 6, 8, 0xFF00);
  Orva_Cursors[1].Orva_Curve = 1;
  Orva_Cursors[1].No_Cursor = N1;
  Orva_Cursors[2].Orva_Curve = 1;
  Orva_Cursors[2].No_Cursor = N2;
  Cursor_On_Gate = {0, 3, 6, 3, 4};
  // The operator drags cursor 2 to gate 8 during the second pump.
  Application->SetPumpHook([&](long Point) {
    if (Point == 2) Plot(1)->Move_Cursor_At_Gate(N2, 8);
  });
  Run_Applic::Run_Acquisition();
  EXPECT_EQ(Calls, (std::vector<std::string>{"Plot_Ft_Line 2 1 3", "Plot_Ft_Line 2 1 3", "Plot_Ft_Line 2 1 3"}));
  EXPECT_EQ(Execution_Code, 4);
  EXPECT_EQ(Cursor_On_Gate[1], 3);
  EXPECT_EQ(Cursor_On_Gate[2], 8);
  EXPECT_EQ(Steps, 2);
}

// Custom gain range (34 with Tgc_Mode 3) between cursors 1 (from) and 2 (to): a cursor
// that crossed the other is put back and the new range asks for a reconfiguration;
// an unchanged range copies that part of the echo profile into curve 3.
TEST_F(Loop_Test, CustomGainRangeFollowsTheCursors) {
  Measured_Data = 34;
  Tgc_Mode = 3;
  std::vector<double> X(10);
  for (int i = 0; i < 10; ++i) X[i] = Depths[i + 1];
  Kel_Init_Graph::Declare_Orva_Curve(1, 1, 10, Plot(1), 0x00FF00, X);
  Kel_Init_Graph::Declare_Orva_Curve(3, 1, 10, Plot(2), 0x00FFFF, X);
  const int No = Orva_Curves[1].No_Curve_Kel_Plot;
  const int N1 = Plot(1)->Add_New_Cursor(No, 7, 8, 0xFF);
  const int N2 = Plot(1)->Add_New_Cursor(No, 5, 8, 0xFF00);
  Orva_Cursors[1] = TOrva_Cursors{};
  Orva_Cursors[1].Orva_Curve = 1;
  Orva_Cursors[1].No_Cursor = N1;
  Orva_Cursors[2].Orva_Curve = 1;
  Orva_Cursors[2].No_Cursor = N2;

  // Cursor 1 dragged past cursor 2: back to gate 5; the range starts at gate 7.
  Tgc_Custom_Gate_From = 2;
  Tgc_Custom_Gate_To = 5;
  Run_Applic::Run_Acquisition();
  EXPECT_EQ(Plot(1)->Cursors[N1].On_Gate, 5);
  EXPECT_EQ(Tgc_Custom_Gate_From, 7);
  EXPECT_EQ(Execution_Code, 2);

  // Cursor 2 dragged before cursor 1 (gate 5): put on gate 5; the range ends at 3.
  Execution_Code = 0;
  Tgc_Custom_Gate_From = 5;
  Plot(1)->Move_Cursor_At_Gate(N2, 3);
  Run_Applic::Run_Acquisition();
  EXPECT_EQ(Plot(1)->Cursors[N2].On_Gate, 5);
  EXPECT_EQ(Tgc_Custom_Gate_To, 3);
  EXPECT_EQ(Execution_Code, 2);

  // Range unchanged (gates 5 to 5 for 3 gates): curve 3 takes gates 5, 6, 7 of curve 1.
  Execution_Code = 0;
  Tgc_Custom_Gate_To = 5;
  Tgc_Custom_Nb_Gates = 3;
  for (int g = 1; g <= 10; ++g) Orva_Curves[1].Y[g] = 10.0 * g;
  Press_At(1, 7);
  Run_Applic::Run_Acquisition();
  EXPECT_EQ(Execution_Code, 7);
  EXPECT_EQ(Orva_Curves[3].Y[1], 50.0);
  EXPECT_EQ(Orva_Curves[3].Y[2], 60.0);
  EXPECT_EQ(Orva_Curves[3].Y[3], 70.0);
}

// The custom gain range is drawn over the profile on plot 1, in the yellow plot curve 2
// the set-up declares there (gates 4..6 of the profile), after the profile so that it
// stays in sight; the gain plot (plot 2) gets nothing from it.
TEST_F(Loop_Test, CustomGainRangeIsDrawnYellowOverTheProfile) {
  Measured_Data = 34;
  Tgc_Mode = 3;
  // Plot 1 spans the ten gates (5 to 23 mm) and 0 to 250.
  Ref(1).Vmin_X = Depths[1];
  Ref(1).Range_X = Depths[10] - Depths[1];
  Ref(1).Vmin_Y = 0;
  Ref(1).Range_Y = 250;
  Plot(1)->Resize();
  std::vector<double> X(10);
  for (int i = 0; i < 10; ++i) X[i] = Depths[i + 1];
  Kel_Init_Graph::Declare_Orva_Curve(1, 1, 10, Plot(1), 0x00FF00, X);
  Kel_Init_Graph::Declare_Orva_Curve(2, 1, 10, Plot(2), 0x00FF00, X);
  const TColor Yellow = 0x0000FFFF;
  const std::vector<double> Custom{Depths[4], Depths[5], Depths[6]};
  Plot(1)->Plot_Initialize(Custom, 3, 2, Yellow);
  const int No = Orva_Curves[1].No_Curve_Kel_Plot;
  const int N1 = Plot(1)->Add_New_Cursor(No, 4, 8, 0xFF);
  const int N2 = Plot(1)->Add_New_Cursor(No, 6, 8, 0xFF0000);
  Orva_Cursors[1].Orva_Curve = 1;
  Orva_Cursors[1].No_Cursor = N1;
  Orva_Cursors[2].Orva_Curve = 1;
  Orva_Cursors[2].No_Cursor = N2;
  Tgc_Custom_Gate_From = 4;
  Tgc_Custom_Gate_To = 6;
  Tgc_Custom_Nb_Gates = 3;
  for (int g = 1; g <= 10; ++g) Orva_Curves[1].Y[g] = 20.0 * g;  // a slope across the plot
  Press_At(1, 7);
  Run_Applic::Run_Acquisition();
  const Kel_Plot::TXY_Curve& Range = Plot(1)->XY_Curves[2];
  const Kel_Plot::TXY_Curve& Profile = Plot(1)->XY_Curves[No];
  ASSERT_TRUE(Range.Plotted) << "the custom range was not drawn on the profile plot";
  EXPECT_FALSE(Plot(2)->XY_Curves[2].Plotted) << "the custom range went to the gain plot";
  for (int i = 1; i <= 3; ++i) {
    EXPECT_EQ(Range.XY_Pixels[i].X, Profile.XY_Pixels[i + 3].X) << "point " << i;
    EXPECT_EQ(Range.XY_Pixels[i].Y, Profile.XY_Pixels[i + 3].Y) << "point " << i;
  }
  // Halfway between the range's first two points lies a yellow pixel of the segment.
  const TPoint A = Range.XY_Pixels[1], B = Range.XY_Pixels[2];
  const int x = (A.X + B.X) / 2;
  Plot(1)->Repaint();
  int Yellow_Pixels = 0;
  for (int y = std::min(A.Y, B.Y); y <= std::max(A.Y, B.Y); ++y)
    if (Plot(1)->Canvas()->Pixel(x, y) == Yellow) ++Yellow_Pixels;
  EXPECT_GT(Yellow_Pixels, 0) << "no yellow on column " << x << " between rows " << A.Y << " and " << B.Y;
}

// The gain displays read the cells their modes name, cell c at byte c of the table.
// Gain editor (28), curve 1 of 10 values = Nb_Tgc_Cells (k = 1): value i is cell
// Idep_Tgc + 1 + i - 1 = 10 + i, of Tgc_Values, or of the channel's row in custom
// mode. Model 5000 gain display (34): value c is (code of cell c x 80) div 255 - 40.
TEST_F(Loop_Test, GainDisplaysReadTheCellsTheyName) {
  std::vector<double> X(10);
  for (int i = 0; i < 10; ++i) X[i] = Depths[i + 1];
  Kel_Init_Graph::Declare_Orva_Curve(1, 1, 10, Plot(1), 0x00FF00, X);
  Kel_Init_Graph::Declare_Orva_Curve(2, 1, 10, Plot(2), 0x00FFFF, X);
  Nb_Max_Bytes_Tgc = 2048;
  Tgc_Values.assign(2048, 0);
  Channels_Tgc.assign(4 * 2048, 0);
  for (std::size_t c = 0; c < Tgc_Values.size(); ++c) Tgc_Values[c] = static_cast<std::uint8_t>(c % 200);
  Current_Channel = 1;
  for (std::size_t c = 0; c < 2048 && c < Channels_Tgc.size(); ++c) Channels_Tgc[c] = static_cast<std::uint8_t>(250 - c % 200);
  Idep_Tgc = 10;
  Nb_Tgc_Cells = 10;
  Measured_Data = 28;
  for (int Mode : {1, 3}) {
    Tgc_Mode = Mode;
    Press_At(1, 7);
    Run_Applic::Run_Acquisition();
    for (int i = 1; i <= 10; ++i)
      EXPECT_EQ(Orva_Curves[1].Y[static_cast<std::size_t>(i)], Mode == 3 ? 250 - (10 + i) : 10 + i) << Mode << " " << i;
    Execution_Code = 0;
  }
  // Model 5000: the frame's 10 gain bytes filled cells 0..9 (Auto: 255 = +40 dB each);
  // cell 10 lies past them. Every value of the curve is +40 dB, the last one too.
  Kel_Model = 5000;
  Tgc_Mode = 0;
  Measured_Data = 34;
  std::fill(Tgc_Values.begin(), Tgc_Values.end(), 0);
  for (int c = 0; c < 10; ++c) Tgc_Values[static_cast<std::size_t>(c)] = 255;
  Press_At(1, 7);
  Run_Applic::Run_Acquisition();
  for (int c = 1; c <= 10; ++c) EXPECT_EQ(Orva_Curves[2].Y[static_cast<std::size_t>(c)], 40.0) << "value " << c;
  // Cell c - 1 coded 20 c: value c reads (20 c x 80) div 255 - 40.
  for (int c = 1; c <= 10; ++c) Tgc_Values[static_cast<std::size_t>(c - 1)] = static_cast<std::uint8_t>(20 * c);
  Execution_Code = 0;
  Press_At(1, 7);
  Run_Applic::Run_Acquisition();
  for (int c = 1; c <= 10; ++c) EXPECT_EQ(Orva_Curves[2].Y[static_cast<std::size_t>(c)], 20 * c * 80 / 255 - 40) << c;
}

TEST_F(Loop_Test, FlowReadOut) {
  Measured_Data = 36;
  struct Case {
    double Rate;
    int Ml_Min;
    std::string Text;
  };
  for (const Case& C : {Case{12.345, 740, "Flow = 12.3"}, Case{0.04, 3, "Flow = ?"}, Case{0.04, 0, "Flow = 0.0"}}) {
    Execution_Code = 0;
    Flow_Rate = C.Rate;
    Flow_Rate_ml_min = C.Ml_Min;
    Press_At(1, 7);
    Run_Applic::Run_Acquisition();
    EXPECT_EQ(Texts[TAcq_Text::Flow_Rate], C.Text);
  }
  EXPECT_EQ(Calls.size(), 3u);  // one flow-trace point per pass
}

// Sound-speed measured view of model 4000: the measure, its approximation and the
// running statistics; a read without echo falls back to the echo view.
TEST_F(Loop_Test, SoundSpeedMeasuredView) {
  Kel_Model = 4000;
  Measured_Data = 4;
  Sound_Speed_Mode_Fct = 3;
  TNy_StatValue Stat;
  Stat.SetLength(10);
  Computed_Sound_Speed_Stat = &Stat;
  Computed_Sound_Speed_Stat_Cnt = 0;
  std::deque<int> Speeds = {1480, 1490, -203};
  Engine_Services::Acq_Links.Read_Result_ADSP21488 = [&Speeds] {
    const int V = Speeds.front();
    Speeds.pop_front();
    if (V < 0) return V;
    Tmp_Profile_Data[0] = V & 255;
    Tmp_Profile_Data[1] = V >> 8;
    Tmp_Profile_Data[2] = 1500 & 255;
    Tmp_Profile_Data[3] = 1500 >> 8;
    return 1;
  };
  Run_Applic::Run_Acquisition();
  Computed_Sound_Speed_Stat = nullptr;
  EXPECT_EQ(Texts[TAcq_Text::Sound_Speed_Value], "1490 m/s  (approx = 1500 )");
  // Mean of 1480 and 1490.
  EXPECT_EQ(Texts[TAcq_Text::Sound_Speed_Value_Mean], "Mean = 1485 m/s");
  EXPECT_EQ(Texts[TAcq_Text::Sound_Speed_Keep], "Keep 1485 m/s and exit");
  EXPECT_EQ(Texts[TAcq_Text::Sound_Speed_Cnt], "2");
  EXPECT_EQ(Reads, 0);
  EXPECT_EQ(Messages, (std::vector<std::string>{"Error / Could not find any compatible echo /  / Continue"}));
  EXPECT_EQ(Sound_Speed_Mode_Fct, 1);
  EXPECT_EQ(Execution_Code, 2);
}

// Playback read-outs: the shown record's time, the difference to the record shown
// before ("?" at a block's first record), the block and the replay bar's cursor.
TEST_F(Loop_Test, PlaybackReadOuts) {
  std::vector<std::uint8_t> Rec(64, 0);
  const std::uint8_t Data[4] = {1, 2, 3, 4};
  Profile_Record::TRecord_Trailer T;
  T.Time_Stamp = 12345;  // 1234.5 ms
  ASSERT_GT(Profile_Record::Build_Record(Rec.data(), Rec.size(), {{0, Data, 4}}, T), 0);
  Ptr_Mem_Pro = Rec.data();
  Cine_Mode = true;
  No_Block = 3;
  No_Profile = 17;
  No_Profile_In_Block = 4;
  Previous_Time_Stamp = 1200.0;
  int Shown_Block = 0;
  bool Seconds = true;
  Engine_Services::Acq_Window.Show_Cinema_No_Block = [&Shown_Block](int B) { Shown_Block = B; };
  Engine_Services::Acq_Window.Cinema_Step_Unit_Time = [&Seconds] { return Seconds; };
  Press_At(1, 7);
  Run_Applic::Run_Acquisition();
  EXPECT_EQ(Texts[TAcq_Text::Time_Between_Profile], "Time stamp = 1234.5 ms");
  EXPECT_EQ(Texts[TAcq_Text::Time_Between_Profile_Stat], "[ 34.5 ]");
  EXPECT_EQ(Texts[TAcq_Text::Cinema_Step_Cursor], "1.23");
  EXPECT_EQ(Tbp_Color, 0xFFFFFFu);
  EXPECT_EQ(Shown_Block, 3);
  EXPECT_EQ(Previous_Time_Stamp, 1234.5);

  Execution_Code = 0;
  No_Profile_In_Block = 0;
  Seconds = false;
  Run_Applic::Run_Acquisition();
  EXPECT_EQ(Texts[TAcq_Text::Time_Between_Profile_Stat], "[ ? ]");
  EXPECT_EQ(Texts[TAcq_Text::Cinema_Step_Cursor], "17");

  // The step slider dragged (step mode, a step speed set): its text keeps the speed
  // its handler wrote; the replay's position shows again once the speed is 0.
  Cine_Run_Mode |= 1;
  for (const Integer Speed : {Integer(63), Integer(-1)}) {
    Execution_Code = 0;
    Cine_Step_Speed_ms = Speed;
    Texts[TAcq_Text::Cinema_Step_Cursor] = "\u00A6++++";
    No_Profile = 18;
    Run_Applic::Run_Acquisition();
    EXPECT_EQ(Texts[TAcq_Text::Cinema_Step_Cursor], "\u00A6++++") << Speed;
  }
  Execution_Code = 0;
  Cine_Step_Speed_ms = 0;
  Run_Applic::Run_Acquisition();
  EXPECT_EQ(Texts[TAcq_Text::Cinema_Step_Cursor], "18");
  Cine_Run_Mode &= ~Integer{1};
  Ptr_Mem_Pro = nullptr;
}

// The replay's time base starts again at a block's first record: its wrap from the
// last record (here 4000.0 ms) to the first (0.0 ms) shows "?", not -4000.0; the
// next record (52.0 ms) shows 52.0, the step back to the first record "?" again.
// Going back from the first record round to the block's last (record 80) shows "?"
// too; the step back from 80 to 79 (-52.0) is a difference again.
TEST_F(Loop_Test, PlaybackDifferenceRestartsWhereTheReplayWraps) {
  struct TStep {
    int In_Block;
    std::uint32_t Tenths;
    const char* Shown;
  };
  const TStep Steps[] = {{79, 39480, "[ ? ]"},  {80, 40000, "[ 52.0 ]"}, {1, 0, "[ ? ]"},  {2, 520, "[ 52.0 ]"},
                         {1, 0, "[ ? ]"},    {80, 40000, "[ ? ]"},     {79, 39480, "[ -52.0 ]"}};
  std::vector<std::uint8_t> Rec(64, 0);
  const std::uint8_t Data[4] = {1, 2, 3, 4};
  Engine_Services::Acq_Window.Show_Cinema_No_Block = [](int) {};
  Engine_Services::Acq_Window.Cinema_Step_Unit_Time = [] { return false; };
  Cine_Mode = true;
  No_Block = 1;
  Previous_Time_Stamp = 0;
  bool First = true;
  for (const TStep& S : Steps) {
    Profile_Record::TRecord_Trailer T;
    T.Time_Stamp = S.Tenths;
    ASSERT_GT(Profile_Record::Build_Record(Rec.data(), Rec.size(), {{0, Data, 4}}, T), 0);
    Ptr_Mem_Pro = Rec.data();
    No_Profile = No_Profile_In_Block = S.In_Block;
    Execution_Code = 0;
    Press_At(1, 7);
    Run_Applic::Run_Acquisition();
    if (!First) {
      EXPECT_EQ(Texts[TAcq_Text::Time_Between_Profile_Stat], S.Shown) << S.In_Block;
    }
    First = false;
  }
  Ptr_Mem_Pro = nullptr;
}

// Colour history: one column per profile, back to the first column past the plot's
// width.
TEST_F(Loop_Test, ColorHistoryWrapsAtThePlotWidth) {
  Measured_Data = 50;
  Lg_Color_Plot = 4;
  std::vector<double> X(10);
  for (int i = 0; i < 10; ++i) X[i] = Depths[i + 1];
  Kel_Init_Graph::Declare_Orva_Curve(1, 1, 10, Plot(1), 0x00FF00, X);
  ASSERT_GT(Plot(2)->Lg_Axe_X(), 1);
  History_Indice = Plot(2)->Lg_Axe_X() - 1;
  Press_At(3, 7);
  Run_Applic::Run_Acquisition();
  EXPECT_EQ(History_Indice, 2);
}

// Histogram image: each cell blends the plot background towards the channel colour by
// its share of the gate's largest count, and is painted only when its colour changed.
TEST_F(Loop_Test, HistogramCellsBlendAndRepaintOnlyWhenChanged) {
  Measured_Data = 37;
  Nb_Gates = 2;
  Histo_Nb_Classes = 2;
  Profil_Plot_Color_Ground = 0x000000;
  Color_Channel[1] = 0x0000FF;
  // Cells of 10 x 10 pixels from (Xorg + 20, Yorg - 60): gate g at 10 g + Xorg + 10,
  // class c at 10 c + Yorg - 70.
  TKel_Plot* P = Plot(2);
  Histo_Dx = Histo_Dy = 10;
  Histo_K3 = Histo_K1 = 10;
  Histo_K4 = -(P->Xorg() + 10);
  Histo_K2 = -(P->Yorg() - 70);
  for (auto& G : Histo) G.fill(0);
  Histo_max.fill(0);
  for (auto& G : Histo_Color) G.fill(0);
  Histo[1][1] = 2;
  Histo[1][2] = 4;
  Histo_max[1] = 4;
  // Cell (1, 2) painted in its colour, which is remembered, and a mark inside it away
  // from its centre.
  Histo_Color[1][2] = 0x0000FF;
  const int X1 = P->Xorg() + 20, Y1 = P->Yorg() - 60, Y2 = P->Yorg() - 50;
  P->Canvas()->Brush()->SetColor(0x0000FF);
  P->Canvas()->FillRect(TRect(X1, Y2, X1 + 10, Y2 + 10));
  P->Canvas()->Brush()->SetColor(0x00FF00);
  P->Canvas()->FillRect(TRect(X1 + 2, Y2 + 2, X1 + 4, Y2 + 4));
  Press_At(1, 7);
  Run_Applic::Run_Acquisition();
  // Half of the largest count: byte 0 is 0 + round(255 x 0.5) = 128.
  EXPECT_EQ(Histo_Color[1][1], 0x000080);
  EXPECT_EQ(P->Canvas()->Pixel(X1 + 5, Y1 + 5), P->Canvas()->Pixel(X1 + 1, Y1 + 1));
  EXPECT_NE(P->Canvas()->Pixel(X1 + 5, Y1 + 5), P->Canvas()->Pixel(X1 + 1, Y2 + 1));
  EXPECT_EQ(P->Canvas()->Pixel(X1 + 3, Y2 + 3), TColor(0x00FF00));  // not repainted
  EXPECT_EQ(Histo_Color[2][1], 0);  // gate without counts: the background
}

// The read-outs linked to the operator window's controls by name.
TEST_F(Loop_Test, ReadOutsLinkedToTheWindowsControls) {
  TForm F;
  auto* Lbl = new TLabel(&F);
  Lbl->SetName("Lbl_Profile_No");
  auto* Tbp = new TLabel(&F);
  Tbp->SetName("Lbl_Time_bewteen_profile");
  auto* Keep = new TNy_Button(&F);
  Keep->SetName("Btn_Sound_Speed_Keep");
  Run_Applic::Link_Window_Read_Outs(&F);
  No_Profile = 12;
  Timing_Jitter_Flag = 1;
  Press_At(1, 7);
  Run_Applic::Run_Acquisition();
  EXPECT_EQ(Lbl->Caption(), "Profile : 12");
  EXPECT_EQ(Tbp->Caption(), "Time bewteen profile = ? ms");
  EXPECT_EQ(Tbp->Font()->Color(), TColor(0xFF80FF));
  Engine_Services::Acq_Window.Set_Text(TAcq_Text::Sound_Speed_Keep, "Keep 1480 m/s and exit");
  EXPECT_EQ(Keep->Caption(), "Keep 1480 m/s and exit");
  Engine_Services::Acq_Window.Set_Text(TAcq_Text::Flow_Rate, "Flow = 1.0");  // no such control: nothing
}

TEST(History_Color, IndexHeldWithinTheColourScale) {
  // Scale -10..10 over 255 colours: K = 12.75.
  const double K = 255.0 / 20.0;
  EXPECT_EQ(Run_Applic::History_Color_Index(-10, -10, K), 0);
  EXPECT_EQ(Run_Applic::History_Color_Index(0, -10, K), 128);  // 127.5, half to even
  EXPECT_EQ(Run_Applic::History_Color_Index(10, -10, K), 255);
  EXPECT_EQ(Run_Applic::History_Color_Index(10.1, -10, K), 255);  // beyond the scale: not wrapped to 1
  EXPECT_EQ(Run_Applic::History_Color_Index(-30, -10, K), 0);     // below: not wrapped to 1
  EXPECT_EQ(Run_Applic::History_Color_Index(std::nan(""), -10, K), 0);
}

}  // namespace
