// Profile reading against the recording memory: time-between-profiles statistics,
// the end of a recording block, the trigger stepping, simultaneous multiplexing and
// playback.
#include <cmath>

#include "engine/Damaged_Profiles.h"
#include "engine/Engine_Services.h"
#include "engine/Stamp_Clock.h"
#include "platform/win/Windows.h"
#include "engine/execute.h"

#include "test_profile_read_fixture.h"

namespace Read_Test {
namespace {

class Profile_Read_Memory : public Profile_Read {
 protected:
  void SetUp() override {
    Profile_Read::SetUp();
    Stamp_Clock::Reset();
    Damaged_Profiles::Reset();
    // No DSP program start seen unless a test gives one.
    Stamp_Clock::Links.Program_Starts = [] { return std::uint64_t{0}; };
    Stamp_Clock::Links.Program_Started_Us = [] { return std::int64_t{-1}; };
  }
  void TearDown() override {
    Stamp_Clock::Reset();
    Stamp_Clock::Reset_Links();
    Damaged_Profiles::Reset();
    Profile_Read::TearDown();
  }
  // Block 1 closed on its first Records records of L bytes, as a pause closes it.
  static void Close_On(int Records, int L) {
    Block_Info[1].Nb_Profiles = Records;
    Block_Info[1].End_Address = Record_No(Records, L) + L - 1;
  }
  // One model 4000 profile of 3 gates (codes = Tag) with time stamp Stamp
  // (0.1 ms) and status byte St.
  static void Put_Profile(std::size_t At, int Tag, std::uint32_t Stamp, int St = 0) {
    TFrame{At}.Bytes({Tag, Tag, Tag}).U32(Stamp).Bytes({St});
  }
  // A read of one profile, then the step to the next record as the stepping after
  // each profile does it.
  void Read_And_Step(std::uint32_t Stamp) {
    Put_Profile(0, 1, Stamp);
    Reader_Returns(1);
    ASSERT_EQ(1, Run_Applic::Get_Data_Profile());
    Uti::Point_To_Next_Profile_In_Block(Ptr_Mem_Pro, 1);
  }
};

// Profiles 1-3 of a block stay out; profile 4 only sets the previous stamp; 5-12
// fill the ring (2 ms apart) without a mean; 13 (10 ms later) gives the mean of the
// last eight differences; 14's stamp goes back and is replaced by previous +
// expected period (4 ms), in its record and in the ring.
TEST_F(Profile_Read_Memory, TimeBetweenProfiles) {
  Approx_TBP_us = 4000;
  Start(40, 22);
  for (int n = 1; n <= 3; ++n) Read_And_Step(1000 + 20 * n);
  EXPECT_EQ(0, Old_Time_Stamp);
  Read_And_Step(1080);
  EXPECT_DOUBLE_EQ(108.0, Old_Time_Stamp);
  for (int n = 5; n <= 12; ++n) {
    Read_And_Step(1000 + 20 * n);
    EXPECT_EQ(n == 12, Allow_Display_TBP) << n;
    EXPECT_EQ(0, TBP_Mean);
  }
  EXPECT_DOUBLE_EQ(2.0, TBP_Min);
  EXPECT_DOUBLE_EQ(2.0, TBP_Max);
  Read_And_Step(1340);
  EXPECT_DOUBLE_EQ((7 * 2.0 + 10.0) / 8, TBP_Mean);
  EXPECT_DOUBLE_EQ(10.0, TBP_Max);

  std::uint8_t* const Rec_14 = Ptr_Mem_Pro;
  Read_And_Step(5);
  EXPECT_EQ(1380u, Profile_Record::Get_Time_Stamp(Rec_14));
  EXPECT_DOUBLE_EQ(138.0, Old_Time_Stamp);
  EXPECT_DOUBLE_EQ((6 * 2.0 + 10.0 + 4.0) / 8, TBP_Mean);
  EXPECT_DOUBLE_EQ(2.0, TBP_Min);
  for (int i = 1; i <= 8; ++i) EXPECT_GE(TBP_Tab[static_cast<std::size_t>(i)], 0) << i;
}

// While the ring fills a stamp that goes back is replaced too: the ring never
// takes a negative difference.
TEST_F(Profile_Read_Memory, StampGoingBackWhileTheRingFills) {
  Approx_TBP_us = 4000;
  Start(8, 22);
  Block_Buffer_Profile_Full = true;  // a wrapped block: every profile counts
  Read_And_Step(500);
  std::uint8_t* const Rec = Ptr_Mem_Pro;
  Read_And_Step(400);
  EXPECT_DOUBLE_EQ(4.0, TBP_Tab[1]);
  EXPECT_EQ(540u, Profile_Record::Get_Time_Stamp(Rec));
  EXPECT_DOUBLE_EQ(4.0, TBP_Min);
}

struct Block_End_Case {
  const char* Name;
  bool Recording;
  int Result;
  int Record_1_Tag;     // first data byte of the block's first record
  int Ptr_Record;       // where Ptr_Mem_Pro rests
};

// A block of 4 records, the acquisition on its third, a read of 3 profiles.
// Recording: the read stops at the block's last record, so the recorder can close
// the block with everything recorded; pre-recording: the ring turns.
TEST_F(Profile_Read_Memory, ReadCrossingTheEndOfTheBlock) {
  const Block_End_Case Cases[] = {
      {"recording", true, 2, 0xA5, 4},
      {"pre-recording", false, 3, 3, 1},
  };
  for (const Block_End_Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    TearDown();  // the case before, and what the fixture set up
    SetUp();
    Start(4, 22);
    Ptr_Mem_Pro = Record_No(3, 22);
    No_Profile = No_Profile_In_Block = 3;
    Record_future = C.Recording;
    for (int p = 1; p <= 3; ++p) Put_Profile(static_cast<std::size_t>((p - 1) * 8), p, 10u * p);
    Reader_Returns(3);
    EXPECT_EQ(C.Result, Run_Applic::Get_Data_Profile());
    EXPECT_EQ(C.Record_1_Tag, Record_No(1, 22)[5]);
    EXPECT_EQ(1, Record_No(3, 22)[5]);
    EXPECT_EQ(2, Record_No(4, 22)[5]);
    EXPECT_EQ(Record_No(C.Ptr_Record, 22), Ptr_Mem_Pro);
    EXPECT_TRUE(Profiles_Completed);
    EXPECT_DOUBLE_EQ(C.Result * CVTV(), Y(1, 1));  // the last profile stored is shown
  }
}

// Trigger enabled: every profile but the last goes through the trigger stepping;
// its -6 (triggered record complete) ends the read at once.
TEST_F(Profile_Read_Memory, TriggerSteppingEndsTheRead) {
  Trigger_Mode = 2 | 8;  // enabled, waiting
  Start(8, 22);
  Put_Profile(0, 1, 10, 0x08);
  Put_Profile(8, 2, 20, 0x00);  // the trigger came
  Put_Profile(16, 3, 30, 0x00);
  int Calls = 0;
  Run_Applic::Links.Next_Profile_In_Trigger_Mode = [&] {
    Uti::Point_To_Next_Profile_In_Block(Ptr_Mem_Pro, 1);
    return ++Calls == 2 ? -6 : 0;
  };
  Reader_Returns(3);
  EXPECT_EQ(-6, Run_Applic::Get_Data_Profile());
  EXPECT_EQ(2, Calls);
  EXPECT_FALSE(Profiles_Completed);
  EXPECT_EQ(1, Record_No(1, 22)[5]);
  EXPECT_EQ(2, Record_No(2, 22)[5]);
  EXPECT_EQ(0xA5, Record_No(3, 22)[5]);
  EXPECT_EQ(2 | (1 << 16), Trigger_Mode);
}

// Model 4000 with channels 1 and 2 acquired simultaneously: after the first
// profile the display steps to channel 2, whose own gate count (5) sizes its record.
TEST_F(Profile_Read_Memory, SimultaneousChannelsEachWithTheirGates) {
  Nb_Max_Channels = 4;
  Mpx_Mode = 2 | (1 << 30) | (1 << 4) | (1 << 5);
  Mpx_Nb_Used_Channels = 2;
  First_Orva_Curve[2] = 2;
  Start(4, 24);
  TFrame().Bytes({1, 1, 1}).U32(10).Bytes({0}).Bytes({2, 2, 2, 2, 2}).U32(10).Bytes({0});
  std::vector<int> Modes;
  Run_Applic::Links.Mpx_Orva_Update = [&](int Mode) {
    Modes.push_back(Mode);
    Nb_Gates = 5;  // channel 2's parameters
    return 0;
  };
  Reader_Returns(2);
  ASSERT_EQ(2, Run_Applic::Get_Data_Profile());
  EXPECT_EQ(std::vector<int>{4}, Modes);
  EXPECT_EQ(2, Current_Channel);
  EXPECT_EQ(22, Profile_Record::Get_U16(Ptr_Mem_Pro_Base));
  EXPECT_EQ(1, Profile_Record::Get_Channel(Ptr_Mem_Pro_Base));
  EXPECT_EQ(Ptr_Mem_Pro_Base + 22, Ptr_Mem_Pro);
  EXPECT_EQ(24, Profile_Record::Get_U16(Ptr_Mem_Pro));
  EXPECT_EQ(2, Profile_Record::Get_Channel(Ptr_Mem_Pro));
  EXPECT_DOUBLE_EQ(2 * CVTV(), Y(2, 5));
}

// A simultaneous recording begun at the start of a memory cleared while the
// time-between-profiles statistics still hold a later stamp (a live display's, which
// went on across a recovery): the records of a set keep the one stamp the instrument
// gave them, set after set, and the statistics start again from the new recording.
TEST_F(Profile_Read_Memory, ARecordingFromAClearedMemoryKeepsEachSetsStamp) {
  Approx_TBP_us = 1000;
  Nb_Max_Channels = 4;
  Mpx_Mode = 2 | (1 << 30) | (1 << 4) | (1 << 5);
  Mpx_Nb_Used_Channels = 2;
  First_Orva_Curve[2] = 2;
  Old_Time_Stamp = 500.0;  // ms, from before the memory was cleared
  Start(16, 22);
  Run_Applic::Links.Mpx_Orva_Update = [](int) { return 0; };
  Reader_Returns(2);
  constexpr int Sets = 7;
  for (int s = 1; s <= Sets; ++s) {
    const std::uint32_t Stamp = 100u + 10u * static_cast<std::uint32_t>(s);
    TFrame().Bytes({1, 1, 1}).U32(Stamp).Bytes({0}).Bytes({2, 2, 2}).U32(Stamp).Bytes({0});
    ASSERT_EQ(2, Run_Applic::Get_Data_Profile()) << "set " << s;
    Uti::Point_To_Next_Profile_In_Block(Ptr_Mem_Pro, 1);
    Current_Channel = 1;
  }
  for (int r = 1; r <= 2 * Sets; ++r)
    EXPECT_EQ(100u + 10u * static_cast<std::uint32_t>((r + 1) / 2), Profile_Record::Get_Time_Stamp(Record_No(r, 22)))
        << "record " << r;
  EXPECT_LT(Old_Time_Stamp, 500.0);
}

// A profile damaged on the way carries a stamp anywhere in the 32-bit count. One that
// leaps out of the recording's time (here: the 1 ms profiles read at once, no host
// time to speak of between them, so anything beyond 10 s ahead or back) is kept with
// the stamp before it plus the instrument's step (1 ms), marked damaged and told by its
// place; the good stamps after it keep the instrument's own time. A small step back
// stays the counter going back, rewritten to previous + period. A damaged first
// profile (the clock's base, with no program start to judge it by) is found out by the
// three good ones after it, which follow one another: from the third on the
// instrument's spacing goes on from the stamps given.
struct TLeap_Case {
  const char* Name;
  std::vector<std::uint32_t> Dsp;       // the stamps the instrument sent (0.1 ms)
  std::vector<std::uint32_t> Recorded;  // the records' stamps
  String Kept;                          // what is told of the records kept damaged
};

TEST_F(Profile_Read_Memory, AStampLeapingOutOfTheRecordingsTimeMovesNoGoodStamp) {
  constexpr std::uint32_t Far = 4'150'264'467u;  // about 115 h
  const String Set = ", the time stamps set from the profiles before";
  const TLeap_Case Cases[] = {
      {"far ahead", {10, 20, 30, 40, 50, Far, 70, 80, 90}, {10, 20, 30, 40, 50, 60, 70, 80, 90},
       "1 profile kept (block 1 record 6)" + Set},
      {"two far ahead", {10, 20, 30, 40, 50, Far, 3'000'000'000u, 80, 90}, {10, 20, 30, 40, 50, 60, 70, 80, 90},
       "2 profiles kept (block 1 records 6-7)" + Set},
      {"far back", {2'000'010, 2'000'020, 2'000'030, 2'000'040, 2'000'050, 7, 2'000'070},
       {2'000'010, 2'000'020, 2'000'030, 2'000'040, 2'000'050, 2'000'060, 2'000'070},
       "1 profile kept (block 1 record 6)" + Set},
      {"a small step back", {1010, 1020, 1030, 1040, 1050, 1005, 1015}, {1010, 1020, 1030, 1040, 1050, 1060, 1070}, ""},
      {"the first damaged", {Far, 20, 30, 40, 50, 60}, {Far, Far + 10, Far + 20, Far + 30, Far + 40, Far + 50},
       "2 profiles kept (block 1 records 2-3)" + Set},
  };
  for (const TLeap_Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    TearDown();  // the case before, and what the fixture set up
    SetUp();
    Approx_TBP_us = 1000;
    Start(16, 22);
    Block_Buffer_Profile_Full = true;  // every profile enters the statistics
    for (std::uint32_t Stamp : C.Dsp) Read_And_Step(Stamp);
    for (std::size_t r = 0; r < C.Recorded.size(); ++r)
      EXPECT_EQ(C.Recorded[r], Profile_Record::Get_Time_Stamp(Record_No(static_cast<int>(r) + 1, 22))) << "record " << r + 1;
    Close_On(static_cast<int>(C.Dsp.size()), 22);
    EXPECT_EQ(C.Kept, Damaged_Profiles::Kept_Note());
    EXPECT_EQ(0, Damaged_Profiles::Refused_Told());
  }
}

// The host's time, on a virtual clock, and the DSP's program starts: the profiles read
// while it stands still came at once.
class Stamp_Clock_Time : public Profile_Read_Memory {
 protected:
  ScopedVirtualClock Host{5'000'000'000};
  std::uint64_t Starts = 1;
  std::int64_t Started_Us = -1;
  void SetUp() override {
    Profile_Read_Memory::SetUp();
    Stamp_Clock::Links.Program_Starts = [this] { return Starts; };
    Stamp_Clock::Links.Program_Started_Us = [this] { return Started_Us; };
    Approx_TBP_us = 1000;
    Start(16, 22);
  }
  // The DSP's program starts now.
  void Program_Starts() {
    ++Starts;
    Started_Us = Host.Now() / 1000;
  }
  void After_Ms(std::int64_t Ms) { Host.Advance(Ms * 1'000'000); }
  static std::uint32_t Stamp_Of(int Record) { return Profile_Record::Get_Time_Stamp(Record_No(Record, 22)); }
};

// The instrument stays silent far longer than the slack (the FIFO's 10 s) and goes on:
// its clock ran on meanwhile, and so did the host's, so the next profile is good and
// keeps the instrument's time.
TEST_F(Stamp_Clock_Time, ASilenceLongerThanTheSlackLeavesTheNextProfileGood) {
  Program_Starts();
  for (std::uint32_t Stamp : {10u, 20u, 30u}) {
    After_Ms(1);
    Read_And_Step(Stamp);
  }
  After_Ms(60'000);
  Read_And_Step(30u + 600'000u);
  Read_And_Step(30u + 600'010u);
  Close_On(5, 22);
  EXPECT_EQ(30u + 600'000u, Stamp_Of(4));
  EXPECT_EQ(30u + 600'010u, Stamp_Of(5));
  EXPECT_EQ(0, Damaged_Profiles::Kept_Records());
}

// At the slowest emission settings (91.5 s a profile) the slack is bounded: a stamp an
// hour ahead of a recording a third of a second old is damage, not the next profile.
TEST_F(Stamp_Clock_Time, TheSlackIsBoundedAtTheSlowestSettings) {
  Approx_TBP_us = 91'500'000;
  Program_Starts();
  Read_And_Step(10);
  After_Ms(300);
  Read_And_Step(10u + 41'550'000u);  // 4155 s on
  Close_On(2, 22);
  EXPECT_EQ("1 profile kept (block 1 record 2), the time stamps set from the profiles before",
            Damaged_Profiles::Kept_Note());
}

// The first profile of a program is judged too (once the host has seen good ones):
// the DSP's clock counts from the program's start, so a stamp an hour ahead of a
// program started a millisecond ago is damage. It takes the time of the record before it plus the host's time since (the
// memory's first record: 0), and the next good profile is taken as the program's
// first, going on from it.
TEST_F(Stamp_Clock_Time, TheFirstProfileOfAProgramIsJudged) {
  constexpr std::uint32_t Hour = 36'000'000;
  struct TCase {
    const char* Name;
    bool Memory_Starts;  // else the program starts after five records (a recovery)
  };
  for (const TCase& C : {TCase{"the memory's first record", true}, TCase{"after a recovery", false}}) {
    SCOPED_TRACE(C.Name);
    TearDown();
    SetUp();
    // Five good profiles first (the live display before Record, or the recording
    // before the recovery).
    Program_Starts();
    for (std::uint32_t Stamp : {10u, 20u, 30u, 40u, 50u}) {
      After_Ms(1);
      Read_And_Step(Stamp);
    }
    int Before = 5;
    if (C.Memory_Starts) {
      Ptr_Mem_Pro = Block_Info[1].Start_Address;
      Before = 0;
    }
    After_Ms(20);
    Program_Starts();
    After_Ms(1);
    Read_And_Step(Hour);
    After_Ms(1);
    Read_And_Step(20);
    After_Ms(1);
    Read_And_Step(30);
    Close_On(Before + 3, 22);
    const std::uint32_t First = C.Memory_Starts ? 0u : Stamp_Of(Before) + 210u;  // 21 ms after record 5
    EXPECT_EQ(First, Stamp_Of(Before + 1));
    EXPECT_EQ(First + 10u, Stamp_Of(Before + 2)) << "a millisecond later by the host's time";
    EXPECT_EQ(First + 20u, Stamp_Of(Before + 3)) << "the instrument's spacing";
    EXPECT_EQ("1 profile kept (block 1 record " + std::to_string(Before + 1) +
                  "), the time stamps set from the profiles before",
              Damaged_Profiles::Kept_Note());
  }
}

// An instrument whose clock does not start again with its program: the first profiles
// after the start leap from the program's start alike and follow one another; two
// are taken for damage, the third for the program's first, and the recording's time
// goes on with the instrument's spacing from there, forward only.
TEST_F(Stamp_Clock_Time, FirstProfilesThatFollowOneAnotherAreTheProgramsClock) {
  constexpr std::uint32_t Hour = 36'000'000;
  Program_Starts();
  for (std::uint32_t Stamp : {10u, 20u, 30u}) {
    After_Ms(1);
    Read_And_Step(Stamp);
  }
  After_Ms(20);
  Program_Starts();
  for (std::uint32_t Stamp : {Hour, Hour + 10, Hour + 20, Hour + 30}) {
    After_Ms(1);
    Read_And_Step(Stamp);
  }
  Close_On(7, 22);
  EXPECT_EQ("2 profiles kept (block 1 records 4-5), the time stamps set from the profiles before",
            Damaged_Profiles::Kept_Note());
  for (int R = 2; R <= 7; ++R) EXPECT_GT(Stamp_Of(R), Stamp_Of(R - 1)) << "record " << R;
  EXPECT_EQ(Stamp_Of(6) + 10u, Stamp_Of(7)) << "the instrument's spacing";
}

// Channels 1 and 2 acquired simultaneously, a set a millisecond: a damaged profile of
// a set is kept with the set's time (the set stays whole under one stamp), a damaged
// first channel one step after the set before; the sets after them keep the
// instrument's stamps.
TEST_F(Profile_Read_Memory, ADamagedProfileOfASimultaneousSetKeepsTheSetsTime) {
  Approx_TBP_us = 1000;
  Nb_Max_Channels = 4;
  Mpx_Mode = 2 | (1 << 30) | (1 << 4) | (1 << 5);
  Mpx_Nb_Used_Channels = 2;
  First_Orva_Curve[2] = 2;
  Start(16, 22);
  Run_Applic::Links.Mpx_Orva_Update = [](int) { return 0; };
  Reader_Returns(2);
  constexpr std::uint32_t Far = 3'900'000'000u;
  // The instrument's stamps of the two profiles of each set; set 3's second and set
  // 4's first are damaged.
  const std::uint32_t Dsp[][2] = {{110, 110}, {120, 120}, {130, Far}, {Far + 77, 140}, {150, 150}, {160, 160}};
  for (const auto& Set : Dsp) {
    TFrame().Bytes({1, 1, 1}).U32(Set[0]).Bytes({0}).Bytes({2, 2, 2}).U32(Set[1]).Bytes({0});
    ASSERT_EQ(2, Run_Applic::Get_Data_Profile());
    Uti::Point_To_Next_Profile_In_Block(Ptr_Mem_Pro, 1);
    Current_Channel = 1;
  }
  for (int r = 1; r <= 12; ++r)
    EXPECT_EQ(100u + 10u * static_cast<std::uint32_t>((r + 1) / 2), Profile_Record::Get_Time_Stamp(Record_No(r, 22)))
        << "record " << r;
  Close_On(12, 22);
  EXPECT_EQ("2 profiles kept (block 1 records 6-7), the time stamps set from the profiles before",
            Damaged_Profiles::Kept_Note());
}

// Playback decodes the record shown, reads nothing (also in the sound-speed
// measured view, whose stored measures are shown) and gives its time in TBP_Mean.
TEST_F(Profile_Read_Memory, PlaybackShowsTheStoredRecord) {
  Kel_Model = 5000;
  Cine_Mode = true;
  Measured_Data = 4;
  Sound_Speed_Mode_Fct = 3;
  Start(2, 25);
  const std::uint8_t Data[] = {2, 0, 0xC8, 5, 0xD2, 5};  // 1480, 1490 m/s
  Profile_Record::TRecord_Trailer T;
  T.Time_Stamp = 12345;
  T.No_Block = 1;
  T.Channel = 1;
  ASSERT_EQ(25, Profile_Record::Build_Record(Ptr_Mem_Pro_Base, 25, {{5, Data, 6}}, T));
  Reader_Returns(1);
  Simul = true;  // the emulation is not asked either
  EXPECT_EQ(1, Run_Applic::Get_Data_Profile());
  EXPECT_EQ(0, Reader_Calls);
  EXPECT_DOUBLE_EQ(1234.5, TBP_Mean);
  EXPECT_TRUE(Allow_Display_TBP);
  EXPECT_TRUE(Profiles_Completed);
  EXPECT_EQ(1, Nb_Available_Profiles);
  EXPECT_EQ(2, Sound_Speed_Nb_Measures);
  EXPECT_EQ(1480, Y(1, 1));
  EXPECT_EQ(1490, Y(1, 2));
  EXPECT_EQ(Ptr_Mem_Pro_Base, Ptr_Mem_Pro);
}

// The time playback shows is the record's time from its block's origin. Stamps are
// stored in 0.1 ms as a 32-bit difference from the origin, so a record taken before
// it (pre-recorded, pre-trigger) holds the wrapped difference and reads back as the
// negative time it is: 2^32 - 200 is 200 tenths before, -20 ms; 2^32 - 1 is -0.1 ms.
// After the origin both readings agree (12345 tenths: 1234.5 ms).
TEST_F(Profile_Read_Memory, PlaybackTimeCountsFromTheBlockOrigin) {
  struct Case {
    std::uint32_t Stamp;
    double Ms;
  };
  const Case Cases[] = {{12345u, 1234.5}, {0xFFFFFF38u, -20.0}, {0xFFFFFFFFu, -0.1}, {0u, 0.0}};
  Cine_Mode = true;
  Start(1, 22);
  for (const Case& C : Cases) {
    const std::uint8_t Data[] = {4, 0, 0};
    Profile_Record::TRecord_Trailer T;
    T.Time_Stamp = C.Stamp;
    T.No_Block = T.Channel = 1;
    ASSERT_EQ(22, Profile_Record::Build_Record(Ptr_Mem_Pro_Base, 22, {{0, Data, 3}}, T));
    TBP_Mean = 999;
    EXPECT_EQ(1, Run_Applic::Get_Data_Profile());
    EXPECT_DOUBLE_EQ(C.Ms, TBP_Mean) << "stamp " << C.Stamp;
  }
}

// Model 5000 group playback: each channel of the group from its record; the
// position stays on the group's first record.
TEST_F(Profile_Read_Memory, PlaybackOfAGroup) {
  Kel_Model = 5000;
  Cine_Mode = true;
  KEL5000_Mod_Fct1 = 1;
  KEL5000_Group_Mode[1] = 1;  // channels 1 and 2
  First_Orva_Curve[2] = 2;
  Start(2, 22);
  for (int i = 1; i <= 2; ++i) {
    const std::uint8_t Data[] = {static_cast<std::uint8_t>(i), 0, 0};
    Profile_Record::TRecord_Trailer T;
    T.No_Block = 1;
    T.Channel = static_cast<std::uint8_t>(i);
    Profile_Record::Build_Record(Record_No(i, 22), 22, {{0, Data, 3}}, T);
  }
  EXPECT_EQ(1, Run_Applic::Get_Data_Profile());
  const double f = CVTV();
  EXPECT_DOUBLE_EQ(f, Y(1, 1));
  EXPECT_DOUBLE_EQ(2 * f, Y(2, 1));
  EXPECT_EQ(Ptr_Mem_Pro_Base, Ptr_Mem_Pro);
}

// A recording position where no record fits (the block's last bytes) stores nothing.
TEST_F(Profile_Read_Memory, NoRoomAtThePositionStoresNothing) {
  Start(2, 22);
  Ptr_Mem_Pro = Ptr_Mem_Pro_Base + 30;
  Put_Profile(0, 1, 10);
  Reader_Returns(1);
  EXPECT_EQ(0, Run_Applic::Get_Data_Profile());
  EXPECT_EQ(0xA5, Ptr_Mem_Pro_Base[30]);
}

// The acquisition loop and the dispatcher reach the reading and the decoding
// through their link tables once installed.
TEST_F(Profile_Read_Memory, InstalledIntoTheLoopAndTheDispatcher) {
  Cine_Mode = true;
  Start(1, 22);
  Put_Profile(0, 0, 0);
  const std::uint8_t Data[] = {4, 0, 0};
  Profile_Record::TRecord_Trailer T;
  T.Time_Stamp = 70;
  T.No_Block = T.Channel = 1;
  Profile_Record::Build_Record(Ptr_Mem_Pro_Base, 22, {{0, Data, 3}}, T);
  Run_Applic::Install_Services();
  EXPECT_EQ(1, Engine_Services::Acq_Links.Get_Data_Profile());
  EXPECT_DOUBLE_EQ(7.0, TBP_Mean);
  Orva_Curves[1].Y[1] = 0;
  Execute::Links.Show_Orva_Curve(Ptr_Mem_Pro_Base, 1);
  EXPECT_DOUBLE_EQ(4 * CVTV(), Y(1, 1));
  Engine_Services::Reset_All();
  Execute::Reset_Links();
}

}  // namespace
}  // namespace Read_Test
