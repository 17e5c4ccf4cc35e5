// Profile memory store: records in blocks, ring wrap, walks, opening and removing
// blocks, rotation, time stamps, marks, checks and record lengths.
#include <string>
#include <vector>

#include "platform/vcl/StdCtrls.h"
#include "platform/win/Windows.h"
#include "state/Uti_Area.h"
#include "tests/kept_values.h"
#include "test_memory_fixture.h"
#include "test_panels_app.h"

using namespace Orva_Data;
using Memory_Test::Make_Record;

namespace {

struct TInfo_Call {
  std::string Title, Msg1, Msg2, Cancel, Accept;
};

class MemoryStore : public Memory_Test::Memory {
 protected:
  std::vector<TInfo_Call> Infos;
  std::vector<std::string> Logs;
  int Answer = 1;
  int Stores = 0;
  void SetUp() override {
    Memory::SetUp();
    Services::Info.Show_Info = [this](const std::string& T, const std::string& M1, const std::string& M2,
                                      const std::string& C, const std::string& A) {
      Infos.push_back({T, M1, M2, C, A});
      return Answer;
    };
    Services::Info.Err_Log = [this](int Code, const std::string& Txt) {
      Logs.push_back(Txt);
      return Code;
    };
    Services::File.Store_Measure_Settings = [this] {
      ++Stores;
      return 0;
    };
  }
  std::vector<std::uint8_t> Bytes(int From_Record, int Nb) const {
    return std::vector<std::uint8_t>(Ptr_Mem_Pro_Base + From_Record * L, Ptr_Mem_Pro_Base + (From_Record + Nb) * L);
  }
  static std::vector<std::uint8_t> Cat(std::initializer_list<std::vector<std::uint8_t>> Parts) {
    std::vector<std::uint8_t> R;
    for (const auto& P : Parts) R.insert(R.end(), P.begin(), P.end());
    return R;
  }
};

TEST_F(MemoryStore, RecordBytesWrapAndWalkBack) {
  Start(4, 3);
  Append(1);
  // The record as stored: length, section (count 5, type 0, data), end mark, trailer, length.
  const std::vector<std::uint8_t> Golden = {24, 0, 5, 0, 0, 1, 1, 1, 1, 1, 0, 0, 100, 0, 0, 0, 1, 0, 0, 0, 0, 1, 24, 0};
  EXPECT_EQ(Golden, Bytes(0, 1));
  Append(2);
  Append(3);
  // The third record filled the ring: back at the start, the count fixed.
  EXPECT_EQ(Ptr_Mem_Pro_Base, Ptr_Mem_Pro);
  EXPECT_TRUE(Block_Buffer_Profile_Full);
  EXPECT_EQ(3, Block_Info[1].Nb_Profiles);
  EXPECT_EQ(1, No_Profile);
  EXPECT_EQ(1, No_Profile_In_Block);
  Append(4);  // overwrites the oldest
  EXPECT_EQ(Cat({Make_Record(G, 4, 1, 400, 1), Make_Record(G, 2, 1, 200, 1), Make_Record(G, 3, 1, 300, 1)}), Bytes(0, 3));
  EXPECT_EQ(2, No_Profile_In_Block);
  // The fourth record of the area is not part of the block.
  EXPECT_EQ(std::vector<std::uint8_t>(L, 0), Bytes(3, 1));
  // Back from the second place to the first, then round to the last.
  Uti::Point_To_Previous_Profile_In_Block(Ptr_Mem_Pro, 1);
  EXPECT_EQ(4, Tag_At(Ptr_Mem_Pro));
  EXPECT_EQ(1, No_Profile_In_Block);
  Uti::Point_To_Previous_Profile_In_Block(Ptr_Mem_Pro, 1);
  EXPECT_EQ(3, Tag_At(Ptr_Mem_Pro));
  EXPECT_EQ(3, No_Profile_In_Block);
  EXPECT_EQ(3, No_Profile);
}

TEST_F(MemoryStore, SecondBlockThatFitsExactlyThenMemoryFull) {
  Start(5, 3);
  for (int i = 1; i <= 3; ++i) Append(static_cast<std::uint8_t>(i));
  Nb_Profiles_Max_In_Block = 2;
  ASSERT_EQ(4, Uti::Initialize_A_New_Block());
  EXPECT_TRUE(Infos.empty());
  EXPECT_EQ(2, No_Block);
  EXPECT_EQ(Ptr_Mem_Pro_Base + 3 * L, Block_Info[2].Start_Address);
  EXPECT_EQ(Ptr_Mem_Pro_Max, Block_Info[2].End_Address);
  EXPECT_EQ(4, Block_Info[2].No_Start_Profile);
  EXPECT_EQ(4, No_Profile);
  EXPECT_EQ(Block_Info[2].Start_Address, Ptr_Mem_Pro);
  EXPECT_FALSE(Block_Buffer_Profile_Full);
  EXPECT_EQ(nullptr, Block_Info[3].Start_Address);
  Append(4, 1, 400);
  EXPECT_EQ(Make_Record(G, 4, 1, 400, 2), Bytes(3, 1));
  Append(5, 1, 500);
  Close_Block();
  // Not one more record fits: warned, then everything is stored.
  EXPECT_EQ(2, Uti::Initialize_A_New_Block());
  ASSERT_EQ(1u, Infos.size());
  EXPECT_EQ("The added block may be shorter due to a lack", Infos[0].Msg1);
  EXPECT_EQ("of memeory", Infos[0].Msg2);
  EXPECT_EQ("Continue", Infos[0].Accept);
  EXPECT_EQ(1, Stores);
  EXPECT_EQ(2, No_Block);
  EXPECT_EQ(nullptr, Block_Info[3].Start_Address);
}

TEST_F(MemoryStore, OpeningBlockWhenShort) {
  struct TCase {
    const char* Name;
    int Mpx_Mode, Trigger_Mode, Blocks, Answer;
    int Result, Stores, New_Block, Block_Records, Start_Profile;  // of the block opened
    const char* Msg1;
    bool Bit3;
  };
  const TCase Cases[] = {
      // The multiplexer stores when the next block does not fit.
      {"mpx", 2, 0, 2, 1, 2, 1, 2, 0, 0, "No more memory space available", false},
      // Trigger: erase reopens the last block over all the memory after the one before.
      {"trigger erase", 0, 2, 2, 2, 4, 0, 2, 10 - 3, 4, "No more space available", true},
      {"trigger store", 0, 2, 2, 1, 2, 1, 2, 0, 0, "No more space available", false},
      // Erase with only block 1: block 1 again at the base, over the whole area.
      {"trigger erase block 1", 0, 2, 1, 2, 4, 0, 1, 10, 1, "No more space available", true},
      // Shortened block: what fits after the current one (block 2 closed on one record).
      {"shorter", 0, 0, 2, 1, 4, 0, 3, 10 - 3 - 1, 5, "The added block may be shorter due to a lack", false},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    SetUp();
    Infos.clear();
    Stores = 0;
    Start(10, 3);
    Mpx_Mode = C.Mpx_Mode;
    Trigger_Mode = C.Trigger_Mode;
    Trigger_Nb_Profiles = 20;
    Nb_Profiles_Max_In_Block = 20;
    Answer = C.Answer;
    for (int i = 0; i < 3; ++i) Append(static_cast<std::uint8_t>(i + 1));
    Close_Block();
    if (C.Blocks == 2) {
      Nb_Profiles_Max_In_Block = 4;
      Trigger_Mode = 0;
      Mpx_Mode = 0;
      ASSERT_EQ(4, Uti::Initialize_A_New_Block());
      Append(9);
      Close_Block();
      Mpx_Mode = C.Mpx_Mode;
      Trigger_Mode = C.Trigger_Mode;
      // The multiplexer's next block is as large as the current one: make it too large.
      Nb_Profiles_Max_In_Block = 20;
      if (C.Mpx_Mode) Block_Info[2].End_Address = Ptr_Mem_Pro_Max - 1;
    }
    EXPECT_EQ(C.Result, Uti::Initialize_A_New_Block());
    ASSERT_FALSE(Infos.empty());
    EXPECT_EQ(C.Msg1, Infos.back().Msg1);
    EXPECT_EQ(C.Stores, Stores);
    EXPECT_EQ(C.Bit3, (Trigger_Mode & 8) != 0);
    if (C.Result == 4) {
      EXPECT_EQ(C.New_Block, No_Block);
      const TBlock_Info& B = Block_Info[static_cast<std::size_t>(No_Block)];
      EXPECT_EQ(C.Block_Records * L, B.End_Address - B.Start_Address + 1);
      EXPECT_EQ(Ptr_Mem_Pro_Max, B.End_Address);
      EXPECT_EQ(No_Block == 1 ? Ptr_Mem_Pro_Base : Block_Info[No_Block - 1].End_Address + 1, B.Start_Address);
      EXPECT_EQ(C.Start_Profile, B.No_Start_Profile);
      EXPECT_EQ(nullptr, Block_Info[static_cast<std::size_t>(No_Block + 1)].Start_Address);
    }
  }
}

TEST_F(MemoryStore, FullTableNeverGrows) {
  Start(10, 2);
  // Blocks 1..65536 in use: each one record long except the last one.
  for (int b = 2; b <= Max_Blocks; ++b) {
    Block_Info[static_cast<std::size_t>(b)].Start_Address = Ptr_Mem_Pro_Base + 2 * L;
    Block_Info[static_cast<std::size_t>(b)].End_Address = Ptr_Mem_Pro_Base + 4 * L - 1;
  }
  No_Block = Max_Blocks;
  Nb_Profiles_Max_In_Block = 2;
  for (int Ans : {0, 1}) {
    Answer = Ans;
    Infos.clear();
    EXPECT_EQ(2, Uti::Initialize_A_New_Block());
    ASSERT_EQ(1u, Infos.size());
    EXPECT_EQ("No more blocks available", Infos[0].Msg1);
    EXPECT_EQ("Erase last block", Infos[0].Cancel);
    EXPECT_EQ("Store all blocks", Infos[0].Accept);
    EXPECT_EQ(Max_Blocks, No_Block);
  }
  EXPECT_EQ(2, Stores);
  // Erase: the last block is opened again in its own place.
  Answer = 2;
  EXPECT_EQ(4, Uti::Initialize_A_New_Block());
  EXPECT_EQ(Max_Blocks, No_Block);
  EXPECT_EQ(Block_Info[Max_Blocks - 1].End_Address + 1, Block_Info[Max_Blocks].Start_Address);
}

TEST_F(MemoryStore, RemoveBlocksMovesLaterRecordsAndRenumbers) {
  Start(12, 2);
  Nb_Profiles_Max_In_Block = 3;
  Append(1);
  Append(2);  // block 1 full: 1, 2
  ASSERT_EQ(4, Uti::Initialize_A_New_Block());
  for (std::uint8_t t : {3, 4, 5}) Append(t);  // block 2 full
  Nb_Profiles_Max_In_Block = 2;
  ASSERT_EQ(4, Uti::Initialize_A_New_Block());
  Append(6);
  Append(7);
  Block_Info[3].Available_Pre_Trig_Pro = 7;
  Block_Info[3].Time_Origin = 12.5;
  Last_Acquired_Block = 3;

  EXPECT_EQ(2, Uti::Remove_A_Block(2));
  EXPECT_EQ(2, Last_Acquired_Block);
  EXPECT_EQ(Cat({Make_Record(G, 1, 1, 100, 1), Make_Record(G, 2, 1, 200, 1), Make_Record(G, 6, 1, 600, 2),
                 Make_Record(G, 7, 1, 700, 2)}),
            Bytes(0, 4));
  EXPECT_EQ(Ptr_Mem_Pro_Base + 2 * L, Block_Info[2].Start_Address);
  EXPECT_EQ(Ptr_Mem_Pro_Base + 4 * L - 1, Block_Info[2].End_Address);
  EXPECT_EQ(3, Block_Info[2].No_Start_Profile);
  EXPECT_EQ(2, Block_Info[2].Nb_Profiles);
  EXPECT_EQ(7, Block_Info[2].Available_Pre_Trig_Pro);
  EXPECT_EQ(12.5, Block_Info[2].Time_Origin);
  EXPECT_EQ(nullptr, Block_Info[3].Start_Address);
  EXPECT_EQ(0, Uti::Check_Memory_Records());
  // The last block: only its entry goes.
  EXPECT_EQ(1, Uti::Remove_A_Block(2));
  EXPECT_EQ(nullptr, Block_Info[2].Start_Address);
  EXPECT_EQ(Make_Record(G, 6, 1, 600, 2), Bytes(2, 1));
  // A block that does not exist changes nothing.
  EXPECT_EQ(1, Uti::Remove_A_Block(5));
}

TEST_F(MemoryStore, RotationIsATrueRotationWhateverTheFlag) {
  struct TCase {
    int From, Count;
    std::vector<int> Expected;
  };
  const TCase Cases[] = {
      {3, 5, {3, 4, 5, 1, 2}},  // the whole ring
      {4, 3, {4, 5, 1, 4, 5}},  // three records across the end
      {2, 2, {2, 3, 3, 4, 5}},  // no wrap
  };
  for (bool Full : {true, false}) {
    for (const TCase& C : Cases) {
      SCOPED_TRACE(std::to_string(C.From) + (Full ? " full" : " not full"));
      Start(5, 5);
      for (int i = 1; i <= 5; ++i) Append(static_cast<std::uint8_t>(i));
      Block_Buffer_Profile_Full = Full;
      std::uint8_t* P = Ptr_Mem_Pro_Base + (C.From - 1) * L;
      Uti::Move_Profiles_Inside_Block(1, P, C.Count);
      EXPECT_EQ(C.Expected, Tags(1));
      EXPECT_EQ(Ptr_Mem_Pro_Base + (C.Count - 1) * L, P);
      EXPECT_EQ(C.Count, No_Profile);
      EXPECT_EQ(C.Count, No_Profile_In_Block);
      EXPECT_EQ(0, Uti::Check_Block_Records(1));
    }
  }
  // Nothing from the block's start.
  std::uint8_t* P = Ptr_Mem_Pro_Base;
  Uti::Move_Profiles_Inside_Block(1, P, 3);
  EXPECT_EQ(Ptr_Mem_Pro_Base, P);
}

TEST_F(MemoryStore, TimeOriginRebasesAndRotates) {
  Start(5, 5);
  for (int i = 1; i <= 5; ++i) Append(static_cast<std::uint8_t>(i));  // stamps 100..500 (10..50 ms)
  Block_Info[1].Time_Origin = 10.0;
  Uti::Fixe_Origin_Time_Stamp_In_Block(1, 10.0, Ptr_Mem_Pro_Base + 2 * L);
  EXPECT_EQ((std::vector<int>{3, 4, 5, 1, 2}), Tags(1));
  EXPECT_DOUBLE_EQ(20.0, Uti::Read_Time_Stamp(Ptr_Mem_Pro_Base));
  EXPECT_DOUBLE_EQ(0.0, Uti::Read_Time_Stamp(Ptr_Mem_Pro_Base + 3 * L));
  EXPECT_EQ(0.0, Block_Info[1].Time_Origin);
  EXPECT_EQ(Ptr_Mem_Pro_Base + 3 * L, Uti::Point_Oldest_Time_Stamp_In_Block(1, 1));
}

TEST_F(MemoryStore, WalksAcrossBlocks) {
  Start(6, 2);
  Nb_Profiles_Max_In_Block = 3;
  Append(1);
  Append(2);
  ASSERT_EQ(4, Uti::Initialize_A_New_Block());
  for (std::uint8_t t : {3, 4, 5}) Append(t);
  // Forward from block 2's last record to block 1's first.
  std::uint8_t* P = Block_Info[2].Start_Address + 2 * L;
  No_Block = 2;
  Uti::Point_To_Next_Profile(P, 1);
  EXPECT_EQ(Ptr_Mem_Pro_Base, P);
  EXPECT_EQ(1, No_Block);
  EXPECT_EQ(1, No_Profile);
  // On into block 2: its first record is profile 3.
  Uti::Point_To_Next_Profile(P, 2);
  EXPECT_EQ(3, Tag_At(P));
  EXPECT_EQ(2, No_Block);
  EXPECT_EQ(3, No_Profile);
  EXPECT_EQ(1, No_Profile_In_Block);
  // Back from block 1's first record to the last block's last.
  P = Ptr_Mem_Pro_Base;
  Uti::Point_To_Previous_Profile(P, 1);
  EXPECT_EQ(5, Tag_At(P));
  EXPECT_EQ(2, No_Block);
  EXPECT_EQ(5, No_Profile);
  EXPECT_EQ(3, No_Profile_In_Block);
  Uti::Point_To_Previous_Profile(P, 3);
  EXPECT_EQ(2, Tag_At(P));
  EXPECT_EQ(1, No_Block);
  // A private cursor walks without touching the acquisition's state.
  const int Saved_Profile = No_Profile;
  Uti::TMem_Cursor C = Uti::Block_Cursor(1);
  Uti::Point_To_Next_Profile(C, 4);
  EXPECT_EQ(5, Tag_At(C.Ptr));
  EXPECT_EQ(5, C.No_Profile);
  EXPECT_EQ(Saved_Profile, No_Profile);
}

TEST_F(MemoryStore, PerChannelWalksAndCursorPositions) {
  Start(6, 6);
  // Channels 1, 1, 2, 2, 2, 2; distinct stamps.
  for (int i = 1; i <= 6; ++i) Append(static_cast<std::uint8_t>(i), i <= 2 ? 1 : 2);
  ASSERT_TRUE(Block_Buffer_Profile_Full);
  std::uint8_t* P = nullptr;
  ASSERT_EQ(0, Uti::Point_To_First_Profile_In_Block_For_Channel(P, 1, 2));
  EXPECT_EQ(3, Tag_At(P));
  EXPECT_EQ(3, No_Profile_In_Block);
  EXPECT_EQ(-1, Uti::Point_To_First_Profile_In_Block_For_Channel(P, 1, 7));
  // From the last record, one step lands on the first record of channel 2 after the wrap.
  P = Ptr_Mem_Pro_Base + 5 * L;
  No_Profile_In_Block = 6;
  EXPECT_EQ(0, Uti::Point_To_Next_Profile_In_Block_For_Channel(P, 1, 2));
  EXPECT_EQ(2, Tag_At(P));  // first record is channel 1: d = 1
  EXPECT_EQ(2, No_Profile_In_Block);
  // A channel below the first record's one cannot be kept: nothing moves.
  P = Ptr_Mem_Pro_Base + 5 * L;
  No_Profile_In_Block = 6;
  EXPECT_EQ(-1, Uti::Point_To_Next_Profile_In_Block_For_Channel(P, 1, 0));
  EXPECT_EQ(Ptr_Mem_Pro_Base + 5 * L, P);
  EXPECT_EQ(6, No_Profile_In_Block);

  // Sequential multiplexer: channel 2's run reaches the block's end.
  Block_Info[1].Nb_Profiles = 6;
  Mpx_Mode = 2;
  struct TCase {
    int Channel, Position, Target;
  };
  // Channel 2: N1 = 3, the run ends at the block's end: R = 6 - 3 + 1 = 4, target
  // round(3 x position / 1000) + 3. Channel 1: N1 = 1, N2 = 3, R = 2.
  const TCase Cases[] = {{2, 0, 3}, {2, 1000, 6}, {2, 500, 5}, {1, 1000, 2}, {1, 0, 1}};
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Channel * 10000 + C.Position);
    std::uint8_t* Cur = nullptr;
    int Npro = 0;
    ASSERT_EQ(0, Uti::Point_A_Profile_In_Block_For_Channel(1, C.Channel, C.Position, Cur, Npro));
    EXPECT_EQ(C.Target, Npro);
    EXPECT_EQ(C.Target, Tag_At(Cur));
    EXPECT_EQ(Cur, Ptr_Mem_Pro);
  }
  // Multiplexer stopped: N from the review range, stepped per channel.
  Mpx_Mode = 0;
  No_Profile_In_Block_Lim_Inf = 1;
  No_Profile_In_Block_Lim_Sup = 5;
  std::uint8_t* Cur = nullptr;
  int Npro = 0;
  ASSERT_EQ(0, Uti::Point_A_Profile_In_Block_For_Channel(1, 1, 500, Cur, Npro));
  EXPECT_EQ(3, Npro);  // N = round(0.5 x 4) + 1 = 3, two steps from place 1
  EXPECT_EQ(-1, Uti::Point_A_Profile_In_Block_For_Channel(1, 9, 500, Cur, Npro));
}

