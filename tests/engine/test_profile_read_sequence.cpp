// Profile reading in a sequential multiplexer run: the instrument measures the
// channel's count of profiles and asks for the next channel (status bit 1) with the
// last of them. A profile that asks before the count is reached (its bytes damaged
// on the way) is refused: not recorded, its request not followed, counted and told
// once; the profiles around it are recorded as they come.
#include <algorithm>

#include "test_profile_read_fixture.h"
#include "engine/Damaged_Profiles.h"
#include "engine/Mpx_Recovery.h"

namespace Read_Test {
namespace {

// Model 3010, four gates (even: no pad byte): a profile is 4 data bytes, the u32
// stamp, the unused byte and the status byte; its record 4 + 19 = 23 bytes.
constexpr int Frame_Bytes = 10;
constexpr int Record_Bytes = 23;

class Sequence_Read : public Profile_Read {
 protected:
  int Notices = 0;
  std::vector<std::string> Titles;

  void SetUp() override {
    Profile_Read::SetUp();
    Services::Info.Show_Info = [this](const std::string& T, const std::string&, const std::string&,
                                      const std::string&, const std::string&) {
      ++Notices;
      Titles.push_back(T);
      return 0;
    };
    Kel_Model = 3010;
    Nb_Gates = 4;
    Sharc_Nb_To_Read_Pair = true;
    Mpx_Mode = 2;  // sequential multiplexer running
    Mpx_Nb_Profiles = 3;
    Notices = 0;
    Titles.clear();
    Run_Applic::Restart_Sequences();
    Damaged_Profiles::Reset();
    Log.clear();
  }
  void TearDown() override {
    Run_Applic::Restart_Sequences();
    Damaged_Profiles::Reset();
    Mpx_Recovery::Start();
    Mpx_Nb_Profiles = 0;
    Profile_Read::TearDown();
  }

  // One read of profiles with the given status bytes; profile i (from 1) carries the
  // data bytes i and the stamp 10 i.
  int Read(const std::vector<int>& Status) {
    std::fill(Tmp_Profile_Data.begin(), Tmp_Profile_Data.end(), 0);
    for (std::size_t i = 0; i < Status.size(); ++i) {
      const int Id = static_cast<int>(i) + 1;
      TFrame{i * Frame_Bytes}.Repeat(4, Id).U32(10u * Id).Bytes({0, Status[i]});
    }
    Reader_Returns(static_cast<int>(Status.size()));
    return Run_Applic::Get_Data_Profile();
  }

  // The profiles recorded from the memory's start (the first data byte of each
  // record), as far as whole records lie there.
  static std::vector<int> Recorded(int Up_To) {
    std::vector<int> Ids;
    for (int i = 1; i <= Up_To; ++i) {
      const std::uint8_t* R = Record_No(i, Record_Bytes);
      if (Profile_Record::Get_U16(R) != Record_Bytes) break;
      Ids.push_back(R[5]);
    }
    return Ids;
  }

  // A memory of Nb blocks of Records records each, block 1 current; nothing written.
  void Blocks(int Nb, int Records) {
    Start(Nb * Records, Record_Bytes, 0);
    for (int b = 1; b <= Nb; ++b) {
      TBlock_Info& B = Block_Info[static_cast<std::size_t>(b)];
      B.Start_Address = Record_No((b - 1) * Records + 1, Record_Bytes);
      B.End_Address = B.Start_Address + Records * Record_Bytes - 1;
      B.No_Start_Profile = (b - 1) * Records + 1;
    }
    Block_Info[static_cast<std::size_t>(Nb) + 1].Start_Address = nullptr;
    Written_In.assign(static_cast<std::size_t>(Nb) + 1, 0);
    Block_Records = Records;
  }
  // One read on Channel into block Block, after what the reads before wrote there (or,
  // with From_Start, over it from the block's start: the memory gone round); the
  // recording position then steps past its last record.
  int Read_In(int Block, int Channel, const std::vector<int>& Status, bool From_Start = false) {
    No_Block = Block;
    int& Written = Written_In[static_cast<std::size_t>(Block)];
    if (From_Start) Written = 0;
    // The block open again for recording (a pause closed it on what it held).
    TBlock_Info& B = Block_Info[static_cast<std::size_t>(Block)];
    B.End_Address = B.Start_Address + Block_Records * Record_Bytes - 1;
    Ptr_Mem_Pro = B.Start_Address + Written * Record_Bytes;
    No_Profile_In_Block = Written + 1;
    Current_Channel = Channel;
    const int r = Read(Status);
    Written += std::max(r, 0);
    return r;
  }
  // The blocks closed on what the reads wrote, as a pause closes them.
  void Close_Blocks() {
    for (std::size_t b = 1; b < Written_In.size(); ++b) {
      TBlock_Info& B = Block_Info[b];
      B.Nb_Profiles = Written_In[b];
      B.End_Address = B.Start_Address + Written_In[b] * Record_Bytes - 1;
    }
  }
  std::vector<int> Written_In;
  int Block_Records = 0;

