// Replay stepping: inside the selected block or across all blocks, for the selected
// channel or following every record's channel, by groups on model 5000, bounded when
// the chosen channel has no record; and the replay's pace (step mode, real time,
// chosen time) on a virtual clock.
#include "engine/Cine.h"
#include "engine/Run_Applic_Uti_Step.h"
#include "pack/Ny_Timer.h"
#include "platform/vcl/Forms.h"
#include "test_stepping_fixture.h"

using namespace Step_Test;
using Cine::Point_To_Next_Profile_In_CineMode;
using Cine::Point_To_Previous_Profile_In_CineMode;

namespace {

class Replay : public Stepping {
 protected:
  void SetUp() override {
    Stepping::SetUp();
    Cine_Mode = true;
  }
  // Places Ptr_Mem_Pro on area record i of block B with its counters.
  static void At(int i, int B) {
    Ptr_Mem_Pro = Rec(i);
    No_Block = B;
    const TBlock_Info& I = Block_Info[static_cast<std::size_t>(B)];
    No_Profile_In_Block = static_cast<int>((Rec(i) - I.Start_Address) / L) + 1;
    No_Profile = I.No_Start_Profile + No_Profile_In_Block - 1;
  }
  // One block of records of the given channels.
  void Block_Of_Channels(std::initializer_list<int> Channels) {
    Memory(static_cast<int>(Channels.size()), static_cast<int>(Channels.size()));
    int i = 1;
    for (int Ch : Channels) {
      Put(i, Ch, 1, 0, i);  // the record's tag is its place in the area
      ++i;
    }
  }
};

// Block selected, one channel: forwards from the last record shows the first, back
// from the first shows the last.
TEST_F(Replay, BlockSelectedTurnsRound) {
  Set_On("Btn_Cinema_Block_Selected", true);
  Block_Of_Channels({1, 1, 1});
  At(3, 1);
  Point_To_Next_Profile_In_CineMode();
  EXPECT_EQ(Ptr_Mem_Pro, Rec(1));
  EXPECT_EQ(No_Profile_In_Block, 1);
  EXPECT_EQ(No_Profile, 1);
  Point_To_Previous_Profile_In_CineMode();
  EXPECT_EQ(Ptr_Mem_Pro, Rec(3));
  EXPECT_EQ(No_Profile_In_Block, 3);
  EXPECT_EQ(No_Profile, 3);
  Point_To_Previous_Profile_In_CineMode();
  EXPECT_EQ(Ptr_Mem_Pro, Rec(2));
}

// Channels 1, 2, 3 interleaved: with the channel selected and channel 2 current each
// step moves three records; without, each step moves one and the display follows the
// record's channel (a plot set-up each time it changes).
TEST_F(Replay, ChannelSelectionSkipsOrFollows) {
  Set_On("Btn_Cinema_Block_Selected", true);
  Block_Of_Channels({1, 2, 3, 1, 2, 3});
  Set_On("Btn_Cinema_Channel_Selected", true);
  Current_Channel = 2;
  At(2, 1);
  Point_To_Next_Profile_In_CineMode();
  EXPECT_EQ(Ptr_Mem_Pro, Rec(5));
  Point_To_Next_Profile_In_CineMode();
  EXPECT_EQ(Ptr_Mem_Pro, Rec(2));
  Point_To_Previous_Profile_In_CineMode();
  EXPECT_EQ(Ptr_Mem_Pro, Rec(5));
  EXPECT_EQ(Plot_Set_Ups, 0);

  Set_On("Btn_Cinema_Channel_Selected", false);
  const int Expected_Channel[] = {3, 1, 2};
  for (int n = 0; n < 3; ++n) {
    Point_To_Next_Profile_In_CineMode();
    EXPECT_EQ(Ptr_Mem_Pro, Rec(n == 0 ? 6 : n));
    EXPECT_EQ(Current_Channel, Expected_Channel[n]);
    EXPECT_EQ(Plot_Set_Ups, n + 1);
  }
  // A record whose channel byte names no channel is shown with the current one.
  Put(3, 200, 1, 0);
  Point_To_Next_Profile_In_CineMode();
  EXPECT_EQ(Ptr_Mem_Pro, Rec(3));
  EXPECT_EQ(Current_Channel, 2);
  EXPECT_EQ(Plot_Set_Ups, 3);
}

// All blocks: forwards from the last record of the last block shows block 1's first,
// and the block button shows 1; back from there shows the last block's last.
TEST_F(Replay, AllBlocksWalkAcross) {
  Memory(4, 2);
  Block(2, 3, 2);
  Block_Info[3].Start_Address = nullptr;
  for (int i = 1; i <= 4; ++i) Put(i, 1, i <= 2 ? 1 : 2, 0, i);
  At(4, 2);
  Point_To_Next_Profile_In_CineMode();
  EXPECT_EQ(Ptr_Mem_Pro, Rec(1));
  EXPECT_EQ(No_Block, 1);
  ASSERT_FALSE(Shown_Blocks.empty());
  EXPECT_EQ(Shown_Blocks.back(), 1);
  Point_To_Previous_Profile_In_CineMode();
  EXPECT_EQ(Ptr_Mem_Pro, Rec(4));
  EXPECT_EQ(No_Block, 2);
  EXPECT_EQ(Shown_Blocks.back(), 2);
  Point_To_Previous_Profile_In_CineMode();
  EXPECT_EQ(Ptr_Mem_Pro, Rec(3));
}

// Model 5000 in group mode with groups of 3: each step moves 3 records, the channel
// selection not applied; back from the first group shows the last group.
TEST_F(Replay, GroupsOfModel5000) {
  Set_On("Btn_Cinema_Block_Selected", true);
  Set_On("Btn_Cinema_Channel_Selected", true);
  Block_Of_Channels({1, 2, 3, 1, 2, 3});
  Kel_Model = 5000;
  KEL5000_Mod_Fct1 = 1;
  Current_Group = 1;
  KEL5000_Group_Mode[1] = 2;
  Current_Channel = 2;  // no record of a group's first place is channel 2
  At(1, 1);
  Point_To_Next_Profile_In_CineMode();
  EXPECT_EQ(Ptr_Mem_Pro, Rec(4));
  Point_To_Next_Profile_In_CineMode();
  EXPECT_EQ(Ptr_Mem_Pro, Rec(1));
  Point_To_Previous_Profile_In_CineMode();
  EXPECT_EQ(Ptr_Mem_Pro, Rec(4));
  EXPECT_EQ(No_Profile_In_Block, 4);
}

// No record of the chosen channel: one turn of the block (or of the memory) and the
// position is back where it began; a record whose lengths differ stops the walk where
// it is.
TEST_F(Replay, WalksAreBoundedAndCheckLengths) {
  Set_On("Btn_Cinema_Channel_Selected", true);
  Current_Channel = 5;
  for (bool In_Block : {true, false}) {
    Set_On("Btn_Cinema_Block_Selected", In_Block);
    Block_Of_Channels({1, 2, 3});
    At(2, 1);
    Point_To_Next_Profile_In_CineMode();
    EXPECT_EQ(Ptr_Mem_Pro, Rec(2)) << In_Block;
    EXPECT_EQ(No_Profile, 2);
    Point_To_Previous_Profile_In_CineMode();
    EXPECT_EQ(Ptr_Mem_Pro, Rec(2)) << In_Block;
    TearDown();
    SetUp();
    Set_On("Btn_Cinema_Channel_Selected", true);
    Current_Channel = 5;
  }
  Set_On("Btn_Cinema_Block_Selected", true);
  Block_Of_Channels({1, 1, 1});
  Profile_Record::Put_U16(Rec(2) + L - 2, 99);  // closing length damaged
  Current_Channel = 1;
  At(2, 1);
  Point_To_Next_Profile_In_CineMode();
  EXPECT_EQ(Ptr_Mem_Pro, Rec(2));
}

// ---- pace of the replay (Next_profile_And_Action in playback) ----

constexpr Int64 kMs = 1'000'000;

class Replay_Pace : public Replay {
 protected:
  ScopedVirtualClock Clock{10'000 * kMs};
  std::unique_ptr<TNy_Timer> Timer;
  void SetUp() override {
    Replay::SetUp();
    Clock.SetStepPerRead(1000);  // 1 us per reading: a spinning wait sees time pass
    Timer = std::make_unique<TNy_Timer>();
    Waiting_Timer = Timer.get();
    Set_On("Btn_Cinema_Block_Selected", true);
    Pause = 0;  // the continuous replay steps while nothing holds it
  }
  void TearDown() override {
    Waiting_Timer = nullptr;
    Timer.reset();
    Application->SetPumpHook(nullptr);
    Replay::TearDown();
  }
  // Two records of channel 1 at the given times (0.1 ms), replay on the first; runs one
  // step and returns the virtual time it took.
  Int64 Step_Between(std::uint32_t T1, std::uint32_t T2, int& Result) {
    Memory(2, 2);
    Put(1, 1, 1, T1, 1);
    Put(2, 1, 1, T2, 2);
    At(1, 1);
    const Int64 Start = Clock.Now();
    Result = run_applic_uti::Next_profile_And_Action();
    return Clock.Now() - Start;
  }
};

// Real time (Cine_Run_Mode bits 2 and 3): the wait is the difference of the two time
// stamps, 1 ms when it is negative, at most 10 s. 20 ms: 100.0 -> 120.0 ms; -5 ms:
// 100.0 -> 95.0; 15 s: 0 -> 15000.0 ms.
TEST_F(Replay_Pace, RealTimeFollowsTheTimeStamps) {
  struct TCase {
    std::uint32_t T1, T2;
    Int64 Wait_ms;
  };
  for (const TCase C : {TCase{1000, 1200, 20}, TCase{1000, 950, 1}, TCase{0, 150000, 10000}}) {
    Cine_Run_Mode = 12;
    int R = 1;
    const Int64 Took = Step_Between(C.T1, C.T2, R);
    EXPECT_EQ(R, 0);
    EXPECT_GE(Took, C.Wait_ms * kMs) << C.T2;
    EXPECT_LT(Took, (C.Wait_ms + 3) * kMs) << C.T2;
    EXPECT_EQ(Ptr_Mem_Pro, Rec(2));
    EXPECT_DOUBLE_EQ(Cine_Previous_TBP, C.T1 * 0.1);
    EXPECT_EQ(Caption("Lbl_Buffer_Status"), "Memory : Full ");
    TearDown();
    SetUp();
  }
}

// A stamp is a 32-bit count of 0.1 ms: a record before the recording's origin
// (pre-recorded, or an instrument's clock started again) wrapped round below 0, and a
// step to it or from it is a step back or a small step on, not a jump of 119 hours.
// -10 ms after 50 ms: back, 1 ms; 10 ms after -10 ms: 20 ms; across the middle of the
// count, 3.2 ms on: 3 ms.
TEST_F(Replay_Pace, RealTimeTakesAStampBelowTheOriginAsBefore) {
  struct TCase {
    std::uint32_t T1, T2;
    Int64 Wait_ms;
  };
  for (const TCase C : {TCase{500, 0xFFFFFF9Cu, 1}, TCase{0xFFFFFF9Cu, 100, 20}, TCase{0x7FFFFFF0u, 0x80000010u, 3}}) {
    Cine_Run_Mode = 12;
    int R = 1;
    const Int64 Took = Step_Between(C.T1, C.T2, R);
    EXPECT_EQ(R, 0);
    EXPECT_GE(Took, C.Wait_ms * kMs) << C.T1 << " -> " << C.T2;
    EXPECT_LT(Took, (C.Wait_ms + 3) * kMs) << C.T1 << " -> " << C.T2;
    EXPECT_EQ(Ptr_Mem_Pro, Rec(2));
    TearDown();
    SetUp();
  }
}

// Real time over all blocks: another block's first record starts the replay's time
// again, whatever lies between the blocks (a recovery's 38 s that a file of an earlier
// version kept, an instrument started again, 100 ms before the origin): no wait.
TEST_F(Replay_Pace, RealTimeStartsAgainInAnotherBlock) {
  for (const std::uint32_t Next_Block_Starts : {384140u, 0xFFFFFC18u}) {
    Set_On("Btn_Cinema_Block_Selected", false);
    Cine_Run_Mode = 12;
    Memory(3, 2);
    Block(2, 3, 1);
    Block_Info[3].Start_Address = nullptr;
    Put(1, 1, 1, 0, 1);
    Put(2, 1, 1, 50, 2);
    Put(3, 1, 2, Next_Block_Starts, 3);
    At(2, 1);
    const Int64 Start = Clock.Now();
    EXPECT_EQ(run_applic_uti::Next_profile_And_Action(), 0);
    const Int64 Took = Clock.Now() - Start;
    EXPECT_EQ(Ptr_Mem_Pro, Rec(3));
    EXPECT_EQ(No_Block, 2);
    EXPECT_LT(Took, 3 * kMs) << Next_Block_Starts << ": the step took " << Took / kMs << " ms";
    TearDown();
    SetUp();
  }
}

// The operator changes the pace or the place while the replay waits (a jump of 15 s in
// real time, or a chosen time of 100 s): the wait ends at once, without a command, and
// the replay goes on as now set.
TEST_F(Replay_Pace, AChangeOfPaceOrPlaceEndsTheWait) {
  struct TCase {
    const char* Change;
    int Run_Mode;
    std::function<void()> Do;
  };
  const TCase Cases[] = {
      {"the chosen time instead of real time", 12, [] { Cine_Run_Mode &= ~8; }},
      {"real time instead of the chosen time", 0, [] { Cine_Run_Mode |= 12; }},
      {"another chosen time", 0, [] { Cine_Waiting_Time = 20; }},
      {"step mode, the replay stopped on its profile", 12, [] { Pause = No_Profile; }},
      {"a block chosen", 0, [] { Ptr_Mem_Pro = Rec(1); }},
  };
  for (const TCase& C : Cases) {
    Cine_Run_Mode = C.Run_Mode;
    Cine_Waiting_Time = 100000;
    Application->SetPumpHook([&C](long n) {
      if (n == 5) C.Do();
    });
    int R = 1;
    const Int64 Took = Step_Between(0, 150000, R);
    EXPECT_EQ(R, 0) << C.Change;
    EXPECT_EQ(Execution_Code, 0) << C.Change;
    EXPECT_LT(Took, 100 * kMs) << C.Change << ": the wait took " << Took / kMs << " ms";
    Pause = 0;
    TearDown();
    SetUp();
  }
}

// Chosen time: step, then Cine_Waiting_Time. Step mode: a negative period waits its
// absolute value and steps back (from record 1, round to record 2); 0 stays still
// without waiting.
TEST_F(Replay_Pace, ChosenTimeAndStepMode) {
  struct TCase {
    int Run_Mode, Waiting_Time, Step_Speed;
    Int64 Wait_ms;
    int Place;
  };
  for (const TCase C : {TCase{0, 50, 0, 50, 2}, TCase{1, 0, -30, 30, 2}, TCase{1, 0, 40, 40, 2}, TCase{1, 0, 0, 0, 1}}) {
    Cine_Run_Mode = C.Run_Mode;
    Cine_Waiting_Time = C.Waiting_Time;
    Cine_Step_Speed_ms = C.Step_Speed;
    int R = 1;
    const Int64 Took = Step_Between(0, 0, R);
    EXPECT_EQ(R, 0);
    EXPECT_GE(Took, C.Wait_ms * kMs) << C.Step_Speed;
    EXPECT_LT(Took, (C.Wait_ms + 3) * kMs) << C.Step_Speed;
    EXPECT_EQ(Ptr_Mem_Pro, Rec(C.Place)) << C.Step_Speed;
    TearDown();
    SetUp();
  }
}

// A command pressed during the wait ends it: -6, the command kept.
TEST_F(Replay_Pace, CommandDuringTheWaitAborts) {
  Cine_Run_Mode = 0;
  Cine_Waiting_Time = 500;
  Application->SetPumpHook([](long n) {
    if (n == 3) Execution_Code = 27;
  });
  int R = 0;
  const Int64 Took = Step_Between(0, 0, R);
  EXPECT_EQ(R, -6);
  EXPECT_EQ(Execution_Code, 27);
  EXPECT_LT(Took, 100 * kMs);
}

}  // namespace