TEST_F(MemoryStore, CursorInSimultaneousMultiplexing) {
  Start(6, 6);
  // Channels 1, 2, 3 acquired together, twice.
  for (int i = 1; i <= 6; ++i) Append(static_cast<std::uint8_t>(i), (i - 1) % 3 + 1, i <= 3 ? 10 : 20);
  Block_Info[1].Nb_Profiles = 6;
  Kel_Model = 4000;
  Nb_Max_Channels = 4;
  Mpx_Mode = 2 | (1 << 30);
  Mpx_First_Channel = 1;
  EXPECT_EQ(3, Uti::Nb_Simultaneous_Channels_In_Block(1));
  // From channel 2's first record (place 2) on by round(5 x 0.5) = 2 records to place 4
  // (channel 1, the set's first), then on to channel 2: place 5.
  std::uint8_t* Cur = nullptr;
  int Npro = 0;
  ASSERT_EQ(0, Uti::Point_A_Profile_In_Block_For_Channel(1, 2, 500, Cur, Npro));
  EXPECT_EQ(5, Npro);
  EXPECT_EQ(5, Tag_At(Cur));
  // Position 700: round(3.5) = 4 records to place 6 (channel 3), back to place 4, on to 5.
  ASSERT_EQ(0, Uti::Point_A_Profile_In_Block_For_Channel(1, 2, 700, Cur, Npro));
  EXPECT_EQ(5, Npro);
}

