// A recorded simultaneous multiplexer run interrupted by a recovered USB error: what
// the rest of the recording needs, the memory grown for it, and what the operator is
// told when the memory cannot grow; the restart's channel; all of it forgotten when the
// sequences start again. Records of 24 bytes; a profile set of channels 1, 3 and 4 is
// three of them.
#include <array>

#include "engine/Mpx_Recovery.h"
#include "state/Parameter.h"
#include "platform/win/Windows.h"
#include "tests/kept_values.h"
#include "test_stepping_fixture.h"

using namespace Step_Test;

namespace {

class Mpx_Recovery_Test : public Stepping {
 protected:
  TKept_Values<Integer, std::int64_t> Kept{Mpx_Nb_Used_Channels, Mpx_Som_Nbytes_By_Profile};
  void SetUp() override {
    Stepping::SetUp();
    Kel_Model = 4000;
    Nb_Max_Channels = 4;
    Mpx_Mode = 2 | (1 << 30) | (1 << 4) | (1 << 6) | (1 << 7);  // running, simultaneous, channels 1, 3, 4
    Mpx_Nb_Used_Channels = 3;
    Mpx_Som_Nbytes_By_Profile = 3 * L;
    Nb_Profiles_Max_In_Block = 12;  // 4 sets
    Mpx_Recovery::Start();
  }
  void TearDown() override {
    SetVirtualAllocBudget(0);
    Mpx_Recovery::Start();
    Stepping::TearDown();
  }
  static std::int64_t Area() { return (Ptr_Mem_Pro_Max - Ptr_Mem_Pro_Base) + 1; }
  // A recording of 4 sets of three records in a memory of Area_Records records, begun
  // in block Recording_Block, blocks 1, 2, ... holding Held records each (whole sets),
  // interrupted in the last one; the memory may grow or not.
  Mpx_Recovery::TRest Interrupted_After(int Area_Records, const std::vector<int>& Held, bool Can_Grow,
                                        int Recording_Block = 1) {
    Memory(Area_Records, Held[0]);
    Mpx_Recovery::Start(Recording_Block);
    int First = 1, Recorded = 0;
    for (std::size_t b = 0; b < Held.size(); ++b) {
      Block(static_cast<int>(b) + 1, First, Held[b]);
      First += Held[b];
      if (static_cast<int>(b) + 1 >= Recording_Block) Recorded += Held[b];
    }
    No_Block = static_cast<int>(Held.size());
    if (!Can_Grow) SetVirtualAllocBudget(VirtualAllocReserved());
    EXPECT_EQ(Mpx_Recovery::Sets_Recorded(), Recorded / 3);
    EXPECT_EQ(Mpx_Recovery::Sets_Set(), 4);
    const Mpx_Recovery::TRest R = Mpx_Recovery::Recording_Interrupted();
    SetVirtualAllocBudget(0);
    return R;
  }
};

// The sets still to record after blocks holding Held records (whole sets), in a memory
// of Area records, growing or not: the block the rest goes on in and what is noted.
TEST_F(Mpx_Recovery_Test, TheRestOfASimultaneousRecording) {
  struct TCase {
    const char* What;
    int Area;                // records the memory holds
    std::vector<int> Held;   // records of blocks 1, 2, ...
    bool Can_Grow;
    int Block_Records;       // of the block the rest goes on in (0: none)
    std::int64_t Area_After; // records
    const char* Note;
  };
  const TCase Cases[] = {
      {"room left for the three sets to record", 12, {3}, true, 9, 12, ""},
      {"the memory grows by two sets", 6, {3}, true, 9, 12, ""},
      {"no growth: one set of three fits", 6, {3}, false, 3, 6, "channels 1, 3, 4 each 2 of 4 profiles"},
      {"no growth: no set fits", 3, {3}, false, 0, 3, "channels 1, 3, 4 each 1 of 4 profiles"},
      {"a second fault: one set left of four", 12, {3, 6}, true, 3, 12, ""},
      {"a second fault, no growth: none fits", 9, {3, 6}, false, 0, 9, "channels 1, 3, 4 each 3 of 4 profiles"},
      {"every set recorded: nothing left", 12, {6, 6}, false, 0, 12, ""},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.What);
    const Mpx_Recovery::TRest R = Interrupted_After(C.Area, C.Held, C.Can_Grow);
    EXPECT_EQ(R.Block_Bytes, std::int64_t{C.Block_Records} * L);
    EXPECT_EQ(R.Incomplete, C.Note);
    EXPECT_EQ(Mpx_Recovery::Incomplete_Note(), C.Note);
    EXPECT_EQ(Area(), std::int64_t{C.Area_After} * L);
    TearDown();
    SetUp();
  }
}

