// Command dispatcher: chains of commands with scripted panel answers.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <functional>

#include "engine/execute.h"
#include "test_execute_fixture.h"

namespace Execute_Test {
namespace {

using Strings = std::vector<std::string>;

struct Chain_Case {
  const char* Name;
  Integer Code;
  std::function<void()> Setup;      // after the default model 3010
  std::deque<int> Panels;            // Open_Panel answers
  std::deque<int> Infos;             // message panel answers
  std::deque<int> Modals;            // file panel / comparison / simulation window (1: a file read)
  int Result;
  std::vector<int> Codes;            // commands carried out
  Strings Opened;                    // panels opened
  Strings Msgs;                      // messages shown
  int Depth;                         // saved-state stack depth afterwards
};

class Dispatcher : public ::testing::TestWithParam<Chain_Case>, protected Exec_Base {
 protected:
  void SetUp() override {
    Install_Fakes();
    Default_Model(3010, 10);
  }
};

TEST_P(Dispatcher, Chain) {
  const Chain_Case& C = GetParam();
  if (C.Setup) C.Setup();
  Win.Panel_Answers = C.Panels;
  Info_Answers = C.Infos;
  Modal_Script = C.Modals;
  EXPECT_EQ(C.Result, Dispatch(C.Code));
  EXPECT_EQ(C.Codes, Codes);
  EXPECT_EQ(C.Opened, Win.Panels);
  EXPECT_EQ(C.Msgs, Messages);
  EXPECT_EQ(C.Depth, Save_Kel_State_Counter);
}

const std::string Sel_Ch1 = "WARNING|Please select channel 1|";
const std::string Viz2 = "Warning|VIZ 2D uses the parameters from channel 10|Channel 10 will be selected";

INSTANTIATE_TEST_SUITE_P(
    Codes, Dispatcher,
    ::testing::Values(
        Chain_Case{"nothing", 0, nullptr, {}, {}, {}, 1, {0}, {}, {}, 0},
        Chain_Case{"go_on", 7, nullptr, {}, {}, {}, 1, {7}, {}, {}, 0},
        Chain_Case{"reconfigure", 2, nullptr, {}, {}, {}, 2, {2}, {}, {}, 0},
        // Code 2 while the multiplexer runs is carried out as 5: acquire again.
        Chain_Case{"reconfigure_mpx", 2, [] { Mpx_Mode |= 2; }, {}, {}, {}, 1, {2, 5}, {}, {}, 0},
        Chain_Case{"restart_after_pause", 4, nullptr, {}, {}, {}, 1, {4}, {}, {}, 0},
        Chain_Case{"leave_playback", 6, [] { Cine_Mode = true; Parameter::Save_Current_Kel_State(); },
                   {}, {}, {}, 2, {6, 2}, {}, {}, 0},
        // Comparison: 11, then 6, then 2 in one call; the tool's push is popped by 6.
        Chain_Case{"comparison", 11, nullptr, {}, {}, {}, 2, {11, 6, 2}, {}, {}, 0},
        Chain_Case{"read_file", 12, nullptr, {}, {}, {1}, 2, {12, 2}, {}, {}, 1},
        // A cancelled file choice pops what the command pushed.
        Chain_Case{"read_file_cancelled", 12, nullptr, {}, {}, {2}, 2, {12, 2}, {}, {}, 0},
        // The get-file panel's cancel pops the command's entry itself: the entry
        // beneath it (here the beam-field tool's) stays.
        Chain_Case{"read_file_cancelled_by_the_panel", 12,
                   [] {
                     Parameter::Save_Current_Kel_State();
                     Services::File.Select_File_To_Read = [] { Parameter::Recall_Saved_Kel_State(); };
                   },
                   {}, {}, {}, 2, {12, 2}, {}, {}, 1},
        Chain_Case{"read_file_in_playback", 12, [] { Cine_Mode = true; }, {}, {}, {1}, 2, {12, 2}, {}, {}, 0},
        Chain_Case{"update_files", 13, nullptr, {}, {}, {}, 2, {13, 2}, {}, {}, 0},
        Chain_Case{"extract_cancel", 14, nullptr, {2}, {}, {}, 2, {14, 2}, {"Pnl_Extract_Data_From_File"}, {}, 0},
        Chain_Case{"extract_tbp", 14,
                   [] {
                     Extract_Flt_Flag = 16;
                     Data_Write_Directory = "/data";
                     Last_Used_FileName = "run";
                   },
                   {1}, {}, {}, 2, {14, 2}, {"Pnl_Extract_TBP_From_File"},
                   {"Extract Time Stamp|The profile times were written to|/data/run_TBP.ADD"}, 0},
        Chain_Case{"store_as", 15, nullptr, {}, {}, {}, 2, {15, 2}, {}, {}, 0},
        // One block only: reconfigure without any question.
        Chain_Case{"parameters_one_block", 16, nullptr, {1}, {}, {}, 2, {16, 2}, {"Pnl_Auto_Parameters"}, {}, 0},
        // Several blocks, nothing changed: the DSP program restarts, memory kept.
        Chain_Case{"parameters_unchanged", 16, [] { No_Block = 2; }, {1}, {}, {}, 1, {16, 4},
                   {"Pnl_Auto_Parameters"}, {}, 0},
        Chain_Case{"parameters_manual", 16,
                   [] {
                     Assisted_Mode = false;
                     Parameter::Write_Para_Fct(Channels_Para_Fct, 1);
                   },
                   {1}, {}, {}, 2, {16, 2}, {"Pnl_Manual_Parameters"}, {}, 0},
        Chain_Case{"defaults_cancel", 17, nullptr, {2}, {}, {}, 2, {17, 2}, {"Pnl_Default_Para"}, {}, 0},
        Chain_Case{"defaults", 17, nullptr, {1}, {}, {}, 2, {17, 2}, {"Pnl_Default_Para"}, {}, 0},
        Chain_Case{"save_setting", 18, nullptr, {1}, {}, {}, 2, {18, 2}, {"Pnl_Settings_Save_Recall"}, {}, 0},
        Chain_Case{"recall_setting", 19, nullptr, {1}, {}, {}, 2, {19, 2}, {"Pnl_Settings_Save_Recall"}, {}, 0},
        Chain_Case{"trigger", 21, nullptr, {1}, {}, {}, 2, {21, 2}, {"Pnl_Trigger"}, {}, 0},
        // Beam field on channel 3: one message, reconfigure, the tool does not start.
        Chain_Case{"beam_field_ch3", 22, [] { Current_Channel = 3; }, {}, {}, {}, 2, {22, 2}, {}, {Sel_Ch1}, 0},
        Chain_Case{"beam_field", 22, [] { Save_Kel_State_Counter = 2; }, {}, {}, {}, 2, {22, 2}, {}, {}, 1},
        Chain_Case{"single_beam_inactive", 23, nullptr, {}, {}, {}, 2, {23, 2}, {}, {}, 0},
        Chain_Case{"two_receivers_ch2", 24, [] { Current_Channel = 2; }, {1}, {}, {}, 2, {24, 2},
                   {"Pnl_VIZ_2D_Probes"}, {Viz2}, 0},
        Chain_Case{"two_receivers_ch10", 24, [] { Current_Channel = 10; }, {1}, {}, {}, 2, {24, 2},
                   {"Pnl_VIZ_2D_Probes"}, {}, 0},
        Chain_Case{"two_receivers_already", 24, [] { Mpx_Mode |= 4; }, {}, {}, {}, 2, {24, 2}, {}, {}, 0},
        // The simulation window outside multi-dimensional mode: pushed, shown, popped.
        Chain_Case{"simulation_window", 26, nullptr, {}, {}, {}, 2, {26, 2}, {}, {}, 0},
        // In two-receiver mode: 26, then 24 (probe panel, window), then the live 24.
        Chain_Case{"simulation_window_2d", 26, [] { Mpx_Mode |= 4; Current_Channel = 10; }, {1, 1}, {}, {}, 2,
                   {26, 24, 24, 2}, {"Pnl_VIZ_2D_Probes", "Pnl_VIZ_2D_Probes"}, {}, 0},
        Chain_Case{"sync_definition", 40, nullptr, {1}, {}, {}, 2, {40, 2}, {"Pnl_Sync_Definition"}, {}, 0},
        Chain_Case{"emergency_save", -1, nullptr, {}, {}, {}, -1, {}, {}, {}, 0},
        Chain_Case{"close", 1, nullptr, {}, {}, {}, -1, {}, {}, {}, 0},
        Chain_Case{"unknown", 33, nullptr, {}, {}, {}, 1, {33}, {}, {}, 0}),
    [](const ::testing::TestParamInfo<Chain_Case>& I) { return std::string(I.param.Name); });

class Dispatcher_Detail : public ::testing::Test, protected Exec_Base {
 protected:
  void SetUp() override {
    Install_Fakes();
    Default_Model(3010, 10);
  }
};

TEST_F(Dispatcher_Detail, Unknown_Codes_Are_Logged) {
  for (Integer C : {8, 9, 20, 32, 39, 41, -2}) {
    Logged.clear();
    EXPECT_EQ(1, Dispatch(C)) << C;
    EXPECT_EQ(std::vector<int>{C}, Logged) << C;
  }
}

// The beam-field tool that cannot start leaves nothing on the saved-state stack.
TEST_F(Dispatcher_Detail, Beam_Field_Tool_That_Cannot_Start) {
  Usf_Answer = -1;
  EXPECT_EQ(2, Dispatch(22));
  EXPECT_EQ(0, Save_Kel_State_Counter);
  EXPECT_EQ(Strings{"Usf_Init"}, Calls);
  EXPECT_EQ(0, Win.Visible.count("Pnl_Tools"));
}

// The one entry of the beam-field tool (its command and a stored beam field chosen in
// "Get data file"): a replay is left for the live model with the replayed mode bits
// gone; a running multiplexer is stopped as "Disable multiplexer" stops it, unless
// the channel it would stop on is not channel 1: then only "Please select channel 1".
TEST_F(Dispatcher_Detail, Beam_Field_Entry_Leaves_A_Replay_And_Stops_The_Multiplexer) {
  // A replay of a 2D recording of model 4000, the live 3010 state pushed when it began.
  Parameter::Save_Current_Kel_State();
  Cine_Mode = true;
  Kel_Model = 4000;
  Mpx_Mode |= 4 | 2;
  EXPECT_EQ(0, Execute::Enter_Beam_Field_Tool());
  EXPECT_FALSE(Cine_Mode);
  EXPECT_EQ(3010, Kel_Model);
  EXPECT_EQ(0, Mpx_Mode & 6);
  EXPECT_EQ(Strings{"Usf_Init"}, Calls);
  EXPECT_EQ(1, Save_Kel_State_Counter);  // the live state, for the tool's Exit
  EXPECT_EQ("Pnl_Mpx", Win.Tags["Btn_Menu_Mpx"]);
  EXPECT_TRUE(Messages.empty());

  // The multiplexer running from channel 1 (channels 1 and 2), on channel 2 just now.
  struct TCase {
    const char* Name;
    Integer Mode;
    bool Entered;
  };
  for (const TCase& C : {TCase{"from channel 1", 2 | (1 << 4) | (1 << 5), true},
                         TCase{"from channel 2", 2 | (1 << 16) | (1 << 4) | (1 << 5), false}}) {
    SCOPED_TRACE(C.Name);
    Calls.clear();
    Messages.clear();
    Save_Kel_State_Counter = 0;
    Mpx_Mode = C.Mode;
    Current_Channel = 2;
    EXPECT_EQ(C.Entered ? 0 : -1, Execute::Enter_Beam_Field_Tool());
    if (C.Entered) {
      EXPECT_EQ(Strings({"Btn_Mpx_OffChange_State", "Usf_Init"}), Calls);
      EXPECT_EQ(0, Mpx_Mode & 0x40000002);
      EXPECT_EQ(1, Save_Kel_State_Counter);
      EXPECT_TRUE(Messages.empty());
    } else {
      EXPECT_TRUE(Calls.empty());
      EXPECT_EQ(C.Mode, Mpx_Mode);  // still running
      EXPECT_EQ(0, Save_Kel_State_Counter);
      EXPECT_EQ(std::vector<std::string>{Sel_Ch1}, Messages);
    }
  }
}

TEST_F(Dispatcher_Detail, Emergency_Save_Then_Close) {
  EXPECT_EQ(-1, Dispatch(-1));
  EXPECT_EQ(Strings{"Store_Data_After_Error"}, Calls);
}

// The profile-time file is written into the write directory: the operator is told
// the file's full name, written or not; nothing is said when the panel is cancelled.
TEST_F(Dispatcher_Detail, Profile_Times_Written_Or_Not_Says_Where) {
  const String Saved_Dir = Data_Write_Directory;
  Data_Write_Directory = "/data/runs";
  Last_Used_FileName = "run";
  for (int Answer : {1, 0}) {
    Extract_Flt_Flag = 16;
    Messages.clear();
    Services::File.Create_TBP_ASCI_File = [Answer] { return Answer; };
    Win.Panel_Answers = {1};
    EXPECT_EQ(2, Dispatch(14));
    EXPECT_EQ(Strings{Answer != 0 ? "Error|The profile times could not be written|/data/runs/run_TBP.ADD"
                                  : "Extract Time Stamp|The profile times were written to|/data/runs/run_TBP.ADD"},
              Messages);
    EXPECT_EQ(0, Extract_Flt_Flag & 16);
  }
  Extract_Flt_Flag = 16;
  Messages.clear();
  Win.Panel_Answers = {2};
  Dispatch(14);
  EXPECT_TRUE(Messages.empty());
  Data_Write_Directory = Saved_Dir;
}

// After "Extract data" the memory holds a cut of the file replayed: "Store as" proposes
// the file's name + "_extract" (the next free "_extract_N" when taken), never the file
// itself; a cancelled store keeps the replayed name and proposes it again; once
// stored the playback panel names the file written. An extraction that kept nothing
// (1) or a plain "Store as" proposes the file's own name.
TEST_F(Dispatcher_Detail, Store_After_Extraction_Proposes_A_Name_Of_Its_Own) {
  Cine_Mode = true;
  Last_Used_FileName = "run";
  Existing_Files = {{"run_extract.bdd", 1}};
  // The memory of this test: a cut made by another test is not in it.
  std::uint8_t Memory[16] = {};
  std::uint8_t* const Saved_Max = Ptr_Mem_Pro_Max;
  Ptr_Mem_Pro_Max = Memory + 15;
  std::vector<String> Proposed;
  String Typed;
  Services::File.Store_Measure_Settings = [&] {
    Proposed.push_back(Last_Used_FileName);
    if (Typed.empty()) return 2;  // cancelled: the name of before comes back
    Last_Used_FileName = Typed;
    return 0;
  };
  auto Store = [&](const String& Name) {
    Typed = Name;
    EXPECT_EQ(2, Dispatch(15));
  };
  Store("");
  EXPECT_EQ(std::vector<String>{"run"}, Proposed);
  Win.Panel_Answers = {1};
  Filter_Answers = {1};
  Dispatch(14);
  Store("");
  EXPECT_EQ("run", Proposed.back());
  Win.Panel_Answers = {1};
  Filter_Answers = {0};
  Dispatch(14);
  Store("");
  EXPECT_EQ("run_extract_2", Proposed.back());
  EXPECT_EQ("run", Last_Used_FileName);
  EXPECT_EQ(0u, Win.Captions.count("Lbl_Cine_FileName"));
  Store("cut");
  EXPECT_EQ("run_extract_2", Proposed.back());
  EXPECT_EQ("cut", Last_Used_FileName);
  EXPECT_EQ("Playing : cut", Win.Captions["Lbl_Cine_FileName"]);
  Store("");
  EXPECT_EQ("cut", Proposed.back());
  EXPECT_EQ(5u, Proposed.size());
  Cine_Mode = false;
  Ptr_Mem_Pro_Max = Saved_Max;
}

TEST_F(Dispatcher_Detail, Multiplexer_Start) {
  // Started from the open multiplexer menu: the stop panel takes its place.
  const TFlg_Menu Menus = Flg_Menu;
  Flg_Menu.Btn_Name[10] = "Btn_Menu_Mpx";
  Flg_Menu.NoMenu = 10;
  Mpx_Mode = 0x10010 | 4;  // channel 1 included, multi-dimensional bit to be cleared
  KEL5000_Mod_Fct1 = 0x35;
  EXPECT_EQ(1, Dispatch(5));
  EXPECT_EQ(0x10012, Mpx_Mode);
  EXPECT_EQ(0x32, KEL5000_Mod_Fct1);
  EXPECT_EQ(std::vector<int>{1}, Mpx_Updates);
  EXPECT_EQ("Pnl_Mpx_Off", Win.Tags["Btn_Menu_Mpx"]);
  EXPECT_TRUE(Win.Visible["Pnl_Mpx_Off"]);
  EXPECT_FALSE(Win.Visible["Pnl_Mpx"]);
  // With the menu closed the stop panel waits for the menu to open.
  Flg_Menu.NoMenu = 0;
  Win.Visible["Pnl_Mpx_Off"] = false;
  Mpx_Mode = 0x10010;
  EXPECT_EQ(1, Dispatch(5));
  EXPECT_EQ("Pnl_Mpx_Off", Win.Tags["Btn_Menu_Mpx"]);
  EXPECT_FALSE(Win.Visible["Pnl_Mpx_Off"]);
  Flg_Menu = Menus;
  // No memory for the multiplexer: stopped again, simultaneous acquisition (bit 30)
  // with it; reconfigure.
  Mpx_Answer = -1;
  Mpx_Mode = 0x40010012;
  EXPECT_EQ(2, Dispatch(5));
  EXPECT_EQ(0x10010, Mpx_Mode);
  EXPECT_EQ(Strings{"Btn_Mpx_OffChange_State"}, Calls);
}

// A command the operator posts while the dispatcher carries out another (a click
// handled in a pump of the multiplexer's start or of a restart) is carried out as
// soon as that one hands back to the acquisition, in the same call: a "Record" there
// records with the multiplexer. The steps see which command is under way; outside the
// dispatcher that is the command code as it stands.
TEST_F(Dispatcher_Detail, A_Command_Posted_While_Another_Runs_Follows_It) {
  struct TCase {
    const char* What;
    Integer Code;    // the command carried out
    Integer Posted;  // posted while it ran (0: nothing)
    int Result;
    std::vector<int> Codes;
    std::vector<int> Updates;  // Mpx_Orva_Update's modes
  };
  const TCase Cases[] = {
      {"Record during the multiplexer's start", 5, 28, 1, {5, 28, 7}, {1, 2}},
      {"Pause during the multiplexer's start", 5, 27, 1, {5, 27}, {1}},
      {"nothing during the multiplexer's start", 5, 0, 1, {5}, {1}},
      {"the start posted again during it", 5, 5, 1, {5}, {1}},
      {"Record during a restart of the DSP program", 4, 28, 1, {4, 28, 7}, {2}},
      {"Pause during a recording's restart", 28, 27, 1, {28, 27}, {2}},
      {"a close during the multiplexer's start", 5, 1, -1, {5}, {1}},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.What);
    Install_Fakes();
    Default_Model(3010, 10);
    Codes.clear();
    Mpx_Updates.clear();
    Bars.clear();
    Mpx_Mode = 0x10010 | (1 << 5) | (1 << 6);  // channels 1, 2 and 3
    if (C.Code != 5) Mpx_Mode |= 2;  // running
    Win.Captions["Btn_Recorder_Record"] = "Record";
    Win.Captions["Btn_Recorder_Pause"] = "Pause";
    // The click, in the first pump of the command carried out.
    std::vector<Integer> Under_Way;
    const auto Click = [&C, &Under_Way] {
      if (!Under_Way.empty()) return;
      Under_Way.push_back(Execute::Command_Under_Way());
      if (C.Posted != 0) Execution_Code = C.Posted;
    };
    Execute::Links.Mpx_Orva_Update = [&](int M) {
      Mpx_Updates.push_back(M);
      Click();
      return 0;
    };
    Execute::Links.Restart_After_Pause = [&] {
      // The restart clears its own command, then pumps.
      Execution_Code = 0;
      Click();
    };
    EXPECT_EQ(C.Result, Dispatch(C.Code));
    EXPECT_EQ(C.Codes, Codes);
    EXPECT_EQ(C.Updates, Mpx_Updates);
    EXPECT_EQ(std::vector<Integer>{C.Code}, Under_Way);
    EXPECT_EQ(Record_future, C.Posted == 28 || C.Code == 28);
    if (C.Posted == 28) {
      EXPECT_NE(Mpx_Mode & 1, 0);  // the sequences stop after the last one
      EXPECT_EQ("Init:///Clear and restart/", Bars.back());
    }
    if (C.Posted == 27) EXPECT_EQ("Enter://Do store/Clear and restart/", Bars.back());
    Execution_Code = 0;
  }
  Execution_Code = 12;
  EXPECT_EQ(12, Execute::Command_Under_Way());
  Execution_Code = 0;
}

TEST_F(Dispatcher_Detail, Leave_Playback_Restores_The_Live_Model) {
  Kel_Model_Connected = 3010;
  Parameter::Save_Current_Kel_State();
  Cine_Mode = true;
  Kel_Model = 2000;
  Mpx_Mode |= 6;
  Trigger_Mode = 2;
  EXPECT_EQ(2, Dispatch(6));
  EXPECT_FALSE(Cine_Mode);
  EXPECT_EQ(3010, Kel_Model);
  EXPECT_EQ(0, Mpx_Mode & 6);
  EXPECT_EQ(0, Trigger_Mode & 2);
  EXPECT_EQ("Pnl_Mpx", Win.Tags["Btn_Menu_Mpx"]);
}

// Refused extraction limits: the message of the table, then the panel again.
TEST_F(Dispatcher_Detail, Extraction_Refused_Then_Done) {
  Win.Panel_Answers = {1, 1};
  Filter_Answers = {-3, 0};
  Cine_Run_Mode = 3;
  EXPECT_EQ(2, Dispatch(14));
  EXPECT_EQ(Strings({"ERROR|The first selected gate is beyond|the number of gates"}), Messages);
  EXPECT_EQ(2u, Win.Panels.size());
  EXPECT_EQ(0, Cine_Run_Mode & 3);
  EXPECT_EQ(Strings{"Init_Pnl_Cinema:0"}, Calls);
  Messages.clear();
  Win.Panel_Answers = {1, 1};
  Filter_Answers = {-7, 1};
  Dispatch(14);
  EXPECT_EQ(Strings({"ERROR|Not enough gates|"}), Messages);
}

// A refused change (several blocks) is discarded and the parameter panel reopens;
// an accepted one lets the memory be erased: reconfigure.
TEST_F(Dispatcher_Detail, Parameters_Refused_Then_Accepted) {
  No_Block = 2;
  const Integer Depth = User_Depth;
  int Opened = 0;
  Execute::Window.Open_Panel = [&](const String& N) {
    Win.Panels.push_back(N);
    if (++Opened == 1) User_Depth = Depth + 7;  // the operator changes the depth once
    return 1;
  };
  Info_Answers = {2};  // Cancel: 4
  EXPECT_EQ(1, Dispatch(16));
  EXPECT_EQ(std::vector<int>({16, 16, 4}), Codes);
  EXPECT_EQ(1u, Messages.size());
  EXPECT_EQ(Depth, User_Depth);
  EXPECT_EQ(Depth, Parameter::Read_Para_Slot(1, 2));
  Opened = 0;
  Codes.clear();
  Info_Answers = {1};  // Accept: 3
  EXPECT_EQ(2, Dispatch(16));
  EXPECT_EQ(std::vector<int>({16, 2}), Codes);
}

// An operator who refuses for ever: the chain ends with acquire-again (the memory is
// kept) and a log line, never a hang.
TEST_F(Dispatcher_Detail, Endless_Chain_Is_Bounded) {
  No_Block = 2;
  Execute::Window.Open_Panel = [](const String&) {
    User_Depth += 1;
    return 1;
  };
  Info_Answers = std::deque<int>(1000, 2);
  EXPECT_EQ(1, Dispatch(16));
  EXPECT_EQ(256u, Codes.size());
  EXPECT_EQ(1u, Logged.size());
}

TEST_F(Dispatcher_Detail, Single_Beam_From_Two_Receivers_On_3010) {
  Current_Channel_Before_VIZ_MD = 4;
  Current_Channel = 10;
  Mpx_Mode |= 0xE;
  int Options = 0;
  Services::Engine.Instal_Options = [&] { ++Options; };
  EXPECT_EQ(2, Dispatch(23));
  EXPECT_EQ(4, Current_Channel);
  EXPECT_EQ(0, Mpx_Mode & 0xE);
  EXPECT_EQ(1, Options);
  EXPECT_TRUE(Messages.empty());
  // No channel known before the mode (a start-up or a recalled setting in the mode),
  // or one that no block holds: channel 1, never a channel 0.
  for (const Integer Before : {0, -1, 11}) {
    Current_Channel_Before_VIZ_MD = Before;
    Current_Channel = 10;
    Mpx_Mode |= 4;
    EXPECT_EQ(2, Dispatch(23)) << Before;
    EXPECT_EQ(1, Current_Channel) << Before;
  }
}

TEST_F(Dispatcher_Detail, Parameters_Keeps_The_Analog_Values_And_Channel) {
  No_Block = 2;
  No_Flt_ispPAC = 2;
  Gain_ispPAC = 5;
  Parameter::Compute_Para();
  Parameter::Compute_Para();
  Execute::Window.Open_Panel = [this](const String& N) {
    Win.Panels.push_back(N);
    Current_Channel = 4;  // the panel switched channels
    return 1;
  };
  EXPECT_EQ(1, Dispatch(16));
  EXPECT_EQ(1, Current_Channel);
  EXPECT_EQ(2, No_Flt_ispPAC_Saved);
  EXPECT_EQ(5, Gain_ispPAC_Saved);
}

TEST_F(Dispatcher_Detail, Defaults_Set_The_Analog_Filter_And_Gain) {
  No_Flt_ispPAC = 3;
  Gain_ispPAC = 1;
  Mpx_Nb_Sequences = 4;
  Pre_Trigger_Nb_Profiles = 9;
  User_Depth = 12;
  Parameter::Write_Para_Fct(Channels_Para_Fct, 2);
  Win.Status["Btn_Default_Para_all"] = 0;
  // A panel that was not accepted (missing: 0) resets nothing.
  Win.Panel_Answers = {0};
  EXPECT_EQ(2, Dispatch(17));
  EXPECT_EQ(12, User_Depth);
  Win.Panel_Answers = {1};
  EXPECT_EQ(2, Dispatch(17));
  EXPECT_EQ(3, No_Flt_ispPAC);
  EXPECT_EQ(3, Gain_ispPAC);
  EXPECT_FALSE(New_IspPAC_Filter);
  EXPECT_TRUE(New_IspPAC_Gain);
  EXPECT_EQ(1, Mpx_Nb_Sequences);
  EXPECT_EQ(0, Pre_Trigger_Nb_Profiles);
  EXPECT_EQ(100, Parameter::Read_Para_Slot(2, 2));  // User_Depth of channel 2 back to its default
}

TEST_F(Dispatcher_Detail, Settings_Panel_Forms) {
  Win.Panel_Answers = {1, 1};
  Dispatch(18);
  EXPECT_EQ("Save parameters on", Win.Captions["Lbl_Pnl_Settings_Title"]);
  EXPECT_EQ("Do save", Win.Captions["Btn_Pnl_Settings_Accept"]);
  EXPECT_TRUE(Win.Visible["Combo_Settings_Startup"]);
  EXPECT_FALSE(Win.Visible["Btn_Pnl_Settings_From_File"]);
  EXPECT_EQ(-1, Selected_Setting.No);
  Dispatch(19);
  EXPECT_EQ("Recall parameters from", Win.Captions["Lbl_Pnl_Settings_Title"]);
  EXPECT_EQ("Do Recall", Win.Captions["Btn_Pnl_Settings_Accept"]);
  EXPECT_FALSE(Win.Visible["Combo_Settings_Startup"]);
  EXPECT_TRUE(Win.Visible["Btn_Pnl_Settings_From_File"]);
}

TEST_F(Dispatcher_Detail, Trigger_Input_Stops_Being_An_Output_On_4000) {
  Default_Model(4000, 4);
  Win.Panel_Answers = {1, 1};
  IO_definition = 0x101;
  Dispatch(21);
  EXPECT_EQ(0x100, IO_definition);
  IO_definition = 0x20101;
  Dispatch(21);
  EXPECT_EQ(0x20001, IO_definition);
}

// Code 24 on model 3010: channel 10 current, Mpx_Mode := (Mpx_Mode and $BFFF3FFD) or 4,
// measured-data 40, manual mode, TGC mode 0, transmission without wall layers.
TEST_F(Dispatcher_Detail, Two_Receivers_On_3010) {
  Current_Channel = 2;
  Mpx_Mode = 0x4000F0F3;  // bits 0, 1, 14, 15 and 30 among others
  Win.Panel_Answers = {1};
  EXPECT_EQ(2, Dispatch(24));
  EXPECT_EQ(10, Current_Channel);
  EXPECT_EQ(2, Current_Channel_Before_VIZ_MD);
  // $4000F0F3 and $BFFF3FFD = $000030F1; or 4 = $000030F5.
  EXPECT_EQ(0x30F5, Mpx_Mode);
  EXPECT_EQ(40, Measured_Data);
  EXPECT_EQ(0, Tgc_Mode);
  EXPECT_FALSE(Assisted_Mode);
  EXPECT_EQ(0, Channel_Mod_Fct & 6);  // channel 10's default 2 (echo) becomes transmission
  EXPECT_EQ(-1, MD_Execution_Mode);
}

// VIZ 2D entered from VIZ 3D (model 3010, channel 10 current): two receivers, not three.
// $C is set: ($C and $BFFF3FFD) would keep bit 3; cleared with bit 2, or 4 gives 4.
TEST_F(Dispatcher_Detail, Two_Receivers_After_Three_Are_Two) {
  Default_Model(3010, 10);
  Current_Channel = 10;
  Mpx_Mode = 0x1001C;  // VIZ 3D, channel 1 included
  Measured_Data = 60;
  Win.Panel_Answers = {1};
  EXPECT_EQ(2, Dispatch(24));
  EXPECT_EQ(4, Mpx_Mode & 0xC);
  EXPECT_EQ(0x10014, Mpx_Mode);
  EXPECT_EQ(40, Measured_Data);
  EXPECT_EQ(Strings{"Pnl_VIZ_2D_Probes"}, Win.Panels);
}

// The simulation window over live VIZ 2D lays its own gates over the depth it
// simulates (here 90 gates 7 samples apart); the live mode entered after it measures
// with the set-up simulated, gates included, and keeps what the operator set in the
// window (here 100 emissions per profile); channel 10's block holds it.
// The simulation sizes its gates to the range it simulates: a range far beyond the
// probes gives one gate or none, a long one a spacing beyond the instrument's. Live
// measurement takes them held to what the instrument and the controls take (4..1000
// gates, spacing code 0..119), in the variables and in the channel's block, so the
// configuration stored at the end reads back.
TEST_F(Dispatcher_Detail, Simulation_Set_Up_Is_The_Live_One_After_It) {
  const struct {
    Integer Skip, Gates;            // what the simulation leaves
    Integer Live_Skip, Live_Gates;  // what the live mode takes
  } Cases[] = {{6, 90, 6, 90}, {6, 1, 6, 4}, {3, 0, 3, 4}, {500, 200, 119, 200}};
  for (const auto& C : Cases) {
    SCOPED_TRACE(std::to_string(C.Skip) + " " + std::to_string(C.Gates));
    Default_Model(3010, 10);
    Codes.clear();
    Current_Channel = 10;
    Mpx_Mode |= 4;
    Measured_Data = 40;
    Skip_Gate = 0;
    Nb_Gates = 200;
    Nprf = 64;
    Parameter::Write_Para_Fct(Channels_Para_Fct, 10);
    Services::MD.Show_MD_Simul_Window = [this, C] {
      Calls.push_back("Simul_Window");
      Skip_Gate = C.Skip;
      Nb_Gates = C.Gates;
      Nprf = 100;
    };
    Win.Panel_Answers = {1, 1};
    EXPECT_EQ(2, Dispatch(26));
    EXPECT_EQ(std::vector<int>({26, 24, 24, 2}), Codes);
    EXPECT_EQ(4, Mpx_Mode & 0x8000000E);
    EXPECT_EQ(10, Current_Channel);
    EXPECT_EQ(C.Live_Skip, Skip_Gate);
    EXPECT_EQ(C.Live_Gates, Nb_Gates);
    EXPECT_EQ(100, Nprf);
    EXPECT_EQ(C.Live_Gates, Parameter::Read_Para_Slot(10, 13));
    EXPECT_EQ(C.Live_Skip, Parameter::Read_Para_Slot(10, 10));
  }
}

void Load_Block(Integer Ch) {
  Current_Channel = Ch;
  Parameter::Read_Para_Fct(Channels_Para_Fct, Ch);
}

// Each channel's own gate count marks its block: single-beam channel Ch with 100 + Ch
// gates, the VIZ set in channel 10 with 77.
void Mark_Blocks(Integer Channels) {
  for (Integer Ch = 1; Ch <= Channels; ++Ch) {
    Parameter::Read_Para_Fct(Channels_Para_Fct, Ch);
    Nb_Gates = 100 + Ch;
    Parameter::Write_Para_Fct(Channels_Para_Fct, Ch);
  }
  Parameter::Read_Para_Fct(Channels_Para_Fct, 10);
  Nb_Gates = 77;
  Parameter::Write_Para_Fct(Channels_Para_Fct, 10);
}

// "VIZ 1D" goes back to the single-beam channel in use before the first VIZ mode, with
// that channel's own block, whatever VIZ modes and simulations came between (a model
// 4000 has no single-beam channel 10; its VIZ set only is kept there).
TEST_F(Dispatcher_Detail, Single_Beam_Comes_Back_On_The_Channel_Before_The_First_Viz_Mode) {
  struct TCase {
    const char* What;
    Integer Model, Channels, Channel;
    std::vector<Integer> Codes;  // VIZ modes entered, in order, each applied
  };
  const TCase Cases[] = {
      {"4000: 2D, 3D", 4000, 4, 1, {24, 25}},
      {"4000: 3D, 2D, 3D", 4000, 4, 3, {25, 24, 25}},
      {"3010: 2D, 3D", 3010, 10, 2, {24, 25}},
      {"3010: 2D, simulation", 3010, 10, 4, {24, 26}},
      {"4000: 3D, simulation, 2D", 4000, 4, 2, {25, 26, 24}},
  };
  for (const TCase& C : Cases) {
    Default_Model(C.Model, C.Channels);
    Mark_Blocks(C.Channels);
    Current_Channel_Before_VIZ_MD = 0;
    Load_Block(C.Channel);
    for (const Integer Code : C.Codes) {
      Win.Panel_Answers = {1, 1, 1};
      Info_Answers = {1, 1};
      Dispatch(Code);
      ASSERT_NE(0, Mpx_Mode & 4) << C.What << ", code " << Code;
      ASSERT_EQ(10, Current_Channel) << C.What << ", code " << Code;
      ASSERT_EQ(0, Mpx_Mode & Integer(0x80000000u)) << C.What << ", code " << Code;
    }
    Info_Answers = {1};
    EXPECT_EQ(2, Dispatch(23)) << C.What;
    EXPECT_EQ(C.Channel, Current_Channel) << C.What;
    EXPECT_EQ(100 + C.Channel, Nb_Gates) << C.What;
    EXPECT_EQ(0, Mpx_Mode & 0xE) << C.What;
  }
}

// The simulation window over live VIZ 2D, left with "Exit": the geometry panel of
// the live mode then cancelled leaves the program in the VIZ 2D mode simulated, whole
// (its mode word, channel 10 with the set-up stored, its measured data), not in single
// beam on channel 10; "VIZ 1D" then goes back to the channel before.
TEST_F(Dispatcher_Detail, Geometry_Cancelled_After_The_Simulation_Leaves_The_Viz_Mode_Whole) {
  Default_Model(3010, 10);
  Mark_Blocks(10);
  Load_Block(2);
  Current_Channel_Before_VIZ_MD = 0;
  Win.Panel_Answers = {1};
  Info_Answers = {1};
  EXPECT_EQ(2, Dispatch(24));
  Services::MD.Show_MD_Simul_Window = [this] {
    Calls.push_back("Simul_Window");
    Nb_Gates = 90;
  };
  Codes.clear();
  Win.Panel_Answers = {1, 2};  // the entry's panel applied, the live one's cancelled
  EXPECT_EQ(2, Dispatch(26));
  EXPECT_EQ(std::vector<int>({26, 24, 24, 2}), Codes);
  EXPECT_EQ(4, Mpx_Mode & Integer(0x8040000E));
  EXPECT_EQ(10, Current_Channel);
  EXPECT_EQ(40, Measured_Data);
  EXPECT_EQ(90, Nb_Gates);
  EXPECT_EQ(0, Save_Kel_State_Counter);
  EXPECT_EQ(-1, MD_Execution_Mode);
  EXPECT_EQ(2, Dispatch(23));
  EXPECT_EQ(2, Current_Channel);
  EXPECT_EQ(102, Nb_Gates);
}

// A model 5000 in single beam on channel 1, assisted, 260 gates; the simulation window
// switched to 2D (the group's first channel, channel 1, manual, its own gates and
// period), left with "Exit". The live VIZ 2D geometry panel that follows, cancelled:
// channel 1 comes back as the operator left it (variables and block), single beam,
// nothing left pushed. Applied: the live VIZ 2D measures with the set-up simulated,
// nothing left pushed either.
TEST_F(Dispatcher_Detail, Geometry_After_The_Simulation_On_5000_Cancelled_Gives_Channel_1_Back) {
  for (const int Answer : {2, 1}) {
    SCOPED_TRACE(Answer == 2 ? "cancelled" : "applied");
    Default_Model(5000, 16);
    Load_Block(1);
    Current_Group = 1;
    Current_Channel_Before_VIZ_MD = 0;
    Assisted_Mode = true;
    Nb_Gates = 260;
    Parameter::Write_Para_Fct(Channels_Para_Fct, 1);
    const std::vector<Integer> Channel_1(Channels_Para_Fct.begin(), Channels_Para_Fct.begin() + 256);
    const Integer Mode_Before = Mpx_Mode;
    Services::MD.Show_MD_Simul_Window = [this] {
      Calls.push_back("Simul_Window");
      // "2D" from single beam on a model 5000: the group's first channel, no message.
      Current_Channel = (Current_Group - 1) * 4 + 1;
      Parameter::Read_Para_Fct(Channels_Para_Fct, Current_Channel);
      Assisted_Mode = false;
      Sound_Speed = 1500;
      Mpx_Mode = (Mpx_Mode | 4) & ~Integer((1 << 22) | 8);
      Measured_Data = 40;
      Nb_Gates = 93;
      Prf_Periode_us = 284;
    };
    Codes.clear();
    Calls.clear();
    Win.Panel_Answers = {Answer};
    EXPECT_EQ(2, Dispatch(26));
    EXPECT_EQ(0, Save_Kel_State_Counter);
    EXPECT_EQ(-1, MD_Execution_Mode);
    EXPECT_EQ(1, Current_Channel);
    if (Answer == 2) {
      EXPECT_EQ(std::vector<int>({26, 24, 23, 2}), Codes);
      EXPECT_TRUE(Assisted_Mode);
      EXPECT_EQ(260, Nb_Gates);
      EXPECT_EQ(Channel_1, std::vector<Integer>(Channels_Para_Fct.begin(), Channels_Para_Fct.begin() + 256));
      EXPECT_EQ(Mode_Before, Mpx_Mode);
      EXPECT_EQ(0, KEL5000_Mod_Fct1 & 15);
    } else {
      EXPECT_EQ(std::vector<int>({26, 24, 2}), Codes);
      EXPECT_EQ(4, Mpx_Mode & Integer(0x8040000E));
      EXPECT_FALSE(Assisted_Mode);
      EXPECT_EQ(93, Nb_Gates);
      EXPECT_EQ(3, KEL5000_Mod_Fct1 & 15);
    }
  }
}

TEST_F(Dispatcher_Detail, Probe_Panel_Cancelled_Goes_Back_To_The_Channel) {
  Current_Channel = 3;
  Win.Panel_Answers = {2};
  EXPECT_EQ(2, Dispatch(25));
  EXPECT_EQ(3, Current_Channel);
  EXPECT_EQ(Strings({"Warning|VIZ 3D uses the parameters from channel 10|Channel 10 will be selected"}), Messages);
}

// The mode word is in no channel block: a cancelled entry gives it back as it was, so
// the restart is not half in the multi-dimensional mode.
TEST_F(Dispatcher_Detail, Probe_Panel_Cancelled_Restores_The_Mode_Word) {
  Current_Channel = 3;
  Mpx_Mode = 0x10031;  // channels 1 and 2 included, stop after the last sequence
  Win.Panel_Answers = {2};
  EXPECT_EQ(2, Dispatch(24));
  EXPECT_EQ(3, Current_Channel);
  EXPECT_EQ(0x10031, Mpx_Mode);
}

TEST_F(Dispatcher_Detail, Two_Receivers_On_5000_Uses_The_Group) {
  Default_Model(5000, 16);
  Current_Group = 2;
  Current_Channel = 7;
  KEL5000_Group_Mode[2] = 0x31;
  Win.Panel_Answers = {1};
  EXPECT_EQ(2, Dispatch(24));
  EXPECT_EQ(5, Current_Channel);
  EXPECT_EQ(3, KEL5000_Mod_Fct1 & 15);
  EXPECT_EQ(0x3D, KEL5000_Group_Mode[2]);
  // Cancelled on model 5000: back to single beam at once.
  Win.Panel_Answers = {2};
  Codes.clear();
  Mpx_Mode &= ~4;
  Dispatch(24);
  EXPECT_EQ(std::vector<int>({24, 23, 2}), Codes);
  EXPECT_EQ(Strings{"KEL5000_Exit_VIZ_MD"}, Calls);
}

TEST_F(Dispatcher_Detail, Single_Beam_From_Two_Receivers_On_4000) {
  Default_Model(4000, 4);
  Current_Channel_Before_VIZ_MD = 3;
  Current_Channel = 10;
  Mpx_Mode |= 4 | 2;
  Measured_Data = 40;
  EXPECT_EQ(2, Dispatch(23));
  EXPECT_EQ(3, Current_Channel);
  EXPECT_EQ(0, Mpx_Mode & 0xE);
  EXPECT_EQ(0, Measured_Data);
  EXPECT_EQ(50, User_Depth);
  EXPECT_EQ(2, Channel_Mod_Fct & 3);
  EXPECT_EQ(1u, Messages.size());
}

// A handler of a panel posts a code; the chain's next step replaces it, but a
// pending "close the program" is never replaced.
TEST_F(Dispatcher_Detail, Close_Is_Never_Lost) {
  Execute::Window.Open_Panel = [](const String&) {
    Execution_Code = 1;
    return 1;
  };
  EXPECT_EQ(-1, Dispatch(40));
  EXPECT_EQ(1, Execution_Code);
}

// Closing the program from inside any panel of a chain ends the call with -1 and
// leaves every parameter as it was.
TEST_F(Dispatcher_Detail, Closing_Inside_A_Panel_Changes_No_Parameter) {
  struct Close_Case {
    Integer Code;
    std::function<void(Exec_Base&)> Setup;
  };
  auto Panel = [](Exec_Base&) {};
  const std::vector<Close_Case> Cases = {
      {11, nullptr}, {12, nullptr}, {13, nullptr}, {14, Panel}, {15, nullptr}, {16, Panel}, {17, Panel},
      {18, Panel},   {19, Panel},   {21, Panel},   {22, nullptr}, {24, Panel}, {25, Panel}, {26, nullptr},
      {40, Panel},   {29, nullptr}, {31, nullptr}};
  for (const Close_Case& C : Cases) {
    Install_Fakes();
    Default_Model(4000, 4);
    Current_Channel = 3;
    IO_definition = 0x101;
    No_Block = 3;
    Parameter::Write_Para_Fct(Channels_Para_Fct, 3);
    const std::vector<Integer> Blocks = Channels_Para_Fct;
    const Integer Mpx = Mpx_Mode;
    Win.Panel_Answers = {Close};
    Info_Answers = {Close};
    Modal_Script = {Close};
    Store_Script = {Close};
    if (C.Code == 29) Pause = -1;
    EXPECT_EQ(-1, Dispatch(C.Code)) << C.Code;
    EXPECT_EQ(1, Execution_Code) << C.Code;
    EXPECT_EQ(Blocks, Channels_Para_Fct) << C.Code;
    EXPECT_EQ(3, Current_Channel) << C.Code;
    EXPECT_EQ(Mpx, Mpx_Mode) << C.Code;
    EXPECT_EQ(0x101, IO_definition) << C.Code;
    EXPECT_EQ(0, Save_Kel_State_Counter) << C.Code;
    EXPECT_EQ(Blocks[2 * 256 + 2], User_Depth) << C.Code;
  }
}

TEST(Trigger_Names, Root_Name_Rules) {
  EXPECT_EQ("run_5.bdd", Execute::Trigger_File_Name("run", 5));
  EXPECT_TRUE(Execute::Trigger_Root_Name_Valid("run"));
  EXPECT_FALSE(Execute::Trigger_Root_Name_Valid(""));
  EXPECT_FALSE(Execute::Trigger_Root_Name_Valid("a/b"));
  EXPECT_FALSE(Execute::Trigger_Root_Name_Valid("a\\b"));
  EXPECT_FALSE(Execute::Trigger_Root_Name_Valid(".."));
}

// The default existence check looks into the write directory, without regard to case.
TEST(Trigger_Names, Existing_File_In_The_Write_Directory) {
  Execute::Reset_Links();
  char Dir_Template[] = "/tmp/orva_exec_XXXXXX";
  ASSERT_NE(nullptr, mkdtemp(Dir_Template));
  const String Saved = Data_Write_Directory;
  Data_Write_Directory = Dir_Template;
  const String Path = String(Dir_Template) + "/run_5.BDD";
  std::FILE* F = std::fopen(Path.c_str(), "wb");
  ASSERT_NE(nullptr, F);
  std::fclose(F);
  EXPECT_TRUE(Execute::Links.Write_File_Exists("run_5.bdd"));
  EXPECT_FALSE(Execute::Links.Write_File_Exists("run_6.bdd"));
  std::remove(Path.c_str());
  rmdir(Dir_Template);
  Data_Write_Directory = Saved;
}

}  // namespace
}  // namespace Execute_Test