TEST_F(MemoryStore, SimultaneousCountStopsAtTheBlockEnd) {
  Start(6, 3);
  for (int i = 1; i <= 3; ++i) Append(static_cast<std::uint8_t>(i), i, 777);
  Nb_Profiles_Max_In_Block = 3;
  ASSERT_EQ(4, Uti::Initialize_A_New_Block());
  for (int i = 1; i <= 3; ++i) Append(static_cast<std::uint8_t>(i), i, 777);  // same stamp after the block
  EXPECT_EQ(3, Uti::Nb_Simultaneous_Channels_In_Block(1));
  EXPECT_EQ(0, Uti::Nb_Simultaneous_Channels_In_Block(3));
}

TEST_F(MemoryStore, MarksAndTrailerFields) {
  Start(4, 4);
  for (int i = 1; i <= 4; ++i) Append(static_cast<std::uint8_t>(i), i % 2 + 1);
  std::uint8_t* const First = Ptr_Mem_Pro_Base;
  std::uint8_t* const Third = Ptr_Mem_Pro_Base + 2 * L;
  Uti::Set_Mark_Profiles_Bits(First, Third, 2, 1);  // records 1 and 3 are channel 2
  EXPECT_EQ(1, Uti::Get_Mark_Byte_In_Profile(First));
  EXPECT_EQ(0, Uti::Get_Mark_Byte_In_Profile(First + L));
  EXPECT_EQ(1, Uti::Get_Mark_Byte_In_Profile(Third));
  EXPECT_EQ(0, Uti::Get_Mark_Byte_In_Profile(Third + L));
  Uti::Set_Mark_Profiles_Bits(Third, First, -1, 4);  // end before start: nothing
  EXPECT_EQ(0, Uti::Get_Mark_Byte_In_Profile(First + L));
  Uti::Clr_Mark_Profiles_Bits(First, Third + L, -1, 0xFE);
  EXPECT_EQ(0, Uti::Get_Mark_Byte_In_Profile(First));
  EXPECT_EQ(2, Uti::Get_No_Channel_In_Profile(First));
  EXPECT_EQ(1, Uti::Get_No_Block_In_Profile(First));
  EXPECT_DOUBLE_EQ(30.0, Uti::Read_Time_Stamp(Third));
  EXPECT_EQ(0, Uti::Get_No_Channel_In_Profile(nullptr));
}