// Model 5000's group 2 of three channels (5, 6 and 7, records of 24 bytes: a set is
// three records), recording without the multiplexer, 4 sets a recording: its rest after
// a fault is reckoned as the simultaneous multiplexer's, in the group's sets, and what
// will be missing named by the group's channels. A recording begun after blocks kept
// before it (a live display's ring that a recovery closed, a recording stopped before
// "New acquisition") counts its own sets alone.
TEST_F(Mpx_Recovery_Test, TheRestOfAGroupsRecording) {
  struct TCase {
    const char* What;
    int Area;               // records the memory holds
    std::vector<int> Held;  // records of blocks 1, 2, ...
    bool Can_Grow;
    int Block_Records;  // of the block the rest goes on in (0: none)
    const char* Note;
    int Recording_Block = 1;  // the block the recording began in
  };
  const TCase Cases[] = {
      {"room left for the three sets to record", 12, {3}, true, 9, ""},
      {"the memory grows by two sets", 6, {3}, true, 9, ""},
      {"no growth: one set of three fits", 6, {3}, false, 3, "channels 5, 6, 7 each 2 of 4 profiles"},
      {"a second fault: one set left", 12, {3, 6}, true, 3, ""},
      {"begun in block 2 after a block of 4 sets kept: three sets to record", 24, {12, 3}, true, 9, "", 2},
      {"begun in block 2, a second fault: one set left", 24, {12, 3, 6}, true, 3, "", 2},
  };
  const std::array<Integer, 5> Group_Modes = KEL5000_Group_Mode;
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.What);
    Kel_Model = 5000;
    Nb_Max_Channels = 16;
    KEL5000_Mod_Fct1 = (KEL5000_Mod_Fct1 & ~15) | 1;  // simultaneous inside a group
    Current_Group = 2;
    KEL5000_Group_Mode[2] = (KEL5000_Group_Mode[2] & ~3) | 2;  // three channels
    Mpx_Mode = 0;
    Mpx_Nb_Used_Channels = 1;
    Mpx_Som_Nbytes_By_Profile = 0;
    Nbytes_By_Profile = L;
    const Mpx_Recovery::TRest R = Interrupted_After(C.Area, C.Held, C.Can_Grow, C.Recording_Block);
    EXPECT_EQ(R.Block_Bytes, std::int64_t{C.Block_Records} * L);
    EXPECT_EQ(R.Incomplete, C.Note);
    KEL5000_Group_Mode = Group_Modes;
    TearDown();
    SetUp();
  }
}

// What is missing, in the operator's words.
TEST_F(Mpx_Recovery_Test, MissingSetsInTheOperatorsWords) {
  EXPECT_EQ(Mpx_Recovery::Incomplete_Sets({1, 3, 4}, 28, 34), "channels 1, 3, 4 each 28 of 34 profiles");
  EXPECT_EQ(Mpx_Recovery::Incomplete_Sets({2, 4}, 0, 50), "channels 2, 4 none");
  EXPECT_EQ(Mpx_Recovery::Incomplete_Sets({3}, 1, 100), "channel 3 1 of 100 profiles");
}

