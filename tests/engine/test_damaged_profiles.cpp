// What the recording tells of profiles damaged on the way: the kept ones counted and
// named from the records the memory holds (their damaged mark), the refused ones for
// as long as the memory holds the records around them, and the note lines of a file
// read kept out of the next recording's comment.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/Damaged_Profiles.h"
#include "state/Orva_Data.h"
#include "state/Profile_Record.h"
#include "state/Services.h"
#include "state/Uti.h"
#include "tests/run_modes_checked.h"

namespace {

using namespace Orva_Data;

constexpr int L = 22;  // record length

class Damaged_Profiles_Test : public ::testing::Test {
 protected:
  TRun_Modes_Kept Run_Modes;
  void SetUp() override {
    Services::Reset_All();
    Services::Info.Err_Log = [](int Code, const std::string&) { return Code; };
    Services::Info.Show_Info = [](const std::string&, const std::string&, const std::string&, const std::string&,
                                  const std::string&) { return 0; };
    Damaged_Profiles::Reset();
    for (auto& B : Block_Info) B = TBlock_Info{};
    Block_Buffer_Profile_Full = false;
  }
  void TearDown() override {
    Damaged_Profiles::Reset();
    for (auto& B : Block_Info) B = TBlock_Info{};
    Services::Reset_All();
  }