// The review panel's channel chooser lists the channels of one block in the order
// they first appear. Block 1 (5 records, full): channels 3, 1, 3, 2, 1 -> "3", "1",
// "2". Block 2 (room for 3 records, 2 written): channels 5, 5 -> "5"; its third place
// was never written (length 0) and ends the walk. Damage to block 1's second record:
// a channel outside 1..16 is left out ("3", "3", "2", "1" -> "3", "2", "1"); a bad
// length ends the walk after the first record ("3").
TEST_F(MemoryStore, ChannelChooserListsTheChannelsOfABlock) {
  Panels_Test_App();
  Start(8, 5);
  for (int Ch : {3, 1, 3, 2, 1}) Append(static_cast<std::uint8_t>(Ch), Ch);
  Nb_Profiles_Max_In_Block = 3;
  ASSERT_EQ(4, Uti::Initialize_A_New_Block());
  Append(6, 5);
  Append(7, 5);
  struct TCase {
    const char* Name;
    int Block;
    int Damage_Offset;  // in block 1's second record, -1 none
    std::uint8_t Damage_Value;
    std::vector<String> Expected;
  };
  const TCase Cases[] = {
      {"block 1", 1, -1, 0, {"3", "1", "2"}},
      {"block 2, unwritten end", 2, -1, 0, {"5"}},
      {"no such block", 3, -1, 0, {}},
      {"block 0", 0, -1, 0, {}},
      {"channel 0 left out", 1, L - 3, 0, {"3", "2", "1"}},
      {"channel 17 left out", 1, L - 3, 17, {"3", "2", "1"}},
      {"lengths differ", 1, L - 2, 30, {"3"}},
  };
  TComboBox Combo;
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    Combo.SetItems({"stale", "items"});
    std::uint8_t* R2 = Block_Info[1].Start_Address + L;
    const std::uint8_t Saved = C.Damage_Offset >= 0 ? R2[C.Damage_Offset] : 0;
    if (C.Damage_Offset >= 0) R2[C.Damage_Offset] = C.Damage_Value;
    Uti::Ini_Combox_Channel(C.Block, &Combo);
    if (C.Damage_Offset >= 0) R2[C.Damage_Offset] = Saved;
    EXPECT_EQ(C.Expected, Combo.Items()->List());
  }
  Uti::Ini_Combox_Channel(1, nullptr);  // no chooser: nothing to fill
}

