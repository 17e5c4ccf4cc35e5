// Recorder state machine: the five recorder commands on a small recording memory,
// with the captions of every state.
#include <algorithm>

#include "../state/test_memory_fixture.h"
#include "engine/Kel_Init.h"
#include "engine/Run_Applic_Loop.h"
#include "engine/Settings_Fallback.h"
#include "engine/execute.h"
#include "state/Uti.h"
#include "tests/kept_values.h"
#include "test_execute_fixture.h"

namespace Execute_Test {
namespace {

using Strings = std::vector<std::string>;

class Recorder : public Memory_Test::Memory, protected Exec_Base {
 protected:
  void SetUp() override {
    Memory_Test::Memory::SetUp();
    Install_Fakes();
    Default_Model(3010, 10);
    Mpx_Mode = 0x10010;
    Nb_Profiles_Max_In_Block = 5;
    Nbytes_By_Profile = L;
    Start(40, 5);
    Profiles_Completed = false;  // the reads of the records below have each been stepped after
    Append(1);
    Append(2);
    Trigger_Root_FileName = "run";
  }

  // Blocks 1 .. N of 3 records each, the acquisition at the place of the next record
  // of block N.
  void Blocks(int N) {
    Append(3);
    Close_Block();
    for (int b = 2; b <= N; ++b) {
      ASSERT_EQ(4, Uti::Initialize_A_New_Block());
      for (int r = 0; r < 3; ++r) Append(static_cast<std::uint8_t>(10 * b + r));
      Close_Block();
    }
  }
  // A record of block Block written at the acquisition's place, which stays where it
  // is: what the memory ahead of the acquisition holds from before.
  void Ahead(int Block) {
    std::vector<std::uint8_t> R(L, 0);
    if (Block != 0) R = Memory_Test::Make_Record(G, 99, 1, 9900, Block);
    std::copy(R.begin(), R.end(), Ptr_Mem_Pro);
  }
  // Each block's records, as far as the table reaches.
  static std::vector<std::vector<int>> Memory_Now() {
    std::vector<std::vector<int>> M;
    for (int B = 1; B <= Uti::Nb_Blocks(); ++B) M.push_back(Tags(B));
    return M;
  }
};

TEST_F(Recorder, Pause_While_Pre_Recording) {
  EXPECT_EQ(1, Dispatch(27));
  EXPECT_EQ(Strings{"Enter:Resume//Do store/Clear and restart/"}, Bars);
  EXPECT_EQ(-1, Pause);
}

TEST_F(Recorder, Pause_With_Earlier_Blocks_Offers_Removal) {
  Blocks(2);
  Bars.clear();
  EXPECT_EQ(1, Dispatch(27));
  EXPECT_EQ(Strings{"Enter:Resume//Do store/Clear and restart/Remove current block"}, Bars);
}

// Memory full while recording: pause at the last complete record.
TEST_F(Recorder, Memory_Full_While_Recording) {
  Record_future = true;
  std::uint8_t* Before = Ptr_Mem_Pro;
  EXPECT_EQ(1, Dispatch(27));
  EXPECT_EQ(Strings{"Enter://Do store/Clear and restart/"}, Bars);
  EXPECT_EQ(Before - L, Ptr_Mem_Pro);
  EXPECT_FALSE(Block_Buffer_Profile_Full);
}

// Resume: back to acquiring in a new block, then the DSP program restarts (code 4).
TEST_F(Recorder, Resume_Opens_A_New_Block) {
  Close_Block();
  Pause = -1;
  EXPECT_EQ(1, Dispatch(27));
  EXPECT_EQ(Strings{"Leave:Pause//Do store/Clear and restart/"}, Bars);
  EXPECT_EQ(std::vector<int>({27, 4}), Codes);
  EXPECT_EQ(2, No_Block);
  EXPECT_EQ(Strings{"Restart_After_Pause"}, Calls);
}

TEST_F(Recorder, Record_Then_Stop) {
  Win.Captions["Btn_Recorder_Record"] = "Record";
  Pre_Recorded_Nb_Profiles = 1;
  EXPECT_EQ(1, Dispatch(28));
  EXPECT_EQ(Strings{"Init:/Stop///"}, Bars);
  EXPECT_TRUE(Record_future);
  EXPECT_EQ(0, Win.Status["Btn_Recorder_Record"]);
  EXPECT_EQ(Ptr_Mem_Pro, Ptr_Mem_Pro_Stamp_Origin);
  EXPECT_EQ(std::vector<int>({28, 7}), Codes);
  Bars.clear();
  Codes.clear();
  EXPECT_EQ(1, Dispatch(28));
  EXPECT_EQ(Strings{"Enter:New acquisition//Do store/Clear and restart/"}, Bars);
  EXPECT_EQ(std::vector<int>({28, 7}), Codes);
}

TEST_F(Recorder, New_Acquisition_From_Pause) {
  Close_Block();
  Pause = -1;
  Win.Captions["Btn_Recorder_Record"] = "New acquisition";
  EXPECT_EQ(1, Dispatch(28));
  EXPECT_EQ(Strings{"Leave:/Record///"}, Bars);
  EXPECT_EQ(2, No_Block);
  EXPECT_EQ(0, Win.Status["Btn_Recorder_Record"]);
  EXPECT_EQ(std::vector<int>({28, 4}), Codes);
}

// The recording starts from the multiplexer's first channel: a sequence's chosen
// start, or in a simultaneous acquisition the lowest included channel, whatever
// start a sequence would take.
TEST_F(Recorder, Record_With_The_Multiplexer) {
  struct TCase {
    Integer Model, Channels, Mode;
    int First;
  };
  for (const TCase C : {TCase{3010, 10, 0x30012, 4},  // running, channel 1 included, first channel 4
                        TCase{4000, 4, 0x40010052, 1},  // simultaneous on channels 1 and 3, first 2
                        TCase{4000, 4, 0x400000A2, 2}}) {  // simultaneous on channels 2 and 4, first 1
    Default_Model(C.Model, C.Channels);
    Mpx_Mode = C.Mode;
    Current_Channel = 3;
    Bars.clear();
    Mpx_Updates.clear();
    Record_future = false;
    Win.Captions["Btn_Recorder_Record"] = "Record";
    EXPECT_EQ(1, Dispatch(28));
    EXPECT_EQ(Strings{"Init:///Clear and restart/"}, Bars);
    EXPECT_EQ(C.First, Current_Channel) << C.Model << " " << C.Mode;
    EXPECT_EQ(1, Mpx_Mode & 1);
    EXPECT_EQ(std::vector<int>{2}, Mpx_Updates);
  }
}

TEST_F(Recorder, Store_Success_Cancel_Failure) {
  Mpx_Mode |= 0x40000002;
  Win.Captions["Btn_Recorder_Record"] = "";
  auto Stops = [this] { return std::count(Calls.begin(), Calls.end(), "Mpx_Menus_After_Stop"); };
  // Cancelled: the recording stays, paused again; go on without a restart.
  Store_Answer = 2;
  EXPECT_EQ(1, Dispatch(29));
  EXPECT_EQ(std::vector<int>({29, 7}), Codes);
  EXPECT_EQ(Strings({"Enter:////", "Leave:////", "Enter://Do store/Clear and restart/"}), Bars);
  EXPECT_EQ(-1, Pause);
  EXPECT_NE(0, Mpx_Mode & 2);
  EXPECT_EQ(0, Stops());
  // Failed: the same.
  Store_Answer = -1;
  Codes.clear();
  EXPECT_EQ(1, Dispatch(29));
  EXPECT_EQ(std::vector<int>({29, 7}), Codes);
  EXPECT_EQ(0, Stops());
  // Written: the multiplexer stops and the memory starts again (code 2 as 5 no more);
  // the window puts its multiplexer menu back as "Disable multiplexer" does, and
  // simultaneous acquisition (bit 30) stops with it.
  Store_Answer = 0;
  Codes.clear();
  EXPECT_EQ(2, Dispatch(29));
  EXPECT_EQ(std::vector<int>({29, 2}), Codes);
  EXPECT_EQ(0, Mpx_Mode & 0x40000002);
  EXPECT_FALSE(Win.Visible["Pnl_Recorder"]);
  EXPECT_EQ(1, Stops());
  // A store without the multiplexer leaves its menu alone.
  Calls.clear();
  Pause = 0;
  EXPECT_EQ(2, Dispatch(29));
  EXPECT_EQ(0, Stops());
}

// Storing a multiplexed recording stops the multiplexer, but not through "Disable
// multiplexer", which makes the sequence's first channel current. The file is written
// from the recording as it was reviewed: the multiplexer still running, channel 3 in
// use; the writer goes through the recorded channels and ends on the first (as the
// data-file writer does). After the store the operator sees the channel reviewed
// (here channel 3 of a sequence that starts with channel 1) current again, with its
// own set, the multiplexer stopped and its menus back (its stop panel hidden, as the
// window's menus after a stop leave it), the recorder's bar gone.
TEST_F(Recorder, Store_Of_A_Multiplexed_Recording_Keeps_The_Channel) {
  for (Integer Ch : {1, 3}) {
    Parameter::Read_Para_Fct(Channels_Para_Fct, Ch);
    Nb_Gates = 100 + Ch;
    Parameter::Write_Para_Fct(Channels_Para_Fct, Ch);
  }
  Mpx_Mode = 0x52;  // running, channels 1 and 3 included, the sequence starting with 1
  Pause = -1;       // the recording reviewed, channel 3 shown
  Win.Captions["Btn_Recorder_Record"] = "";
  Win.Visible["Pnl_Mpx_Off"] = true;
  Win.Visible["Pnl_Recorder"] = true;
  struct TWritten {
    bool Mpx_Running = false;
    Integer Channel_In_Use = 0;
    int Count = 0;
  } File;
  Services::File.Store_Measure_Settings = [&File] {
    ++File.Count;
    File.Mpx_Running = (Mpx_Mode & 2) != 0;
    File.Channel_In_Use = Current_Channel;
    for (Integer Ch : {3, 1}) {
      Current_Channel = Ch;
      Parameter::Read_Para_Fct(Channels_Para_Fct, Ch);
    }
    return 0;
  };
  Services::Window.Mpx_Menus_After_Stop = [this] { Win.Visible["Pnl_Mpx_Off"] = false; };
  Current_Channel = 3;
  Parameter::Read_Para_Fct(Channels_Para_Fct, 3);
  EXPECT_EQ(2, Dispatch(29));
  // The file.
  EXPECT_EQ(1, File.Count);
  EXPECT_TRUE(File.Mpx_Running);
  EXPECT_EQ(3, File.Channel_In_Use);
  // The operator.
  EXPECT_EQ(3, Current_Channel);
  EXPECT_EQ(103, Nb_Gates);
  EXPECT_EQ(0, Mpx_Mode & 2);
  EXPECT_FALSE(Win.Visible["Pnl_Mpx_Off"]);
  EXPECT_FALSE(Win.Visible["Pnl_Recorder"]);
}

TEST_F(Recorder, Store_Bar_After_Cancel_Matches_The_State) {
  Store_Answer = 2;
  Dispatch(29);
  EXPECT_EQ("Enter:Resume//Do store/Clear and restart/", Bars.back());
  Record_future = true;
  Dispatch(29);
  EXPECT_EQ("Enter:/New acquisition/Do store/Clear and restart/", Bars.back());
}

// Profiles marked for removal and the operator cancels: nothing stored.
TEST_F(Recorder, Store_Cancelled_At_The_Removal_Question) {
  Pending_Remove = 2;
  No_Profile = 7;
  EXPECT_EQ(1, Dispatch(29));
  EXPECT_EQ(7, Pause);
  EXPECT_TRUE(Calls.empty());
}

TEST_F(Recorder, Clear_All) {
  // Block 1 only: no question.
  EXPECT_EQ(2, Dispatch(30));
  EXPECT_TRUE(Messages.empty());
  Blocks(2);
  Info_Answers = {2, 1};
  EXPECT_EQ(1, Dispatch(30));  // Cancel
  EXPECT_EQ(2, Dispatch(30));  // Confirm
  EXPECT_EQ(Strings(2, "Warning|This will remove all the data|from memory"), Messages);
}

// The review shows block 1 of two: clearing them both is asked all the same.
TEST_F(Recorder, Clear_All_While_Block_1_Of_Two_Is_Reviewed_Asks) {
  Blocks(2);
  Pause = -1;
  Uti::Point_To_First_Profile_In_Block(Ptr_Mem_Pro, 1);
  No_Block = 1;
  Info_Answers = {2};
  EXPECT_EQ(1, Dispatch(30));
  EXPECT_EQ(Strings{"Warning|This will remove all the data|from memory"}, Messages);
}

TEST_F(Recorder, Clear_All_Fires_The_Emulated_Trigger) {
  Simul = true;
  Trigger_Mode = 2 | 8;
  Simul_Byte_Info = 0xFF;
  EXPECT_EQ(1, Dispatch(30));
  EXPECT_EQ(0xF7, Simul_Byte_Info);
  EXPECT_EQ(Strings{"Init:/Stop///"}, Bars);
  Mpx_Mode = 0x10012;
  Codes.clear();
  Win.Captions["Btn_Recorder_ClearAll"] = "";
  EXPECT_EQ(1, Dispatch(30));  // the multiplexer starts again
  EXPECT_EQ(std::vector<int>({30, 5}), Codes);
  EXPECT_EQ(2, Current_Channel);
}

// Remove block while paused on block 3 of 3: the selector lists "1" and "2", "2"
// selected.
TEST_F(Recorder, Remove_Block_While_Paused) {
  Blocks(3);
  Pause = -1;
  Info_Answers = {1};
  EXPECT_EQ(1, Dispatch(31));
  EXPECT_EQ(2, No_Block);
  EXPECT_EQ(std::vector<int>{2}, Win.Block_Selector);
  EXPECT_EQ(Strings{"Init:Resume//Do store/Clear all/Remove current block"}, Bars);
  EXPECT_EQ(Strings({"WARNING|All data contained in the current block will be|removed from memory"}), Messages);
  EXPECT_EQ(Block_Info[2].Start_Address, Ptr_Mem_Pro);
  EXPECT_EQ(No_Profile, Pause);
  EXPECT_EQ(std::vector<int>({31, 7}), Codes);
  // Cancelled: nothing removed.
  Info_Answers = {2};
  Pause = -1;
  EXPECT_EQ(1, Dispatch(31));
  EXPECT_EQ(2, No_Block);
}

// Automatic saves of the last trigger sequence: counter 5 gives _5 then _6, -1
// always _1 (counter stays -1), 0 always _0.
TEST_F(Recorder, Automatic_Trigger_Saves) {
  Trigger_Mode = 2 | 32;
  Trigger_Nb_Sequences = 1;
  const auto Save = [this] {
    No_Block = 1;
    Pause = 0;
    return Dispatch(27);
  };
  Trigger_Record_Counter = 5;
  EXPECT_EQ(2, Save());
  EXPECT_EQ(2, Save());
  EXPECT_EQ(7, Trigger_Record_Counter);
  Trigger_Record_Counter = -1;
  Save();
  Save();
  EXPECT_EQ(-1, Trigger_Record_Counter);
  Trigger_Record_Counter = 0;
  Save();
  EXPECT_EQ(Strings({"Record_Measure:run_5.bdd", "Record_Measure:run_6.bdd", "Record_Measure:run_1.bdd",
                     "Record_Measure:run_1.bdd", "Record_Measure:run_0.bdd"}),
            Calls);
}

TEST_F(Recorder, Automatic_Save_Never_Overwrites) {
  Trigger_Mode = 2 | 32;
  Trigger_Nb_Sequences = 1;
  Trigger_Record_Counter = 5;
  Existing_Files = {{"run_5.bdd", 1}, {"run_6.bdd", 1}};
  EXPECT_EQ(2, Dispatch(27));
  EXPECT_EQ(Strings{"Record_Measure:run_7.bdd"}, Calls);
  EXPECT_EQ(8, Trigger_Record_Counter);
  Trigger_Record_Counter = -1;
  Existing_Files = {{"run_1.bdd", 1}};
  Calls.clear();
  No_Block = 1;
  Dispatch(27);
  EXPECT_EQ(Strings{"Record_Measure:run_2.bdd"}, Calls);
  EXPECT_EQ(-1, Trigger_Record_Counter);
}

// With the text exports on, the companions of a number must be free as well.
TEST_F(Recorder, Automatic_Save_Leaves_Earlier_Text_Exports_Alone) {
  Trigger_Mode = 2 | 32;
  Trigger_Nb_Sequences = 1;
  Existing_Files = {{"run_5.ADD", 1}, {"run_6_Stat.ADD", 1}, {"run_7_TBP.ADD", 1}};
  for (Integer Format : {1, 3, 5}) {
    Record_Format = Format;
    Trigger_Record_Counter = 5;
    No_Block = 1;
    Pause = 0;
    Dispatch(27);
  }
  EXPECT_EQ(Strings({"Record_Measure:run_5.bdd", "Record_Measure:run_8.bdd", "Record_Measure:run_8.bdd"}), Calls);
}

// A refused root name or a failed write keeps the recording, paused for a store.
TEST_F(Recorder, Automatic_Save_Refused_Or_Failed_Keeps_The_Data) {
  Trigger_Mode = 2 | 32;
  Trigger_Nb_Sequences = 1;
  Trigger_Record_Counter = 1;
  for (const char* Root : {"../up", "a/b", ""}) {
    Trigger_Root_FileName = Root;
    Bars.clear();
    No_Block = 1;
    Pause = 0;
    EXPECT_EQ(1, Dispatch(27)) << Root;
    EXPECT_EQ("Enter://Do store/Clear and restart/", Bars.back()) << Root;
  }
  EXPECT_TRUE(Calls.empty());
  Trigger_Root_FileName = "run";
  Record_Answer = -1;
  No_Block = 1;
  Pause = 0;
  EXPECT_EQ(1, Dispatch(27));
  EXPECT_EQ(1, Trigger_Record_Counter);
  EXPECT_EQ("Enter://Do store/Clear and restart/", Bars.back());
}

TEST_F(Recorder, Trigger_Sequences_Captions) {
  Trigger_Mode = 2;
  Trigger_Nb_Sequences = 3;
  EXPECT_EQ(1, Dispatch(27));  // another sequence, by hand
  EXPECT_EQ("Enter:/Next sequence//Clear all and restart/", Bars.back());
  Pause = 0;
  No_Block = 3;
  EXPECT_EQ(1, Dispatch(27));  // the last sequence
  EXPECT_EQ("Enter://Do store/Clear and restart/", Bars.back());
  // Next sequence automatic: closed, waiting for the trigger in a new block.
  Trigger_Mode = 2 | 16;
  Pause = 0;
  No_Block = 1;
  Codes.clear();
  Nb_Profiles_Max_In_Block = 5;
  Trigger_Nb_Profiles = 3;
  Dispatch(27);
  EXPECT_EQ("Leave:///Waiting for Trigger .... /", Bars.back());
  EXPECT_EQ(std::vector<int>({27, 4}), Codes);
}

// The live display's ring (nothing recorded in it) interrupted by a USB error is
// closed as a block, and the acquisition goes on in a new one under the bar that
// offers to store it: the memory holds a recording to store, and Clear all asks before
// it goes, already before the new block has taken a record. Block 1 that the
// acquisition had put no whole record into has nothing to close: the DSP program
// starts again at its start, no block is opened, the bar stays.
TEST_F(Recorder, Usb_Recovery_Of_The_Live_Display_Keeps_Its_Ring_As_A_Block) {
  struct TCase {
    const char* What;
    int Blocks;  // the live ring is the last
    bool Ring_Read;  // a read has ended in the ring (else block 1 holds no whole record)
    int Block_After;
    std::string Bar_After;  // the last bar set ("" none)
    bool Held;
  };
  const std::string Store_Offered = "Init:Pause//Do store/Clear and restart/";
  const TCase Cases[] = {
      {"the live display of block 1", 1, true, 2, Store_Offered, true},
      {"the live display after a new acquisition, block 1 recorded", 2, true, 3, Store_Offered, true},
      {"block 1 before its first whole record", 1, false, 1, "", false},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.What);
    if (C.Blocks > 1) Blocks(C.Blocks);
    if (!C.Ring_Read) {
      Ptr_Mem_Pro = Block_Info[1].Start_Address;
      No_Profile = No_Profile_In_Block = 1;
    }
    Bars.clear();
    Codes.clear();
    Calls.clear();
    const std::vector<std::vector<int>> Memory_Before = Memory_Now();
    USB_Recovery_Flag = 1;
    Show_Info_In_Progress = true;
    EXPECT_EQ(1, Dispatch(27));
    EXPECT_EQ(std::vector<int>({27, 4}), Codes);
    EXPECT_EQ(Strings{"Restart_After_Pause"}, Calls);
    EXPECT_EQ(C.Block_After, No_Block);
    EXPECT_EQ(C.Bar_After, Bars.empty() ? "" : Bars.back());
    EXPECT_EQ(0, Pause);
    for (int B = 1; B <= C.Blocks; ++B)
      EXPECT_EQ(Memory_Before[static_cast<std::size_t>(B - 1)], Tags(B)) << "block " << B;
    EXPECT_EQ(0, USB_Recovery_Flag & 1);
    EXPECT_FALSE(Show_Info_In_Progress);
    EXPECT_FALSE(Record_future) << "the new block is a ring";
    EXPECT_EQ(C.Held, Kel_Init::Recording_Held());
    // Clear all, cancelled: asked where something is held.
    Messages.clear();
    Info_Answers = {2};
    Dispatch(30);
    EXPECT_EQ(C.Held ? Strings{"Warning|This will remove all the data|from memory"} : Strings{}, Messages);
    TearDown();
    SetUp();
  }
}

// Stop, or a pause, offers "Remove current block" when blocks before the current one
// are kept, whatever the memory ahead of the acquisition holds from before; a block
// the first read has not ended in is given up at the close, and counts for none.
TEST_F(Recorder, Removal_Offered_By_The_Blocks_Kept) {
  struct TCase {
    const char* What;
    int Blocks;           // 3 records each
    bool Block_Read;      // a read has ended in the last block (else it was just opened)
    int Ahead_Block;      // block number of what lies at the next record's place (0: fresh memory)
    bool Removal;
  };
  const TCase Cases[] = {
      {"block 1 only", 1, true, 0, false},
      {"block 1 only, an older block 2's record ahead", 1, true, 2, false},
      {"two blocks, fresh memory ahead", 2, true, 0, true},
      {"two blocks, block 1's older record ahead", 2, true, 1, true},
      {"block 2 just opened, given up: block 1 only", 2, false, 2, false},
      {"block 3 just opened, given up: blocks 1 and 2", 3, false, 0, true},
  };
  for (const int Command : {27, 28}) {
    for (const TCase& C : Cases) {
      SCOPED_TRACE(std::string(C.What) + (Command == 27 ? ", Pause" : ", Stop"));
      Blocks(C.Blocks - (C.Block_Read ? 0 : 1));
      if (!C.Block_Read) ASSERT_EQ(4, Uti::Initialize_A_New_Block());
      Ahead(C.Ahead_Block);
      Bars.clear();
      Win.Captions["Btn_Recorder_Record"] = Command == 28 ? "Stop" : "";
      EXPECT_EQ(1, Dispatch(Command));
      ASSERT_EQ(1u, Bars.size());
      const std::string Removal = C.Removal ? "Remove current block" : "";
      EXPECT_EQ(Command == 27 ? "Enter:Resume//Do store/Clear and restart/" + Removal
                              : "Enter:New acquisition//Do store/Clear and restart/" + Removal,
                Bars[0]);
      TearDown();
      SetUp();
    }
  }
}

// A recording interrupted by a USB error goes on in a new block; stopped there, the
// bar offers the removal of that block, and the removal takes it, the earlier blocks
// as they were.
TEST_F(Recorder, Stop_After_A_Recovery_Offers_And_Removes_The_Current_Block) {
  Blocks(2);
  Record_future = true;
  USB_Recovery_Flag = 1;
  EXPECT_EQ(1, Dispatch(27));
  ASSERT_EQ(3, No_Block);
  Append(40);
  Append(41);
  const std::vector<int> Block_1 = Tags(1), Block_2 = Tags(2);
  Bars.clear();
  Win.Captions["Btn_Recorder_Record"] = "Stop";
  EXPECT_EQ(1, Dispatch(28));
  EXPECT_EQ(Strings{"Enter:New acquisition//Do store/Clear and restart/Remove current block"}, Bars);
  Close_Block();
  Info_Answers = {1};
  EXPECT_EQ(1, Dispatch(31));
  EXPECT_EQ(2, No_Block);
  EXPECT_EQ(2, Uti::Nb_Blocks());
  EXPECT_EQ(Block_1, Tags(1));
  EXPECT_EQ(Block_2, Tags(2));
}

// A recording interrupted by the recovery goes on recording in its new block, which
// does not turn into a ring that wraps over what it holds.
TEST_F(Recorder, Usb_Recovery_While_Recording_Goes_On_Recording) {
  Record_future = true;
  USB_Recovery_Flag = 1;
  EXPECT_EQ(1, Dispatch(27));
  EXPECT_EQ(2, No_Block);
  EXPECT_TRUE(Record_future);
  EXPECT_EQ(0, USB_Recovery_Flag & 1);
  EXPECT_EQ(Strings{"Restart_After_Pause"}, Calls);
}

// The link came back while the operator had the recorder paused: it stays paused in
// its block, nothing restarted; the recovery is over.
TEST_F(Recorder, Usb_Recovery_While_Paused_Stays_Paused) {
  Close_Block();
  Pause = -1;
  Bars.clear();
  USB_Recovery_Flag = 1;
  Show_Info_In_Progress = true;
  EXPECT_EQ(1, Dispatch(27));
  EXPECT_EQ(-1, Pause);
  EXPECT_EQ(1, No_Block);
  EXPECT_TRUE(Bars.empty());
  EXPECT_TRUE(Calls.empty());
  EXPECT_EQ(0, USB_Recovery_Flag & 1);
  EXPECT_FALSE(Show_Info_In_Progress);
}

// Raw data: the link came back during the acquisition; the recorder goes on in a new
// block, and the recovery is over there too (its notice gone, the flag cleared), so
// the next pause is an ordinary one.
TEST_F(Recorder, Usb_Recovery_In_Raw_Data_Ends_In_The_New_Block) {
  Measured_Data = 29;
  USB_Recovery_Flag = 1;
  Show_Info_In_Progress = true;
  EXPECT_EQ(1, Dispatch(27));
  EXPECT_EQ(2, No_Block);
  EXPECT_EQ(0, USB_Recovery_Flag & 1) << "the recovery goes on after raw data's new block";
  EXPECT_FALSE(Show_Info_In_Progress) << "the recovery's notice stays after raw data's new block";
}

// ---- an error of the profile reader during a recording ----
//
// The instrument could not go on with the set the recording was made with (period
// 9999 us here); the last good set (500 us) waits for the recording to go. The
// reader's road has asked the recorder to keep it (Settings_Fallback::Hold, code 27).
class Recorder_Reader_Error : public Recorder {
 protected:
  // The start-up's last good set and the period, back as found.
  TKept_Values<std::vector<Integer>, Integer> Kept_Set{Buffer_Last_Parameters_OK, Prf_Periode_us};
  void SetUp() override {
    Recorder::SetUp();
    Prf_Periode_us = 500;
    Run_Applic::Keep_Last_Parameters_OK();
    Prf_Periode_us = 9999;
    Store_Measure_Settings_Period = 0;
    Services::File.Store_Measure_Settings = [this] {
      Calls.push_back("Store_Measure_Settings");
      Store_Measure_Settings_Period = Prf_Periode_us;
      return Fake_Window::Next(Store_Script, Store_Answer);
    };
  }
  void TearDown() override {
    Settings_Fallback::Forget();
    Run_Applic::Forget_Last_Parameters_OK();
    Recorder::TearDown();
  }
  // The states the error may meet, the acquisition at the place of the next record.
  enum class THeld { Recording, Recording_After_Blocks, Live_Block_After_Blocks };
  void Meet(THeld Held) {
    switch (Held) {
      case THeld::Recording:
        Record_future = true;
        break;
      case THeld::Recording_After_Blocks:
        Blocks(2);
        ASSERT_EQ(4, Uti::Initialize_A_New_Block());
        Record_future = true;
        Append(30);
        break;
      case THeld::Live_Block_After_Blocks:  // "New acquisition" after a stop
        Blocks(2);
        ASSERT_EQ(4, Uti::Initialize_A_New_Block());
        Record_future = false;
        Append(30);
        break;
    }
    Bars.clear();
    Codes.clear();
    Calls.clear();
    Messages.clear();
    Settings_Fallback::Hold();
  }
  Integer Store_Measure_Settings_Period = 0;  // the period in force when the store wrote
};

// The recorder pauses on the recording for the store: nothing of it goes, no program
// restarts, and the bar offers no way on with the set (neither Resume nor "New
// acquisition"), only the store, the clear and, with earlier blocks, a block's
// removal. The set in force stays the recording's until it goes.
TEST_F(Recorder_Reader_Error, The_Recording_Waits_For_The_Store) {
  struct TCase {
    const char* What;
    THeld Held;
    std::string Bar;
  };
  const TCase Cases[] = {
      {"recording in block 1", THeld::Recording, "Enter://Do store/Clear and restart/"},
      {"recording after earlier blocks", THeld::Recording_After_Blocks,
       "Enter://Do store/Clear and restart/Remove current block"},
      {"live block after earlier blocks", THeld::Live_Block_After_Blocks,
       "Enter://Do store/Clear and restart/Remove current block"},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.What);
    Meet(C.Held);
    const auto Before = Memory_Now();
    const Integer Block = No_Block;
    EXPECT_EQ(1, Dispatch(27));
    EXPECT_EQ(Strings{C.Bar}, Bars);
    EXPECT_EQ(std::vector<int>{27}, Codes);
    EXPECT_TRUE(Calls.empty()) << Calls[0];
    EXPECT_EQ(-1, Pause);
    EXPECT_EQ(Block, No_Block);
    EXPECT_EQ(Before, Memory_Now());
    EXPECT_EQ(9999, Prf_Periode_us);
    EXPECT_TRUE(Settings_Fallback::Waiting());
    // A pause command meanwhile resumes nothing.
    Bars.clear();
    EXPECT_EQ(1, Dispatch(27));
    EXPECT_TRUE(Bars.empty());
    EXPECT_EQ(-1, Pause);
    EXPECT_TRUE(Calls.empty()) << Calls[0];
    TearDown();
    SetUp();
  }
}

