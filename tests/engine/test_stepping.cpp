// Stepping after each profile: the block's ring, the end of a recording, the end of
// the pre-recording, the raw IQ bar, the PRF sweep, the external trigger's pre-trigger
// ring and the multiplexer's sequences.
#include "engine/Run_Applic_Uti_Step.h"
#include "test_stepping_fixture.h"

using namespace Step_Test;
using run_applic_uti::Next_profile_And_Action;

namespace {

// A ring of 4 records: the 4th step turns round to the first record and the memory
// reads full; pre-recording goes on, recording stops with 27 exactly at that step, and
// a pending "close" (1) survives it.
TEST_F(Stepping, RingWrapsAndRecordingStopsAtTheWrap) {
  struct TCase {
    bool Recording;
    int Pending;
    int Result_At_Wrap, Code_At_Wrap;
  };
  for (const TCase C : {TCase{false, 0, 0, 0}, TCase{true, 0, -6, 27}, TCase{true, 1, -6, 1}}) {
    Memory(4, 4);
    Record_future = C.Recording;
    Execution_Code = C.Pending;
    for (int i = 1; i <= 3; ++i) {
      Put(i, 1, 1, 10 * i);
      EXPECT_EQ(Next_profile_And_Action(), 0);
      EXPECT_EQ(Ptr_Mem_Pro, Rec(i + 1));
      EXPECT_EQ(Caption("Lbl_Buffer_Status"), "Memory : Filling ");
    }
    Put(4, 1, 1, 40);
    EXPECT_EQ(Next_profile_And_Action(), C.Result_At_Wrap);
    EXPECT_EQ(Execution_Code, C.Code_At_Wrap);
    EXPECT_EQ(Ptr_Mem_Pro, Rec(1));
    EXPECT_TRUE(Block_Buffer_Profile_Full);
    EXPECT_EQ(Caption("Lbl_Buffer_Status"), "Memory : Full ");
    TearDown();
    SetUp();
  }
}

// With 3 pre-recorded profiles the record button becomes "Record" when the 3rd
// profile of the block is held (the check comes before the step), and the bar is laid
// out again once with the buttons' captions; later profiles change nothing.
TEST_F(Stepping, PreRecordingEndsOnceTheProfilesAreHeld) {
  Memory(6, 6);
  Pre_Recorded_Nb_Profiles = 3;
  Button(Form.get(), "Btn_Recorder_Pause")->SetCaption("Pause");
  Button(Form.get(), "Btn_Recorder_ClearAll")->SetCaption("Clear and restart");
  for (int i = 1; i <= 5; ++i) {
    Put(i, 1, 1, i);
    ASSERT_EQ(Next_profile_And_Action(), 0);
    EXPECT_EQ(Caption("Btn_Recorder_Record"), i < 3 ? "" : "Record") << i;
    EXPECT_EQ(Bars.size(), i < 3 ? 0u : 1u) << i;
  }
  EXPECT_EQ(Bars[0], "Pause/Record//Clear and restart/");
}

// Raw IQ: the pause and store buttons read "Acquire a new block" and "Store".
TEST_F(Stepping, RawIqBar) {
  Memory(2, 2);
  Measured_Data = 29;
  Put(1, 1, 1, 0);
  EXPECT_EQ(Next_profile_And_Action(), 0);
  EXPECT_EQ(Caption("Btn_Recorder_Pause"), "Acquire a new block");
  EXPECT_EQ(Caption("Btn_Recorder_Store"), "Store");
  ASSERT_EQ(Bars.size(), 1u);
  EXPECT_EQ(Bars[0], "Acquire a new block//Store//");
}

// PRF sweep from 100 to 200 us in steps of 10: 110 .. 200, then 210 exceeds the end
// and the sweep turns to 200 - 10 = 190, down to 100, then 90 is below the start and
// it turns to 100 + 10 = 110. Every change posts 4 and shows "<value> us".
TEST_F(Stepping, PrfSweepTurnsAtItsEnds) {
  Memory(2, 2);
  Prf_Periode_us_Sweep_Mode = true;
  Prf_Search_Arte_Start = 100;
  Prf_Search_Arte_End = 200;
  Prf_Search_Arte_Inc = 10;
  Prf_Periode_us_Sweep = 100;
  Prf_Periode_us = 100;
  std::vector<int> Expected;
  for (int v = 110; v <= 200; v += 10) Expected.push_back(v);
  for (int v = 190; v >= 100; v -= 10) Expected.push_back(v);
  Expected.push_back(110);
  for (int v : Expected) {
    Execution_Code = 0;
    EXPECT_EQ(Next_profile_And_Action(), -6);
    EXPECT_EQ(Prf_Periode_us, v);
    EXPECT_EQ(Execution_Code, 4);
    EXPECT_EQ(Caption("Lbl_Prf_Sweep_Value"), std::to_string(v) + " us");
  }
  EXPECT_EQ(Ptr_Mem_Pro, Rec(1));  // the position does not move while the period changes
  // A step too small to change the rounded period: the profile is stepped normally.
  Prf_Search_Arte_Inc = 0.4;  // 110.4 rounds to 110
  Execution_Code = 0;
  Put(1, 1, 1, 0);
  EXPECT_EQ(Next_profile_And_Action(), 0);
  EXPECT_EQ(Execution_Code, 0);
  EXPECT_EQ(Ptr_Mem_Pro, Rec(2));
}

// External trigger, 3 pre-trigger and 4 triggered profiles. Block 1 is the ring of 3
// pre-trigger records. Profiles 1..4 fill places 1, 2, 3, 1 while waiting; profile 5
// (place 2) is the edge. The ring is rotated: from place 3 (the oldest) the records
// 3, 4, 5 go to places 1..3; the time origin is the edge's record, now at the block's
// start + (3 - 1) x L; the next profile goes to place 4, the block ends after 3 + 4
// records, the counters read 4. Profiles 6..9 fill places 4..7 and the turn after
// place 7 completes the record (27).
TEST_F(Stepping, TriggerRotatesThePreTriggerRingAndTakesTheEdgeAsTimeOrigin) {
  Memory(7, 3);
  Trigger_Mode = 2 | 8;
  Pre_Trigger_Nb_Profiles = 3;
  Trigger_Nb_Profiles = 4;
  const int Places[] = {1, 2, 3, 1};
  for (int k = 1; k <= 4; ++k) {
    ASSERT_EQ(Ptr_Mem_Pro, Rec(Places[k - 1])) << k;
    Put(Places[k - 1], 1, 1, 10 * k, k);
    ASSERT_EQ(Next_profile_And_Action(), 0);
  }
  ASSERT_EQ(Ptr_Mem_Pro, Rec(2));
  Put(2, 1, 1, 50, 5);
  Trigger_Mode = (Trigger_Mode & ~8) | (1 << 16);
  ASSERT_EQ(Next_profile_And_Action(), 0);
  EXPECT_EQ(Tag(Rec(1)), 3);
  EXPECT_EQ(Tag(Rec(2)), 4);
  EXPECT_EQ(Tag(Rec(3)), 5);
  EXPECT_EQ(Ptr_Mem_Pro_Stamp_Origin, Block_Info[1].Start_Address + 2 * L);
  EXPECT_EQ(Ptr_Mem_Pro, Rec(4));
  EXPECT_EQ(Block_Info[1].End_Address, Rec(1) + 7 * L - 1);
  EXPECT_EQ(No_Profile, 4);
  EXPECT_EQ(No_Profile_In_Block, 4);
  EXPECT_FALSE(Block_Buffer_Profile_Full);
  EXPECT_EQ(Trigger_Mode & (1 << 16), 0);
  ASSERT_EQ(Bars.size(), 1u);
  EXPECT_EQ(Bars[0], "////");
  for (int k = 6; k <= 9; ++k) {
    ASSERT_EQ(Ptr_Mem_Pro, Rec(k - 2));
    Put(k - 2, 1, 1, 10 * k, k);
    EXPECT_EQ(Next_profile_And_Action(), k < 9 ? 0 : -6) << k;
  }
  EXPECT_EQ(Execution_Code, 27);
  EXPECT_EQ(Tag(Rec(3)), 5);  // nothing of the recording overwritten
}

// Without pre-trigger profiles the triggered record starts where the edge was seen:
// the origin is that record and the position stays. An edge before the ring has
// turned, on the ring's last place: the pre-trigger records stay where they are, the
// origin is the block's start and the record goes on after them (the ring does not
// turn back over them).
TEST_F(Stepping, TriggerEdgeWithoutPreTriggerAndBeforeTheRingTurned) {
  Memory(6, 2);
  Trigger_Mode = 2 | (1 << 16);
  Trigger_Nb_Profiles = 2;
  Put(1, 1, 1, 0);
  EXPECT_EQ(Next_profile_And_Action(), 0);
  EXPECT_EQ(Ptr_Mem_Pro_Stamp_Origin, Rec(1));
  EXPECT_EQ(Ptr_Mem_Pro, Rec(1));

  TearDown();
  SetUp();
  Memory(6, 2);
  Trigger_Mode = 2;
  Pre_Trigger_Nb_Profiles = 2;
  Trigger_Nb_Profiles = 3;
  Put(1, 1, 1, 0, 1);
  Put(2, 1, 1, 0, 2);
  Ptr_Mem_Pro = Rec(2);
  No_Profile = No_Profile_In_Block = 2;
  Trigger_Mode |= 1 << 16;
  EXPECT_EQ(Next_profile_And_Action(), 0);
  EXPECT_EQ(Ptr_Mem_Pro_Stamp_Origin, Rec(1));
  EXPECT_EQ(Ptr_Mem_Pro, Rec(3));
  EXPECT_EQ(Block_Info[1].End_Address, Rec(3) + 3 * L - 1);
  EXPECT_EQ(No_Profile, 3);
  EXPECT_EQ(No_Profile_In_Block, 3);
  EXPECT_FALSE(Block_Buffer_Profile_Full);
}

class Multiplexer_Stepping : public Stepping {
 protected:
  // Sequential multiplexing of channels 1 and 3 (one profile each), 3 sequences of
  // 2 records, one block per sequence.
  void Start_Sequences(bool Stop_After_Last) {
    Memory(6, 2);
    Mpx_Mode = 2 | (1 << 4) | (1 << 6) | (Stop_After_Last ? 1 : 0);
    Mpx_Nb_Sequences = 3;
    Current_Channel = 1;
  }
  // The instrument's profile at the current place, then its request for the next
  // channel.
  int Profile(int Tag_Value) {
    Put(Index(Ptr_Mem_Pro), Current_Channel, No_Block, 0, Tag_Value);
    Mpx_Change_Channel_Requested = true;
    return Next_profile_And_Action();
  }
};

// Three sequences fill blocks 1..3; the fourth goes to block 1 with the memory full
// and the bar "Pause" / "Record" / "Clear and restart"; the fifth to block 2.
TEST_F(Multiplexer_Stepping, SequencesRollOverToBlockOne) {
  Start_Sequences(false);
  for (int s = 1; s <= 3; ++s) {
    EXPECT_EQ(No_Block, s);
    EXPECT_EQ(Ptr_Mem_Pro, Rec(2 * s - 1));
    ASSERT_EQ(Profile(10 * s + 1), 0);
    EXPECT_EQ(Current_Channel, 3);
    EXPECT_EQ(Ptr_Mem_Pro, Rec(2 * s));
    EXPECT_FALSE(Mpx_Change_Channel_Requested);
    ASSERT_EQ(Profile(10 * s + 3), 0);
    EXPECT_EQ(Current_Channel, 1);
  }
  EXPECT_EQ(No_Block, 1);
  EXPECT_EQ(Ptr_Mem_Pro, Rec(1));
  EXPECT_TRUE(Block_Buffer_Profile_Full);
  EXPECT_EQ(Caption("Lbl_Buffer_Status"), "Memory : Full ");
  EXPECT_EQ(Block_Info[4].Start_Address, nullptr);
  EXPECT_EQ(Block_Info[3].Nb_Profiles, 2);
  ASSERT_FALSE(Bars.empty());
  EXPECT_EQ(Bars.back(), "Pause/Record//Clear and restart/");
  EXPECT_EQ(Execution_Code, 0);
  // Fourth sequence in block 1, fifth in block 2.
  ASSERT_EQ(Profile(41), 0);
  ASSERT_EQ(Profile(43), 0);
  EXPECT_EQ(No_Block, 2);
  EXPECT_EQ(Ptr_Mem_Pro, Rec(3));
  EXPECT_EQ(Tag(Rec(1)), 41);
  EXPECT_EQ(Tag(Rec(2)), 43);
  EXPECT_EQ(Tag(Rec(5)), 31);  // the third sequence is still there
}

// With "stop after the last sequence" the end of the third sequence posts 27; a
// pending "close" stays.
TEST_F(Multiplexer_Stepping, LastSequenceStops) {
  for (int Pending : {0, 1}) {
    Start_Sequences(true);
    for (int s = 1; s <= 2; ++s) {
      ASSERT_EQ(Profile(1), 0);
      ASSERT_EQ(Profile(3), 0);
    }
    ASSERT_EQ(Profile(1), 0);
    Execution_Code = Pending;
    EXPECT_EQ(Profile(3), -6);
    EXPECT_EQ(Execution_Code, Pending == 1 ? 1 : 27);
    TearDown();
    SetUp();
  }
}

// Multiplexer with the trigger, 3 pre-trigger profiles, still waiting: when the 4th
// record is written (No_Profile = 3 + 1), the latest 3 (places 2..4) go to the block's
// start, and the next profile comes after them at place 4, so the latest pre-trigger
// profile is kept.
TEST_F(Multiplexer_Stepping, WaitingRingKeepsTheLatestPreTriggerProfiles) {
  Memory(8, 8);
  Mpx_Mode = 2 | (1 << 4);
  Trigger_Mode = 2 | 8;
  Pre_Trigger_Nb_Profiles = 3;
  for (int k = 1; k <= 4; ++k) {
    Put(Index(Ptr_Mem_Pro), 1, 1, k, k);
    ASSERT_EQ(Next_profile_And_Action(), 0);
  }
  EXPECT_EQ(Tag(Rec(1)), 2);
  EXPECT_EQ(Tag(Rec(2)), 3);
  EXPECT_EQ(Tag(Rec(3)), 4);
  EXPECT_EQ(Ptr_Mem_Pro, Rec(4));
  EXPECT_EQ(No_Profile, 4);
  Put(4, 1, 1, 5, 5);
  ASSERT_EQ(Next_profile_And_Action(), 0);
  EXPECT_EQ(Tag(Rec(1)), 3);
  EXPECT_EQ(Tag(Rec(2)), 4);
  EXPECT_EQ(Tag(Rec(3)), 5);

  // One pre-trigger profile: the latest goes to place 1 each time, the next to place 2.
  TearDown();
  SetUp();
  Memory(8, 8);
  Mpx_Mode = 2 | (1 << 4);
  Trigger_Mode = 2 | 8;
  Pre_Trigger_Nb_Profiles = 1;
  for (int k = 1; k <= 4; ++k) {
    Put(Index(Ptr_Mem_Pro), 1, 1, k, k);
    ASSERT_EQ(Next_profile_And_Action(), 0);
    EXPECT_EQ(Tag(Rec(1)), k);
    EXPECT_EQ(Ptr_Mem_Pro, Rec(2));
  }
}

}  // namespace