TEST_F(MemoryStore, DamagedRecordsEndTheirBlock) {
  Start(6, 6);
  for (int i = 1; i <= 4; ++i) Append(static_cast<std::uint8_t>(i));
  Block_Info[1].Nb_Profiles = 4;
  Block_Info[1].End_Address = Ptr_Mem_Pro_Base + 4 * L - 1;
  EXPECT_EQ(0, Uti::Check_Memory_Records());
  struct TDamage {
    const char* Name;
    int Offset;  // in record 2
    std::uint8_t Value;
  };
  const TDamage Damages[] = {
      {"leading length 0", 0, 0}, {"lengths differ", L - 2, 30}, {"block number", L - 8, 9}, {"channel 0", L - 3, 0},
      {"channel 200", L - 3, 200}, {"leading length past the block", 1, 9},
  };
  for (const TDamage& D : Damages) {
    SCOPED_TRACE(D.Name);
    std::uint8_t* R2 = Ptr_Mem_Pro_Base + L;
    const std::uint8_t Saved = R2[D.Offset];
    R2[D.Offset] = D.Value;
    EXPECT_EQ(-1, Uti::Check_Block_Records(1));
    EXPECT_EQ(-1, Uti::Check_Memory_Records());
    R2[D.Offset] = Saved;
  }
  // A length of 0 in the first record: the walks end at once, and stay in the block.
  Ptr_Mem_Pro_Base[0] = 0;
  Uti::TMem_Cursor C = Uti::Block_Cursor(1);
  Uti::Point_To_Next_Profile_In_Block(C, 1000000000);
  EXPECT_EQ(Ptr_Mem_Pro_Base, C.Ptr);
  Uti::Point_To_Next_Profile(C, 1000000000);
  EXPECT_EQ(Ptr_Mem_Pro_Base, C.Ptr);
  EXPECT_EQ(0, Uti::Nb_Simultaneous_Channels_In_Block(1));
  // Records end at the damaged second one: forward wraps there, back stops.
  Ptr_Mem_Pro_Base[0] = L;
  Ptr_Mem_Pro_Base[L] = 0;
  C = Uti::Block_Cursor(1);
  Uti::Point_To_Next_Profile_In_Block(C, 3);
  EXPECT_EQ(Ptr_Mem_Pro_Base + L, C.Ptr);  // 1 -> 2 (damaged) -> start -> 2
  Uti::Point_To_Previous_Profile_In_Block(C, 5);
  // 2 -> 1 -> round to 4 -> 3, then the damaged 2 ends the walk.
  EXPECT_EQ(Ptr_Mem_Pro_Base + 2 * L, C.Ptr);
  EXPECT_EQ(nullptr, Uti::Point_Oldest_Time_Stamp_In_Block(1, 3));
}

// A block closed on its records: up to the last one written, or as far as whole
// records go; its count is then the records its span holds, and the next block
// opened for a whole sequence starts right after it.
TEST_F(MemoryStore, BlockClosedOnItsRecords) {
  struct TCase {
    const char* Name;
    int Written;     // records written from the block's start
    int Last;        // the last one written, 1-based; 0: as far as whole records go
    int Damaged_At;  // 1-based record whose leading length is broken; 0: none
    int Result, Count;
  };
  const TCase Cases[] = {
      {"short sequence, up to the last written", 2, 2, 0, 0, 2},
      {"the last written lies before older records", 4, 2, 0, 0, 2},
      {"whole span", 5, 0, 0, 0, 5},
      {"older records broken on the way", 5, 0, 4, 0, 3},
      {"nothing whole", 3, 0, 1, -1, 0},
      {"the last written is not reached", 4, 3, 2, -1, 0},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    Start(10, 5);
    for (int i = 1; i <= C.Written; ++i) Append(static_cast<std::uint8_t>(i));
    if (C.Damaged_At > 0) Ptr_Mem_Pro_Base[(C.Damaged_At - 1) * L] = 3;
    std::uint8_t* const End_Before = Block_Info[1].End_Address;
    const std::uint8_t* Last = C.Last > 0 ? Ptr_Mem_Pro_Base + (C.Last - 1) * L : nullptr;
    EXPECT_EQ(C.Result, Uti::Close_Block_On_Records(1, Last));
    if (C.Result != 0) {
      EXPECT_EQ(End_Before, Block_Info[1].End_Address) << "nothing changes";
      continue;
    }
    EXPECT_EQ(C.Count, Block_Info[1].Nb_Profiles);
    EXPECT_EQ(Ptr_Mem_Pro_Base + C.Count * L - 1, Block_Info[1].End_Address);
    // The multiplexer's next sequence's block, 5 records long, right after.
    Mpx_Mode = 0x10012;
    No_Block = 1;
    EXPECT_EQ(4, Uti::Initialize_A_New_Block(5 * L));
    EXPECT_EQ(Ptr_Mem_Pro_Base + C.Count * L, Block_Info[2].Start_Address);
    EXPECT_EQ(Ptr_Mem_Pro_Base + (C.Count + 5) * L - 1, Block_Info[2].End_Address);
    EXPECT_EQ(1 + C.Count, Block_Info[2].No_Start_Profile);
  }
  EXPECT_EQ(-1, Uti::Close_Block_On_Records(3, nullptr)) << "no such block";
}