  // Blocks of the given record counts, one after the other in a fresh memory; every
  // record sound, of block b, channel 1, stamp its place.
  void Memory(const std::vector<int>& Records) {
    int Total = 0;
    for (int R : Records) Total += R;
    ASSERT_EQ(0, Uti::Allocate_memory(static_cast<std::int64_t>(Total + 1) * L));
    std::fill(Ptr_Mem_Pro_Base, Ptr_Mem_Pro_Max + 1, 0);
    std::uint8_t* P = Ptr_Mem_Pro_Base;
    for (std::size_t b = 1; b <= Records.size(); ++b) {
      TBlock_Info& B = Block_Info[b];
      B.Start_Address = P;
      for (int i = 1; i <= Records[b - 1]; ++i, P += L) {
        const std::uint8_t Data[] = {0, 0, 0};
        Profile_Record::TRecord_Trailer T;
        T.Time_Stamp = static_cast<std::uint32_t>(i);
        T.No_Block = static_cast<std::uint16_t>(b);
        T.Channel = 1;
        ASSERT_EQ(L, Profile_Record::Build_Record(P, L, {{0, Data, 3}}, T));
      }
      B.End_Address = P - 1;
      B.Nb_Profiles = Records[b - 1];
    }
    Block_Info[Records.size() + 1].Start_Address = nullptr;
    No_Block = static_cast<Integer>(Records.size());
  }
  static std::uint8_t* Record(int Block, int i) { return Block_Info[static_cast<std::size_t>(Block)].Start_Address + (i - 1) * L; }
  static void Mark(int Block, int i, std::uint8_t Bits) {
    std::uint8_t* R = Record(Block, i);
    Profile_Record::Set_Mark_Byte(R, static_cast<std::uint8_t>(Profile_Record::Get_Mark_Byte(R) | Bits));
  }
  // The reader's side: block N written from its start, Records records, with a group
  // of channels 5 and 6 refused after each record listed in Refused_After.
  static void Acquire(int N, int Records, const std::vector<int>& Refused_After) {
    No_Block = N;
    for (int i = 0; i <= Records; ++i) {
      for (int After : Refused_After)
        if (After == i) Damaged_Profiles::Refused_Group(i < Records ? Record(N, i + 1) : nullptr, 5, 2, 77);
      if (i < Records) Damaged_Profiles::Written(Record(N, i + 1), 1);
    }
  }
};

// The kept ones are the marked records the memory holds, numbered in their block as the
// file will hold them (records left out of the store are not counted, and not
// numbered): runs of records are told as ranges, block by block; a note too long for
// its room cuts the list, then leaves it out.
TEST_F(Damaged_Profiles_Test, KeptRecordsAreCountedAndNamedFromTheMemory) {
  Memory({50, 12});
  EXPECT_EQ("", Damaged_Profiles::Kept_Note());
  for (int i = 23; i <= 42; ++i) Mark(1, i, Profile_Record::Mark_Damaged);
  Mark(1, 45, Profile_Record::Mark_Damaged);
  Mark(2, 3, Profile_Record::Mark_Damaged);
  const String Set = ", the time stamps set from the profiles before";
  EXPECT_EQ(22, Damaged_Profiles::Kept_Records());
  EXPECT_EQ("22 profiles kept (block 1 records 23-42, 45; block 2 record 3)" + Set, Damaged_Profiles::Kept_Note());
  // The first ten records of block 1 left out of the store, and the damaged one of
  // block 2.
  for (int i = 1; i <= 10; ++i) Mark(1, i, Profile_Record::Mark_Removed);
  Mark(2, 3, Profile_Record::Mark_Removed);
  EXPECT_EQ("21 profiles kept (block 1 records 13-32, 35)" + Set, Damaged_Profiles::Kept_Note());
  const String Whole = Damaged_Profiles::Kept_Note();
  EXPECT_EQ(Whole, Damaged_Profiles::Kept_Note(Whole.size()));
  const String Cut = Damaged_Profiles::Kept_Note(Whole.size() - 1);
  EXPECT_LE(Cut.size(), Whole.size() - 1);
  EXPECT_EQ(0u, Cut.rfind("21 profiles kept (block 1 records ", 0)) << Cut;
  EXPECT_NE(String::npos, Cut.find(" ...)" + Set)) << Cut;
  EXPECT_EQ("21 profiles kept" + Set, Damaged_Profiles::Kept_Note(("21 profiles kept" + Set).size()));
  EXPECT_EQ("21 profiles kept", Damaged_Profiles::Kept_Note(20));
  EXPECT_EQ("", Damaged_Profiles::Kept_Note(10));
}

// A model 5000 group's refusals are told by block, in the words of a group recording,
// for as long as the memory holds the records around them: a ring that turned past
// them drops them, Record drops those before the records it keeps and keeps the others
// (numbered again from the block's start), a block begun again drops its own, and
// those before records left out of the store are not told.
TEST_F(Damaged_Profiles_Test, RefusalsFollowTheRecordsAroundThem) {
  Memory({10, 10});
  Acquire(1, 10, {3});
  Acquire(2, 10, {0, 0, 4, 10});
  EXPECT_EQ(10, Damaged_Profiles::Refused_Held());
  EXPECT_EQ("block 1: channels 5 and 6 1 profile each; block 2: channels 5 and 6 4 profiles each",
            Damaged_Profiles::Refused_Note());
  EXPECT_EQ("Damaged profiles were refused in the recording", Damaged_Profiles::Refused_Title());
  EXPECT_EQ("10 profiles in blocks 1 to 2", Damaged_Profiles::Refused_Note(30));

  // Block 2 as a ring that turned: 14 more records written over it, so the oldest it
  // holds is the 15th written: every refusal in it came before and is gone.
  Block_Buffer_Profile_Full = true;
  No_Block = 2;
  for (int i = 1; i <= 14; ++i) Damaged_Profiles::Written(Record(2, (i - 1) % 10 + 1), 1);
  Block_Buffer_Profile_Full = false;
  EXPECT_EQ("block 1: channels 5 and 6 1 profile each", Damaged_Profiles::Refused_Note());

  // Block 1 a ring of 10 records, a refusal after its 3rd and its 8th: Record keeps its
  // 4 newest records (the 7th to the 10th) at the block's start.
  Damaged_Profiles::Reset();
  Acquire(1, 10, {3, 8});
  Damaged_Profiles::Recording_Starts(4);
  // The recording goes on after them; the block closes on 6 records.
  for (int i = 5; i <= 6; ++i) Damaged_Profiles::Written(Record(1, i), 1);
  Block_Info[1].Nb_Profiles = 6;
  Block_Info[1].End_Address = Record(1, 6) + L - 1;
  Block_Info[2].Start_Address = nullptr;
  EXPECT_EQ("block 1: channels 5 and 6 1 profile each", Damaged_Profiles::Refused_Note());
  // Left out of the store: the records from the 3rd on (the refusal came before it).
  for (int i = 3; i <= 6; ++i) Mark(1, i, Profile_Record::Mark_Removed);
  EXPECT_EQ(0, Damaged_Profiles::Refused_Held());
  for (int i = 3; i <= 6; ++i) Profile_Record::Set_Mark_Byte(Record(1, i), 0);

  // The block begun again from its start: what it refused before is gone.
  Acquire(1, 6, {});
  EXPECT_EQ("", Damaged_Profiles::Refused_Note());
}

// A recovery that cuts the run ending a block takes the run's records out of the block
// (the instrument measures it again): what was refused in that run goes with it, also
// a refusal of its very first profile; what the runs before it refused stays.
TEST_F(Damaged_Profiles_Test, ARunCutByARecoveryTakesItsRefusalsAlong) {
  Memory({10});
  // Channel 1: records 1 to 4, one refused before its 3rd; channel 2: records 5 to 10,
  // one refused before its first record and one before its 4th.
  for (int i = 1; i <= 10; ++i) {
    if (i == 3) Damaged_Profiles::Refused_Out_Of_Turn(Record(1, 3), 1, 1, 3, 5, 2);
    if (i == 5 || i == 8) Damaged_Profiles::Refused_Out_Of_Turn(Record(1, i), 1, 2, i - 4, 7, 2);
    Damaged_Profiles::Written(Record(1, i), 1);
  }
  EXPECT_EQ("sequence 1: channel 1 1 profile, channel 2 2 profiles", Damaged_Profiles::Refused_Note());
  Damaged_Profiles::Run_Cut(1, 4, 2);
  Block_Info[1].Nb_Profiles = 4;
  Block_Info[1].End_Address = Record(1, 4) + L - 1;
  EXPECT_EQ("sequence 1: channel 1 1 profile", Damaged_Profiles::Refused_Note());
  EXPECT_EQ(1, Damaged_Profiles::Refused_Held());
}

// A file read puts its comment in the comment box; the program's note lines at its head
// describe that file: the next recording's comment is the operator's lines alone,
// also when the operator wrote more after them; a line the operator typed that only
// looks like a note stays.
TEST_F(Damaged_Profiles_Test, TheNoteLinesOfAFileReadStayWithIt) {
  Damaged_Profiles::File_Comment_Shown(
      "Refused: sequence 1: channel 2 13 profiles\r\nDamaged: 8 profiles kept\r\nflow loop 3\r\nDamaged: probe\r\n");
  EXPECT_EQ("Damaged: 8 profiles kept", Damaged_Profiles::File_Damaged_Line());
  const std::vector<String> Box{"Refused: sequence 1: channel 2 13 profiles", "Damaged: 8 profiles kept",
                                "flow loop 3", "Damaged: probe", "second run"};
  EXPECT_EQ((std::vector<String>{"flow loop 3", "Damaged: probe", "second run"}),
            Damaged_Profiles::Operator_Lines(Box));
  // The operator cleared the box and typed anew: nothing of the file's notes is there.
  EXPECT_EQ((std::vector<String>{"Damaged: mine"}), Damaged_Profiles::Operator_Lines({"Damaged: mine"}));
  // A file without notes: every line the operator's.
  Damaged_Profiles::File_Comment_Shown("flow loop 3\r\n");
  EXPECT_EQ(Box, Damaged_Profiles::Operator_Lines(Box));
  EXPECT_EQ("", Damaged_Profiles::File_Damaged_Line());
}

}  // namespace
