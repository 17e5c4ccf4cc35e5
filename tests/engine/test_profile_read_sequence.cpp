// Profile reading in a sequential multiplexer run: the instrument measures the
// channel's count of profiles and asks for the next channel (status bit 1) with the
// last of them. A profile that asks before the count is reached (its bytes damaged
// on the way) is refused: not recorded, its request not followed, counted and told
// once; the profiles around it are recorded as they come.
#include <algorithm>

#include "test_profile_read_fixture.h"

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
    Log.clear();
  }
  void TearDown() override {
    Run_Applic::Restart_Sequences();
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
    SetUp();
    Mpx_Mode = C.Mode;
    Mpx_Nb_Profiles = C.Count;
    Start(8, Record_Bytes, 0);
    const int r = Read(C.Status);
    EXPECT_EQ(static_cast<int>(C.Recorded.size()), r);
    EXPECT_EQ(C.Recorded, Recorded(8));
    EXPECT_EQ(C.Request, Mpx_Change_Channel_Requested);
    EXPECT_EQ(C.Refused, Run_Applic::Refused_Profiles());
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
  EXPECT_EQ(1, Run_Applic::Refused_Profiles());
}

// Told once: the first refusal writes the error log and shows the notice; the later
// ones are counted only. When the sequences start again the count starts from 0, the
// log keeps the total, and the next refusal is told again.
TEST_F(Sequence_Read, RefusalsAreToldOnceAndCountedUntilTheSequencesStartAgain) {
  Mpx_Nb_Profiles = 5;
  Start(8, Record_Bytes, 0);
  ASSERT_EQ(2, Read({2, 2, 0, 2, 0}));
  EXPECT_EQ((std::vector<int>{3, 5}), Recorded(8));
  EXPECT_EQ(3, Run_Applic::Refused_Profiles());
  EXPECT_EQ(1, Notices);
  ASSERT_EQ(1u, Titles.size());
  EXPECT_EQ("Damaged profiles refused", Titles[0]);
  ASSERT_EQ(1, Refusal_Lines());
  EXPECT_NE(std::string::npos, Log[0].find("channel 1, profile 1 of 5")) << Log[0];

  Run_Applic::Restart_Sequences();
  EXPECT_EQ(0, Run_Applic::Refused_Profiles());
  EXPECT_EQ(2, Refusal_Lines());
  EXPECT_NE(std::string::npos, Log.back().find("3 profiles")) << Log.back();
  // The instrument's run starts again with the sequences.
  Start(8, Record_Bytes, 0);
  ASSERT_EQ(1, Read({2, 0}));
  EXPECT_EQ(1, Run_Applic::Refused_Profiles());
  EXPECT_EQ(2, Notices);
}

}  // namespace
}  // namespace Read_Test