TEST_F(MemoryStore, ReservationHalvesWithTheBudget) {
  SetVirtualAllocBudget(1 << 20);
  Logs.clear();
  EXPECT_EQ(-2, Uti::Allocate_memory(2 << 20));
  EXPECT_EQ(nullptr, Ptr_Mem_Pro_Base);
  EXPECT_EQ((std::vector<std::string>{"In Allocate_memory at line 103"}), Logs);
  // 2097152 profiles of 1100 bytes: above 32 bits, refused as too large, never wrapped.
  EXPECT_EQ(-2, Uti::Allocate_memory(2097152LL * 1100));
  EXPECT_EQ(0, Uti::Allocate_memory(1 << 19));
  EXPECT_EQ(Ptr_Mem_Pro_Base + (1 << 19) - 1, Ptr_Mem_Pro_Max);
  Block_Info[1].Start_Address = Ptr_Mem_Pro_Base;
  Block_Info[1].End_Address = Ptr_Mem_Pro_Max;
  EXPECT_EQ(0, Uti::Allocate_memory(1 << 19));  // the old area goes first, and its table
  EXPECT_EQ(nullptr, Block_Info[1].Start_Address);
  EXPECT_EQ(0, Uti::Nb_Blocks());
  SetVirtualAllocBudget(0);
}

// The area grown under a recording: two closed blocks and the acquisition's place
// in a third move with the records (same offsets, same bytes), the places kept in the
// area follow, and a place outside it stays; the walks and the next block go on in the
// new area. Without the room it refuses and nothing moves.
TEST_F(MemoryStore, AreaGrowsUnderARecording) {
  Start(10, 3);
  for (int i = 1; i <= 3; ++i) Append(static_cast<std::uint8_t>(i));
  Mpx_Mode = 0x10012;
  EXPECT_EQ(4, Uti::Initialize_A_New_Block(2 * L));
  for (int i = 4; i <= 5; ++i) Append(static_cast<std::uint8_t>(i));
  EXPECT_EQ(4, Uti::Initialize_A_New_Block(4 * L));
  Append(6);
  const std::vector<std::uint8_t> Before = Bytes(0, 6);
  std::uint8_t Outside = 0;
  Ptr_Mem_Pro_Cursor1 = Ptr_Mem_Pro_Base + L;
  Ptr_Mem_Pro_Stamp_Origin = Ptr_Mem_Pro_Base;
  Ptr_Mem_Pro_Cursor2 = &Outside;
  EXPECT_EQ(10 * L, Uti::Memory_Size());
  EXPECT_EQ(5 * L, Uti::Memory_Left_After_Block(2));
  EXPECT_EQ(L, Uti::Memory_Left_After_Block(3));
  EXPECT_EQ(0, Uti::Memory_Left_After_Block(4)) << "no such block";

  // No room for a second area beside the first: refused, nothing moves.
  std::uint8_t* const Old_Base = Ptr_Mem_Pro_Base;
  SetVirtualAllocBudget(VirtualAllocReserved());
  Logs.clear();
  EXPECT_EQ(-2, Uti::Enlarge_memory(16 * L));
  SetVirtualAllocBudget(0);
  EXPECT_EQ(Old_Base, Ptr_Mem_Pro_Base);
  EXPECT_EQ(1u, Logs.size());
  EXPECT_EQ(0, Uti::Enlarge_memory(8 * L)) << "already that large";
  EXPECT_EQ(Old_Base, Ptr_Mem_Pro_Base);

  EXPECT_EQ(0, Uti::Enlarge_memory(16 * L));
  EXPECT_EQ(Ptr_Mem_Pro_Base + 16 * L - 1, Ptr_Mem_Pro_Max);
  EXPECT_EQ(Before, Bytes(0, 6));
  const int Starts[] = {0, 0, 3, 5};
  const int Ends[] = {0, 3, 5, 9};
  for (int b = 1; b <= 3; ++b) {
    EXPECT_EQ(Ptr_Mem_Pro_Base + Starts[b] * L, Block_Info[static_cast<std::size_t>(b)].Start_Address) << b;
    EXPECT_EQ(Ptr_Mem_Pro_Base + Ends[b] * L - 1, Block_Info[static_cast<std::size_t>(b)].End_Address) << b;
  }
  EXPECT_EQ(nullptr, Block_Info[4].Start_Address);
  EXPECT_EQ(Ptr_Mem_Pro_Base + 6 * L, Ptr_Mem_Pro);
  EXPECT_EQ(Ptr_Mem_Pro_Base + L, Ptr_Mem_Pro_Cursor1);
  EXPECT_EQ(Ptr_Mem_Pro_Base, Ptr_Mem_Pro_Stamp_Origin);
  EXPECT_EQ(&Outside, Ptr_Mem_Pro_Cursor2);
  EXPECT_EQ(7 * L, Uti::Memory_Left_After_Block(3));
  // The recording goes on: the third block fills, and a fourth fits in the new room.
  for (int i = 7; i <= 9; ++i) Append(static_cast<std::uint8_t>(i));
  EXPECT_EQ((std::vector<int>{6, 7, 8, 9}), Tags(3));
  EXPECT_EQ(4, Uti::Initialize_A_New_Block(7 * L));
  EXPECT_EQ(Ptr_Mem_Pro_Max, Block_Info[4].End_Address);
  std::uint8_t* P = Block_Info[1].Start_Address;
  Uti::Point_To_Next_Profile(P, 4);
  EXPECT_EQ(5, Tag_At(P));
  Ptr_Mem_Pro_Cursor1 = Ptr_Mem_Pro_Cursor2 = Ptr_Mem_Pro_Stamp_Origin = nullptr;
}