// The recording goes: written by the store (under the recording's settings), or
// cleared (asked first when earlier blocks are kept); the previous settings come with
// the restart. A store cancelled, or a clear the operator cancelled, leaves the
// recording paused as before, under its settings, still without a way on.
TEST_F(Recorder_Reader_Error, The_Previous_Settings_Come_When_The_Recording_Goes) {
  struct TCase {
    const char* What;
    THeld Held;
    int Command;
    int Answer;  // the store's (0 written), or the question's (1 confirm, 2 cancel)
    int Result;
    std::string Bar_After;  // "" none
  };
  const TCase Cases[] = {
      {"stored", THeld::Recording, 29, 0, 2, ""},
      {"store cancelled", THeld::Recording, 29, 1, 1, "Enter://Do store/Clear and restart/"},
      {"stored after earlier blocks", THeld::Live_Block_After_Blocks, 29, 0, 2, ""},
      {"cleared", THeld::Recording, 30, 0, 2, ""},
      {"cleared after earlier blocks", THeld::Recording_After_Blocks, 30, 1, 2, ""},
      {"clear cancelled", THeld::Live_Block_After_Blocks, 30, 2, 1, ""},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.What);
    Meet(C.Held);
    EXPECT_EQ(1, Dispatch(27));
    const auto Kept = Memory_Now();
    const int Blocks_Held = Uti::Nb_Blocks();
    Bars.clear();
    Store_Answer = C.Command == 29 ? C.Answer : 0;
    if (C.Command == 30) Info_Answers = {C.Answer};
    EXPECT_EQ(C.Result, Dispatch(C.Command));
    const bool Goes = C.Result == 2;
    if (C.Command == 29) EXPECT_EQ(9999, Store_Measure_Settings_Period) << "the file takes the recording's settings";
    if (C.Command == 30 && Blocks_Held > 1) EXPECT_EQ(1u, Messages.size()) << "the clear asks first";
    EXPECT_EQ(Goes ? 500 : 9999, Prf_Periode_us);
    EXPECT_EQ(!Goes, Settings_Fallback::Waiting());
    if (!C.Bar_After.empty()) EXPECT_EQ(C.Bar_After, Bars.back());
    if (!Goes) {
      EXPECT_EQ(Kept, Memory_Now());
      for (const std::string& B : Bars) {
        EXPECT_EQ(B.find("Resume"), std::string::npos) << B;
        EXPECT_EQ(B.find("New acquisition"), std::string::npos) << B;
      }
    }
    TearDown();
    SetUp();
  }
}