  int Refusal_Lines() const {
    return static_cast<int>(std::count_if(Log.begin(), Log.end(), [](const std::string& L) {
      return L.find("refused") != std::string::npos;
    }));
  }
};

struct Sequence_Case {
  const char* Name;
  Integer Mode, Count;
  std::vector<int> Status;    // of the read's profiles
  std::vector<int> Recorded;  // the profiles recorded, in order
  bool Request;               // the next channel is asked for after the read
  int Refused;
};

TEST_F(Sequence_Read, AProfileAskingForTheNextChannelBeforeItsTurnIsRefused) {
  const Sequence_Case Cases[] = {
      {"the run's last profile asks: every profile recorded", 2, 3, {0, 0, 2}, {1, 2, 3}, true, 0},
      {"the first asks out of turn: refused, the run goes on", 2, 3, {2, 0, 2}, {2, 3}, true, 1},
      {"the second asks out of turn, the third in turn", 2, 3, {0, 2, 2}, {1, 3}, true, 1},
      {"the count starts again after a request in turn", 2, 3, {0, 0, 2, 2, 0, 2}, {1, 2, 3, 5, 6}, true, 1},
      {"the read's last profile refused", 2, 3, {0, 2}, {1}, false, 1},
      {"other status bits are no request", 2, 3, {0x1D, 0x0D, 0x02}, {1, 2, 3}, true, 0},
      {"a count of one: every request is in turn", 2, 1, {2, 2}, {1, 2}, true, 0},
      {"no count: nothing refused", 2, 0, {2, 0}, {1, 2}, true, 0},
      {"multiplexer stopped: no run, no request", 0, 3, {2, 2}, {1, 2}, false, 0},
      {"two- and three-receiver modes step by their own", 6, 3, {2, 0}, {1, 2}, true, 0},
  };
  for (const Sequence_Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    TearDown();  // the case before, and what the fixture set up
    SetUp();
    Mpx_Mode = C.Mode;
    Mpx_Nb_Profiles = C.Count;
    Start(8, Record_Bytes, 0);
    const int r = Read(C.Status);
    EXPECT_EQ(static_cast<int>(C.Recorded.size()), r);
    EXPECT_EQ(C.Recorded, Recorded(8));
    EXPECT_EQ(C.Request, Mpx_Change_Channel_Requested);
    EXPECT_EQ(C.Refused, Damaged_Profiles::Refused_Told());
    // The read rests on its last record.
    EXPECT_EQ(Record_No(std::max<int>(r, 1), Record_Bytes), Ptr_Mem_Pro);
    if (r > 0) {
      EXPECT_TRUE(Profiles_Completed);
    }
    EXPECT_EQ(C.Refused > 0 ? 1 : 0, Notices);
    EXPECT_EQ(C.Refused > 0 ? 1 : 0, Refusal_Lines());
  }
}

// A read whose only profile is refused stores nothing: the reader's answer is that
// of a read without profiles, and the position does not move.
TEST_F(Sequence_Read, AReadOfOneRefusedProfileStoresNothing) {
  Start(4, Record_Bytes, 0xA5);
  EXPECT_EQ(0, Read({2}));
  EXPECT_EQ(Ptr_Mem_Pro_Base, Ptr_Mem_Pro);
  EXPECT_EQ(0xA5, Ptr_Mem_Pro_Base[0]);
  EXPECT_FALSE(Mpx_Change_Channel_Requested);
  EXPECT_EQ(1, Damaged_Profiles::Refused_Told());
}

// Told once: the first refusal writes the error log and shows the notice; the later
// ones are counted only. When the sequences start again the count starts from 0, the
// log keeps the total, and the next refusal is told again.
TEST_F(Sequence_Read, RefusalsAreToldOnceAndCountedUntilTheSequencesStartAgain) {
  Mpx_Nb_Profiles = 5;
  Start(8, Record_Bytes, 0);
  ASSERT_EQ(2, Read({2, 2, 0, 2, 0}));
  EXPECT_EQ((std::vector<int>{3, 5}), Recorded(8));
  EXPECT_EQ(3, Damaged_Profiles::Refused_Told());
  EXPECT_EQ(1, Notices);
  ASSERT_EQ(1u, Titles.size());
  EXPECT_EQ("Damaged profiles refused", Titles[0]);
  ASSERT_EQ(1, Refusal_Lines());
  EXPECT_NE(std::string::npos, Log[0].find("channel 1, profile 1 of 5")) << Log[0];

  Run_Applic::Restart_Sequences();
  EXPECT_EQ(0, Damaged_Profiles::Refused_Told());
  EXPECT_EQ(2, Refusal_Lines());
  EXPECT_NE(std::string::npos, Log.back().find("3 profiles")) << Log.back();
  // The instrument's run starts again with the sequences.
  Start(8, Record_Bytes, 0);
  ASSERT_EQ(1, Read({2, 0}));
  EXPECT_EQ(1, Damaged_Profiles::Refused_Told());
  EXPECT_EQ(2, Notices);
}

// The instrument counts a channel's run again from the first profile of every DSP
// program it starts (a restart for the recording, after a recovered error, on a
// channel started again): a start between two reads starts the reader's count
// again too. Without the start the run goes on from the profiles before it.
TEST_F(Sequence_Read, AProgramStartBetweenReadsStartsTheRunAgain) {
  struct TCase {
    const char* Name;
    std::vector<int> Before;    // status bytes of the read before
    bool Program_Start;         // between the two reads
    std::vector<int> After;     // of the read after
    std::vector<int> Recorded;  // profiles of the read after that are recorded
    int Refused;
  };
  const TCase Cases[] = {
      {"the run goes on: the request in turn, the second of the read", {0, 0}, false, {2, 0, 2}, {1, 2}, 1},
      {"a start: the first profile of the new run asks out of turn", {0, 0}, true, {2, 0, 2}, {2, 3}, 1},
      {"the run goes on: its third profile asks in turn", {0}, false, {0, 2}, {1, 2}, 0},
      {"a start: the second of the new run asks out of turn", {0}, true, {0, 2}, {1}, 1},
      {"a start after a whole run: counted from the start", {0, 0, 2}, true, {0, 0, 2}, {1, 2, 3}, 0},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    std::uint64_t Starts = 7;
    Run_Applic::Links.Program_Starts = [&Starts] { return Starts; };
    Start(8, Record_Bytes, 0);
    ASSERT_EQ(static_cast<int>(C.Before.size()), Read(C.Before));
    ASSERT_EQ(0, Damaged_Profiles::Refused_Told());
    if (C.Program_Start) ++Starts;
    Start(8, Record_Bytes, 0);
    Mpx_Change_Channel_Requested = false;
    EXPECT_EQ(static_cast<int>(C.Recorded.size()), Read(C.After));
    EXPECT_EQ(C.Recorded, Recorded(8));
    EXPECT_EQ(C.Refused, Damaged_Profiles::Refused_Told());
    // The next case starts as the test did (the links to Starts go with the case).
    TearDown();
    SetUp();
  }
}

// What was refused is told by sequence (the block, less the blocks a recovery opened
// inside a sequence) and channel, for the review and the stored file, in the
// operator's words, as long as the memory holds the records around it: a sequence
// begun again in its block (the memory gone round) drops the older sequence's
// refusals, and a refusal before records the operator left out of the store is not
// told either.
TEST_F(Sequence_Read, RefusalsAreToldBySequenceAndChannel) {
  EXPECT_EQ("", Damaged_Profiles::Refused_Note());
  Mpx_Nb_Profiles = 5;
  Blocks(3, 12);
  // Sequence 1: channel 1 refuses two, channel 3 one; sequence 2: channel 3 one.
  Read_In(1, 1, {2, 0, 2, 0, 2});
  Read_In(1, 3, {0, 2, 0, 0, 2});
  Read_In(2, 1, {0, 0, 0, 0, 2});
  Read_In(2, 3, {0, 0, 2, 0, 2});
  Close_Blocks();
  EXPECT_EQ(4, Damaged_Profiles::Refused_Told());
  EXPECT_EQ(4, Damaged_Profiles::Refused_Held());
  EXPECT_EQ("sequence 1: channel 1 2 profiles, channel 3 1 profile; sequence 2: channel 3 1 profile",
            Damaged_Profiles::Refused_Note());
  EXPECT_EQ("Damaged profiles were refused in the sequences", Damaged_Profiles::Refused_Title());
  // After a recovered error in sequence 2 its next block is still sequence 2.
  Mpx_Recovery::Sequence_Goes_On(false);
  Mpx_Recovery::Take_Restart_Channel();
  Read_In(3, 3, {2, 0, 0, 0, 2});
  Close_Blocks();
  EXPECT_EQ("sequence 1: channel 1 2 profiles, channel 3 1 profile; sequence 2: channel 3 2 profiles",
            Damaged_Profiles::Refused_Note());
  // Records left out of the store: channel 3's refusal in block 1 came before its
  // second record, now marked for removal with every record after it.
  for (int i = 5; i <= 7; ++i) Profile_Record::Set_Mark_Byte(Record_No(i, Record_Bytes), Profile_Record::Mark_Removed);
  EXPECT_EQ("sequence 1: channel 1 2 profiles; sequence 2: channel 3 2 profiles", Damaged_Profiles::Refused_Note());
  for (int i = 5; i <= 7; ++i) Profile_Record::Set_Mark_Byte(Record_No(i, Record_Bytes), 0);
  // The memory gone round: sequence 1 again in block 1, from its start.
  Mpx_Recovery::Start();
  Read_In(1, 1, {2, 0, 0, 0, 2}, true);
  Close_Blocks();
  EXPECT_EQ("sequence 1: channel 1 1 profile; sequence 2: channel 3 2 profiles", Damaged_Profiles::Refused_Note());
}

// A long list is cut for the room it is given: its first sequences whole, the
// others summed; all of them summed when not one fits; nothing when not even that.
TEST_F(Sequence_Read, ALongListOfRefusalsIsSummedInTheRoomGiven) {
  Mpx_Nb_Profiles = 3;
  Blocks(40, 2);
  // Sequences 1 to 40, channel 2: one refused in each; sequence 7: two.
  for (int Sequence = 1; Sequence <= 40; ++Sequence)
    Read_In(Sequence, 2, Sequence == 7 ? std::vector<int>{2, 2, 2} : std::vector<int>{2, 0, 2});
  Close_Blocks();
  ASSERT_EQ(41, Damaged_Profiles::Refused_Held());
  const String Whole = Damaged_Profiles::Refused_Note();
  std::string Expected;
  for (int Sequence = 1; Sequence <= 40; ++Sequence)
    Expected += (Sequence > 1 ? "; sequence " : "sequence ") + std::to_string(Sequence) + ": channel 2 " +
                (Sequence == 7 ? "2 profiles" : "1 profile");
  EXPECT_EQ(Expected, Whole);
  EXPECT_EQ(Whole, Damaged_Profiles::Refused_Note(Whole.size()));
  const String Two_Kept = "sequence 1: channel 2 1 profile; sequence 2: channel 2 1 profile; "
                          "and 39 profiles in sequences 3 to 40";
  for (std::size_t Room : {Two_Kept.size(), Two_Kept.size() + 20})
    EXPECT_EQ(Two_Kept, Damaged_Profiles::Refused_Note(Room)) << Room;
  const String All_Summed = "41 profiles in sequences 1 to 40";
  EXPECT_EQ(All_Summed, Damaged_Profiles::Refused_Note(All_Summed.size()));
  EXPECT_EQ(All_Summed, Damaged_Profiles::Refused_Note(60));
  EXPECT_EQ("", Damaged_Profiles::Refused_Note(All_Summed.size() - 1));
}

}  // namespace
}  // namespace Read_Test