// A simultaneous run's recovery restarts the instrument's cycle on its first channel,
// once; a sequential sequence going on restarts on the channel in use. A start of the
// sequences forgets the note and any restart due.
TEST_F(Mpx_Recovery_Test, TheRestartsChannelAndAStartForgetsAll) {
  // The fault came while another channel of the cycle than its first was acquired.
  struct TCase {
    const char* What;
    Integer Included;  // channel bits of the multiplexer word
    Integer Channel_In_Use;
    int First;
  };
  const TCase Cases[] = {
      {"channels 1, 3, 4 on channel 4", (1 << 4) | (1 << 6) | (1 << 7), 4, 1},
      {"channels 1, 3, 4 on channel 3", (1 << 4) | (1 << 6) | (1 << 7), 3, 1},
      {"channels 2, 4 on channel 4", (1 << 5) | (1 << 7), 4, 2},
  };
  const TKept_Values<Integer> Kept_Channel{Current_Channel};
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.What);
    Mpx_Mode = 2 | (1 << 30) | C.Included;
    Current_Channel = C.Channel_In_Use;
    Mpx_Recovery::Cycle_Starts_Again();
    EXPECT_EQ(Mpx_Recovery::Take_Restart_Channel(), C.First);
    EXPECT_EQ(Mpx_Recovery::Take_Restart_Channel(), 0) << "once";
  }
  Mpx_Mode = 2 | (1 << 5) | (1 << 6) | (2 << 16);  // sequential, channels 2 and 3, from 3
  Current_Channel = 2;
  Mpx_Recovery::Sequence_Goes_On(false);
  EXPECT_EQ(Mpx_Recovery::Recovery_Blocks(), 1);
  No_Block = 3;
  EXPECT_EQ(Mpx_Recovery::Sequences_Begun(), 2);
  Mpx_Recovery::Sequence_Goes_On(true);  // in the place of a block given up: no block more
  EXPECT_EQ(Mpx_Recovery::Recovery_Blocks(), 1);
  EXPECT_EQ(Mpx_Recovery::Take_Restart_Channel(), 2);
  Mpx_Mode = 2 | (1 << 30) | (1 << 4) | (1 << 6) | (1 << 7);
  Memory(3, 3);
  SetVirtualAllocBudget(VirtualAllocReserved());
  EXPECT_EQ(Mpx_Recovery::Recording_Interrupted().Block_Bytes, 0);
  SetVirtualAllocBudget(0);
  EXPECT_FALSE(Mpx_Recovery::Incomplete_Note().empty());
  Mpx_Recovery::Cycle_Starts_Again();
  Mpx_Recovery::Sequence_Goes_On(false);
  Mpx_Recovery::Start();
  EXPECT_EQ(Mpx_Recovery::Incomplete_Note(), "");
  EXPECT_EQ(Mpx_Recovery::Recovery_Blocks(), 0);
  EXPECT_EQ(Mpx_Recovery::Take_Restart_Channel(), 0);
}