// Any other reconfiguration starts from the settings in force: the fall-back no
// longer waits (an operator's change is not undone at the restart).
TEST_F(Recorder_Reader_Error, A_Reconfiguration_Forgets_The_Fall_Back) {
  Meet(THeld::Recording);
  EXPECT_EQ(1, Dispatch(27));
  ASSERT_TRUE(Settings_Fallback::Waiting());
  Settings_Fallback::Forget();
  Store_Answer = 0;
  EXPECT_EQ(2, Dispatch(29));
  EXPECT_EQ(9999, Prf_Periode_us);
}

}  // namespace
}  // namespace Execute_Test

namespace Execute_Test {
namespace {

// What the memory holds is told from the recorder's state: a recording not stored
// (under way, reviewed, earlier blocks, a triggered sequence once its trigger came,
// multiplexer sequences kept up to the last one), or a live display (the ring before
// Record, a trigger still waited for, sequences rolling over), or no recording at all
// (a replayed file, the beam-field tool's own slices).
TEST_F(Recorder, Held_Recording_Told_From_A_Live_Display) {
  struct Case {
    const char* What;
    bool Cine;
    Integer Measured, Pause_State, Block, Trigger, Mpx;
    bool Recording, Held;
  };
  const Case Cases[] = {
      {"live ring", false, 0, 0, 1, 0, 0x10, false, false},
      {"recording", false, 0, 0, 1, 0, 0x10, true, true},
      {"stopped, reviewed", false, 0, -1, 1, 0, 0x10, false, true},
      {"new acquisition after a stop", false, 0, 0, 2, 0, 0x10, false, true},
      {"trigger waited for", false, 0, 0, 1, 2 | 8, 0x10, false, false},
      {"triggered sequence acquired", false, 0, 0, 1, 2, 0x10, false, true},
      {"second trigger sequence waited for", false, 0, 0, 2, 2 | 8, 0x10, false, true},
      {"sequences rolling over", false, 0, 0, 2, 0, 0x12, false, false},
      {"sequences kept to the last one", false, 0, 0, 2, 0, 0x13, false, true},
      {"replayed file", true, 0, -1, 2, 0, 0x10, false, false},
      {"beam-field tool", false, 6, 1, 1, 0, 0x10, false, false},
  };
  const TKept_Values Kept(Cine_Mode, Measured_Data, Pause, No_Block, Trigger_Mode, Mpx_Mode, Record_future);
  for (const Case& C : Cases) {
    Cine_Mode = C.Cine;
    Measured_Data = C.Measured;
    Pause = C.Pause_State;
    No_Block = C.Block;
    Trigger_Mode = C.Trigger;
    Mpx_Mode = C.Mpx;
    Record_future = C.Recording;
    EXPECT_EQ(Kel_Init::Recording_Held(), C.Held) << C.What;
  }
}

}  // namespace
}  // namespace Execute_Test