// A block whose records were all given up is opened again from its own start, empty,
// for the size asked, no more than the memory left from its start: block 2 right after
// block 1, block 1 at the area's start; with not one byte left the operator is told
// and everything goes to the store panel.
TEST_F(MemoryStore, ABlockGivenUpOpensAgainFromItsStart) {
  const TKept_Values<Integer> Kept{Mpx_Mode};
  struct TCase {
    const char* What;
    int Block;        // the block emptied: 1, or 2 after block 1's three records
    int Asked;        // records
    int Result, Records;
  };
  const TCase Cases[] = {
      {"block 2, room for it", 2, 4, 4, 4},
      {"block 2, held to the memory left", 2, 20, 4, 10 - 3},
      {"block 1", 1, 5, 4, 5},
      {"block 1, held to the area", 1, 30, 4, 10},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.What);
    Infos.clear();
    Stores = 0;
    Mpx_Mode = 0x10012;
    Start(10, 3);
    if (C.Block == 2) {
      for (int i = 1; i <= 3; ++i) Append(static_cast<std::uint8_t>(i));
      ASSERT_EQ(4, Uti::Initialize_A_New_Block(3 * L));
      Append(4);
    } else {
      Append(1);
    }
    // All of the current block's records given up: it ends before its start.
    TBlock_Info& B = Block_Info[static_cast<std::size_t>(C.Block)];
    std::uint8_t* const Start_Of_Block = B.Start_Address;
    B.End_Address = B.Start_Address - 1;
    B.Nb_Profiles = 0;
    EXPECT_EQ(C.Result, Uti::Open_Block_Again(static_cast<std::int64_t>(C.Asked) * L));
    EXPECT_TRUE(Infos.empty());
    EXPECT_EQ(0, Stores);
    EXPECT_EQ(C.Block, No_Block);
    EXPECT_EQ(Start_Of_Block, B.Start_Address);
    EXPECT_EQ(Ptr_Mem_Pro_Base + (C.Block == 2 ? 3 : 0) * L, B.Start_Address);
    EXPECT_EQ(B.Start_Address + C.Records * L - 1, B.End_Address);
    EXPECT_EQ(C.Block == 2 ? 4 : 1, B.No_Start_Profile);
    EXPECT_EQ(B.No_Start_Profile, No_Profile);
    EXPECT_EQ(B.Start_Address, Ptr_Mem_Pro);
    EXPECT_EQ(1, No_Profile_In_Block);
    EXPECT_FALSE(Block_Buffer_Profile_Full);
    EXPECT_EQ(nullptr, Block_Info[static_cast<std::size_t>(C.Block) + 1].Start_Address);
    if (C.Block == 2) EXPECT_EQ((std::vector<int>{1, 2, 3}), Tags(1)) << "block 1 as it was";
  }
  // Block 1 holds the whole area: an empty block 2 after it has no room.
  Infos.clear();
  Stores = 0;
  Start(4, 4);
  for (int i = 1; i <= 3; ++i) Append(static_cast<std::uint8_t>(i));
  Block_Info[1].End_Address = Ptr_Mem_Pro_Max;
  Block_Info[1].Nb_Profiles = 4;
  Block_Info[2].Start_Address = Ptr_Mem_Pro_Max + 1;
  Block_Info[2].End_Address = Ptr_Mem_Pro_Max;
  Block_Info[3].Start_Address = nullptr;
  No_Block = 2;
  EXPECT_EQ(2, Uti::Open_Block_Again(4 * L));
  ASSERT_EQ(1u, Infos.size());
  EXPECT_EQ("No more memory space available", Infos[0].Msg1);
  EXPECT_EQ(1, Stores);
}

// An empty block 1 (ending on the byte before the area) moves with the area when it
// grows: it still ends before its start, and a block opened after it starts at the
// new area's start.
TEST_F(MemoryStore, AnEmptyFirstBlockMovesWithTheArea) {
  const TKept_Values<Integer> Kept{Mpx_Mode};
  Mpx_Mode = 0x10012;
  Start(4, 2);
  Block_Info[1].End_Address = Ptr_Mem_Pro_Base - 1;
  Block_Info[1].Nb_Profiles = 0;
  ASSERT_EQ(0, Uti::Enlarge_memory(8 * L));
  EXPECT_EQ(Ptr_Mem_Pro_Base, Block_Info[1].Start_Address);
  EXPECT_EQ(Ptr_Mem_Pro_Base - 1, Block_Info[1].End_Address);
  EXPECT_EQ(8 * L, Uti::Memory_Left_After_Block(1));
}