// A recorded sequence of channels 1, 2 and 3 interrupted while channel In_Use was
// measured: the records of that channel's run ending the current block (the run the
// fault cut) leave it, since the instrument measures the whole run again; the block
// keeps the records before them. A block holding nothing else is opened again in its
// place; a block given up before the fault's block holds no record of the cut run and
// keeps all it holds.
TEST_F(Mpx_Recovery_Test, TheRunTheFaultCutLeavesItsBlock) {
  struct TCase {
    const char* What;
    std::vector<std::vector<int>> Blocks;  // the channel of each record, block by block
    int In_Use;
    bool Given_Up;
    std::vector<int> Kept;  // records the current (last) block keeps
    bool In_Place;
    bool One_Channel = false;  // channel 1 alone in the sequence
  };
  const TCase Cases[] = {
      {"channel 3 cut", {{1, 1, 1, 2, 2, 3, 3}}, 3, false, {1, 1, 1, 2, 2}, false},
      {"channel 2 cut after one record", {{1, 1, 1, 2}}, 2, false, {1, 1, 1}, false},
      {"channel 2 cut before its first record", {{1, 1, 1}}, 2, false, {1, 1, 1}, false},
      {"channel 1 cut", {{1, 1}}, 1, false, {}, true},
      {"nothing recorded yet", {{}}, 1, false, {}, true},
      {"a later sequence's channel 2 cut", {{1, 2, 3}, {1, 1, 2, 2}}, 2, false, {1, 1}, false},
      {"a recovery's block cut again in its first run", {{1, 1, 2}, {2, 2, 2}}, 2, false, {}, true},
      {"a recovery's block cut in its second run", {{1, 1}, {1, 2, 2, 3}}, 3, false, {1, 2, 2}, false},
      {"the block after a sequence given up", {{1, 2, 2, 3}}, 1, true, {1, 2, 2, 3}, false},
      {"a sequence of one channel", {{1, 1, 1}}, 1, false, {}, true, true},
  };
  const TKept_Values<Integer> Kept_Channel{Current_Channel};
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.What);
    Kel_Model = 3010;
    Nb_Max_Channels = 10;
    // Sequential, stopping after the last sequence, from channel 1.
    Mpx_Mode = 2 | 1 | (1 << 4) | (C.One_Channel ? 0 : (1 << 5) | (1 << 6));
    Mpx_Nb_Sequences = 3;
    for (int Ch : {1, 2, 3}) Parameter::Write_Para_Slot(Ch, 51, 2);
    Memory(40, static_cast<int>(C.Blocks[0].size()));
    int At = 1;
    for (std::size_t b = 0; b < C.Blocks.size(); ++b) {
      const int N = static_cast<int>(C.Blocks[b].size());
      Block(static_cast<int>(b) + 1, At, N);
      for (int i = 0; i < N; ++i) Put(At + i, C.Blocks[b][static_cast<std::size_t>(i)], static_cast<int>(b) + 1, 10u * (At + i), At + i);
      At += N;
    }
    Block_Info[C.Blocks.size() + 1].Start_Address = nullptr;
    No_Block = static_cast<int>(C.Blocks.size());
    Current_Channel = C.In_Use;
    Mpx_Recovery::Start();
    const Mpx_Recovery::TRest R = Mpx_Recovery::Sequence_Interrupted(C.Given_Up);
    EXPECT_EQ(R.In_Place, C.In_Place);
    // The blocks before the current one are as they were.
    int First = 1;
    for (std::size_t b = 0; b + 1 < C.Blocks.size(); ++b) {
      const TBlock_Info& B = Block_Info[b + 1];
      EXPECT_EQ(B.Nb_Profiles, static_cast<int>(C.Blocks[b].size())) << "block " << b + 1;
      EXPECT_EQ(B.End_Address, Rec(First) + C.Blocks[b].size() * L - 1) << "block " << b + 1;
      First += static_cast<int>(C.Blocks[b].size());
    }
    // The current block: its first records, the tags they were written with.
    const TBlock_Info& B = Block_Info[static_cast<std::size_t>(No_Block)];
    EXPECT_EQ(B.Start_Address, Rec(First));
    ASSERT_EQ(B.Nb_Profiles, static_cast<int>(C.Kept.size()));
    EXPECT_EQ(B.End_Address, Rec(First) + static_cast<std::ptrdiff_t>(C.Kept.size()) * L - 1);
    for (std::size_t i = 0; i < C.Kept.size(); ++i) {
      const std::uint8_t* P = Rec(First + static_cast<int>(i));
      EXPECT_EQ(Uti::Get_No_Channel_In_Profile(P), C.Kept[i]) << "record " << i + 1;
      EXPECT_EQ(Tag(P), First + static_cast<int>(i)) << "record " << i + 1;
    }
    EXPECT_GT(R.Block_Bytes, 0);
  }
}

}  // namespace