TEST(MemoryRecordLength, EveryCodeAndDealiasingVariant) {
  using namespace Orva_Data;
  const int N = 100;
  struct TCase {
    int Code;
    int Plain, Dual, Jump;  // A = 0, A = 1, A = 5
  };
  const int S1 = N + 3, S2 = 2 * N + 3;
  const TCase Cases[] = {
      {0, N + 19, N + 19 + S1 + S2, N + 19 + S2},
      {1, N + 19, N + 19 + S1, N + 19},
      {2, N + 19, N + 19 + S1, N + 19},
      {4, N + 19, N + 19, N + 19},
      {5, N + 19, N + 19 + S1 + S2, N + 19},
      {6, N + 19, N + 19, N + 19},
      {28, N + 19, N + 19, N + 19},
      {33, N + 19, N + 19 + S1 + S2, N + 19 + S2},
      {34, N + 19, N + 19, N + 19},
      {35, N + 19, N + 19, N + 19},
      {37, N + 19, N + 19 + S1 + S2, N + 19 + S2},
      {38, N + 19, N + 19 + S1, N + 19},
      {39, N + 19, N + 19 + S1, N + 19},
      {50, N + 19, N + 19 + S1 + S2, N + 19 + S2},
      {30, 2 * N + 22, 2 * N + 22 + 2 * S1 + S2, 2 * N + 22 + S2},
      {31, 2 * N + 22, 2 * N + 22 + 2 * S1 + S2, 2 * N + 22 + S2},
      {40, 2 * N + 22, 2 * N + 22 + 2 * S1 + 2 * S2, 2 * N + 22 + 2 * S2},
      {41, 2 * N + 22, 2 * N + 22 + 2 * S1, 2 * N + 22},
      {32, N + 256 + 22, N + 256 + 22, N + 256 + 22},
      {36, N + 26, N + 26 + S1 + S2, N + 26 + S2},
      {42, 6 * N + 28, 6 * N + 28 + 2 * S1, 6 * N + 28},
      {43, 6 * N + 28, 6 * N + 28 + 2 * S1, 6 * N + 28},
      {60, 3 * N + 25, 3 * N + 25 + 3 * S1 + 3 * S2, 3 * N + 25 + 3 * S2},
      {61, 3 * N + 25, 3 * N + 25 + 3 * S1, 3 * N + 25},
      {62, 9 * N + 34, 9 * N + 34 + 3 * S1, 9 * N + 34},
      {63, 9 * N + 34, 9 * N + 34 + 3 * S1, 9 * N + 34},
      {3, 0, 0, 0},
      {99, 0, 0, 0},
  };
  Kel_Model = 3010;
  Nb_Gates = N;
  Nb_Tir_FFT = 256;
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Code);
    Measured_Data = C.Code;
    Aliasing_Ctrl_1 = 0;
    EXPECT_EQ(C.Plain, Uti::Fixe_Nb_Bytes_By_Profile());
    Aliasing_Ctrl_1 = 1;
    EXPECT_EQ(C.Dual, Uti::Fixe_Nb_Bytes_By_Profile());
    Aliasing_Ctrl_1 = 5;
    EXPECT_EQ(C.Jump, Uti::Fixe_Nb_Bytes_By_Profile());
  }
  // IQ records.
  Aliasing_Ctrl_1 = 0;
  Measured_Data = 29;
  Nprf = 8;
  Acqui_IQ_Nb_Gates = 50;
  Acqui_IQ_Nprf = 64;
  Kel_Model = 3010;
  EXPECT_EQ(4 * N * 8 + 19, Uti::Fixe_Nb_Bytes_By_Profile());
  Kel_Model = 4000;
  KEL4000_Mod_Fct1 = 0;
  EXPECT_EQ(4 * N * 8 + 19, Uti::Fixe_Nb_Bytes_By_Profile());
  KEL4000_Mod_Fct1 = 1 << 28;
  EXPECT_EQ(4 * N + 19, Uti::Fixe_Nb_Bytes_By_Profile());
  Kel_Model = 5000;
  KEL5000_Dbg_1 = 0;
  EXPECT_EQ(4 * 50 + 19, Uti::Fixe_Nb_Bytes_By_Profile());
  KEL5000_Dbg_1 = static_cast<Integer>(0x80000000u);
  EXPECT_EQ(4 * 64 + 19, Uti::Fixe_Nb_Bytes_By_Profile());
  KEL5000_Dbg_1 = 0;
  // Longer than the 16-bit length field holds: no layout.
  Kel_Model = 3010;
  Nprf = 256;
  Nb_Gates = 1000;
  EXPECT_EQ(0, Uti::Fixe_Nb_Bytes_By_Profile());
}

TEST(MemoryRecordLength, DspTransferSize) {
  using namespace Orva_Data;
  Aliasing_Ctrl_1 = 0;
  Measured_Data = 0;
  KEL5000_Mod_Fct1 = 0;
  Mpx_Mode = 0;
  struct TCase {
    int Model, Gates, Code, Alias, Bytes;
    bool Pair;
  };
  const TCase Cases[] = {
      {3010, 101, 0, 0, 102 + 6, false},   // rounded up to even, plus 6
      {3010, 100, 0, 0, 106, true},
      {3010, 100, 0, 1, 206, true},        // dual PRF doubles
      {4000, 100, 30, 0, 205, true},       // 2N + 5
      {5000, 100, 60, 1, 605, true},       // 3N doubled + 5
      {4000, 100, 29, 0, 4 * 8 * 100 + 20, true},
  };
  Nprf = 8;
  KEL4000_Mod_Fct1 = 0;
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Model * 100 + C.Code);
    Kel_Model = C.Model;
    Nb_Gates = C.Gates;
    Measured_Data = C.Code;
    Aliasing_Ctrl_1 = C.Alias;
    Uti::Fixe_Nb_Bytes_By_Profile();
    EXPECT_EQ(C.Bytes, Sharc_Nbytes_To_Read);
    EXPECT_EQ(C.Pair, Sharc_Nb_To_Read_Pair);
  }
  Aliasing_Ctrl_1 = 0;
}

}  // namespace

// A model 5000 group sends the data of each of its channels and then one time stamp
// and status byte (raw IQ: 20 bytes) for the whole group: with channels 1 to 3 of
// group 1 acquired together and 100 gates of velocity, 3 x 100 + 5 = 305 bytes a
// profile; raw IQ of 10 gates and 8 emissions, 3 x (4 x 10 x 8) + 20 = 980.
TEST(MemoryRecordLength, Model5000GroupSharesOneTimeStamp) {
  using namespace Orva_Data;
  const Integer Group_Mode_1 = KEL5000_Group_Mode[1];
  Kel_Model = 5000;
  Aliasing_Ctrl_1 = 0;
  KEL5000_Dbg_1 = 0;
  KEL5000_Mod_Fct1 = 1;
  Current_Group = 1;
  KEL5000_Group_Mode[1] = 2;
  const struct {
    int Code, Gates, Emissions, Bytes;
  } Cases[] = {{0, 100, 8, 305}, {60, 100, 8, 3 * 300 + 5}, {29, 10, 8, 980}};
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Code);
    Measured_Data = C.Code;
    Nb_Gates = Acqui_IQ_Nb_Gates = C.Gates;
    Nprf = Acqui_IQ_Nprf = C.Emissions;
    Uti::Fixe_Nb_Bytes_By_Profile();
    EXPECT_EQ(Sharc_Nbytes_To_Read, C.Bytes);
  }
  KEL5000_Group_Mode[1] = Group_Mode_1;
  KEL5000_Mod_Fct1 = 0;
  Measured_Data = 0;
}
