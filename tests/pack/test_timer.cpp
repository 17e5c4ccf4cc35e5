// TNy_Timer on the virtual clock with a scripted message pump.
#include <gtest/gtest.h>

#include "pack/Ny_Timer.h"
#include "platform/vcl/Forms.h"
#include "platform/win/Termination.h"
#include "platform/win/Windows.h"

namespace {

constexpr Int64 kUs = 1000;  // nanoseconds
constexpr Int64 kMs = 1000 * kUs;

class TimerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Application->SetPumpHook([this](long n) { Pump(n); });
    Clock.SetStepPerRead(1 * kUs);  // a spinning loop sees time pass
  }
  void TearDown() override { Application->SetPumpHook(nullptr); }
  // The scripted pump: runs OnPump (a handler of the window) at each pump point.
  void Pump(long n) {
    if (OnPump) OnPump(n);
  }
  std::function<void(long)> OnPump;
  ScopedVirtualClock Clock{10'000 * kMs};
};

TEST_F(TimerTest, CounterModeSettings) {
  TNy_Timer t;
  EXPECT_TRUE(t.Performance_Method());
  EXPECT_EQ(t.Resolution(), 100'000u);  // 10 MHz: 100 ns = 100,000 ps
  EXPECT_TRUE(t.Stopped());
  EXPECT_FALSE(t.Waiting());
  TNy_Timer tick(nullptr, true);
  EXPECT_FALSE(tick.Performance_Method());
  EXPECT_EQ(tick.Resolution(), 1'000'000'000u);  // one millisecond
}

TEST_F(TimerTest, ShortWaitsReturnAtOnceWithoutReadingTheTime) {
  TNy_Timer t;
  TNy_Timer tick(nullptr, true);
  const long reads = Clock.Reads();
  EXPECT_EQ(t.wait(0, false, nullptr), 0);
  EXPECT_EQ(tick.wait(999, true, nullptr), 0);  // below one tick
  EXPECT_EQ(Clock.Reads(), reads);
  EXPECT_EQ(Application->PumpPoints(), 0);
  EXPECT_FALSE(t.Waiting());
  EXPECT_FALSE(tick.Waiting());
}

TEST_F(TimerTest, TickCountWaitOf1500usLastsOneTick) {
  TNy_Timer tick(nullptr, true);
  Clock.SetStepPerRead(100 * kUs);
  const Int64 start = Clock.Now();
  EXPECT_EQ(tick.wait(1500, false, nullptr), 0);
  // 1500 us = 1 whole tick: the wait ends at the first reading one tick after its
  // start reading, and the clock then stands one step further.
  EXPECT_EQ(Clock.Now() - start, 1 * kMs + 100 * kUs);
  EXPECT_EQ(Clock.Sleeps(), 0);  // too short to rest
}

TEST_F(TimerTest, PlainWaitRunsItsWholeDurationAndRestsForTheBulk) {
  TNy_Timer t;
  int code = 6;  // a pending command does not shorten a plain wait
  const Int64 start = Clock.Now();
  EXPECT_EQ(t.wait(5000, false, &code), 0);
  EXPECT_EQ(t.wait(5000, false, nullptr), 0);
  const Int64 elapsed = Clock.Now() - start;
  EXPECT_GE(elapsed, 10 * kMs);
  EXPECT_LT(elapsed, 10 * kMs + 20 * kUs);  // only the spin's last readings beyond
  // Each wait slept all but about its last millisecond.
  EXPECT_EQ(Clock.Sleeps(), 2);
  EXPECT_GE(Clock.SleptNs(), 2 * 3900 * kUs);
  EXPECT_EQ(Application->PumpPoints(), 0);
  EXPECT_FALSE(t.Waiting());
}

// A plain wait sleeps all but its last 200 us and spins only on those: with one
// microsecond per reading of the virtual clock, about 200 readings.
TEST_F(TimerTest, PlainWaitSpinsOnlyItsLast200us) {
  TNy_Timer t;
  const long reads = Clock.Reads();
  EXPECT_EQ(t.wait(5000, false, nullptr), 0);
  EXPECT_EQ(Clock.Sleeps(), 1);
  EXPECT_GE(Clock.SleptNs(), 4800 * kUs - 5 * kUs);
  EXPECT_LE(Clock.SleptNs(), 4800 * kUs);
  EXPECT_LE(Clock.Reads() - reads, 210);
}

// The longest legal wait for a profile, 512 + 16 emissions of 100 ms (52.8 s): a close
// posted before it or a termination request ends it within 100 ms; another command
// does not shorten it, and it rests in slices of at most 100 ms.
TEST_F(TimerTest, LongPlainWaitEndsOnACloseOrATerminationWithin100ms) {
  constexpr Cardinal Longest = 528 * 100'000;
  TNy_Timer t;
  int code = TNy_Timer::Close_Code;
  Int64 start = Clock.Now();
  EXPECT_EQ(t.wait(Longest, false, &code), TNy_Timer::Close_Code);
  EXPECT_LE(Clock.Now() - start, 100 * kMs + 10 * kUs);
  EXPECT_FALSE(t.Waiting());

  code = 0;
  Request_Termination();
  start = Clock.Now();
  EXPECT_EQ(t.wait(Longest, false, &code), TNy_Timer::Close_Code);
  EXPECT_LE(Clock.Now() - start, 100 * kMs + 10 * kUs);
  // Taken once: the next wait runs normally (here 1 s), whatever the session asked.
  start = Clock.Now();
  EXPECT_EQ(t.wait(1'000'000, false, &code), 0);
  EXPECT_GE(Clock.Now() - start, 1000 * kMs);
  Request_Termination();
  start = Clock.Now();
  EXPECT_EQ(t.wait(Longest, true, nullptr), TNy_Timer::Close_Code);  // a pumping wait too
  EXPECT_LE(Clock.Now() - start, 10 * kUs);
  Clear_Termination_Request();

  code = 6;
  const long sleeps = Clock.Sleeps();
  start = Clock.Now();
  EXPECT_EQ(t.wait(Longest, false, &code), 0);
  EXPECT_GE(Clock.Now() - start, Int64{Longest} * kUs);
  // 52.8 s less the 200 us spun, in slices of 100 ms: 528 sleeps.
  EXPECT_EQ(Clock.Sleeps() - sleeps, 528);
}

TEST_F(TimerTest, PendingCommandEndsAPumpingWaitAfterOnePass) {
  TNy_Timer t;
  int code = 12;
  EXPECT_EQ(t.wait(1'000'000, true, &code), 12);
  EXPECT_EQ(Application->PumpPoints(), 1);
  EXPECT_FALSE(t.Waiting());
}

TEST_F(TimerTest, CommandPostedByAHandlerEndsTheWait) {
  TNy_Timer t;
  int code = 0;
  bool waitingInside = false;
  OnPump = [&](long n) {
    waitingInside = t.Waiting();
    if (n == 5) code = 2;
  };
  EXPECT_EQ(t.wait(20'000, true, &code), 2);
  EXPECT_TRUE(waitingInside);
  EXPECT_FALSE(t.Waiting());
  EXPECT_EQ(Application->PumpPoints(), 5);
  // Passes 1 to 4 each rested 1 ms (far from the end), pass 5 returned at once.
  EXPECT_EQ(Clock.Sleeps(), 4);
  EXPECT_EQ(Clock.SleptNs(), 4 * kMs);
}

TEST_F(TimerTest, PumpingWaitWithoutCommandRunsToTheEnd) {
  TNy_Timer t;
  const Int64 start = Clock.Now();
  EXPECT_EQ(t.wait(3000, true, nullptr), 0);  // a nil Ptr reads as no command
  EXPECT_GE(Clock.Now() - start, 3 * kMs);
  EXPECT_LT(Clock.Now() - start, 3 * kMs + 20 * kUs);
  EXPECT_GE(Application->PumpPoints(), 1);
}

TEST_F(TimerTest, NestedWaitMovesTheOuterStart) {
  TNy_Timer t;
  int code = 0;
  Int64 innerStart = 0;
  OnPump = [&](long n) {
    if (n == 1) {
      innerStart = Clock.Now();
      t.wait(2000, false, nullptr);
    }
  };
  const Int64 start = Clock.Now();
  EXPECT_EQ(t.wait(5000, true, &code), 0);
  // The outer wait ends its full 5 ms after the inner wait began, not after its own start.
  EXPECT_GE(Clock.Now() - innerStart, 5 * kMs);
  EXPECT_LT(Clock.Now() - innerStart, 5 * kMs + 20 * kUs);
  EXPECT_GT(Clock.Now() - start, 5 * kMs);
}

TEST_F(TimerTest, StopwatchKeepsTheLastValue) {
  TNy_Timer t;
  Clock.SetStepPerRead(0);
  t.Start();
  EXPECT_FALSE(t.Stopped());
  Clock.Advance(2500 * kUs);
  EXPECT_EQ(t.Delta_Time_us(), 2500u);
  Clock.Advance(500 * kUs);
  EXPECT_EQ(t.Stop(), 3000u);
  EXPECT_TRUE(t.Stopped());
  Clock.Advance(7 * kMs);
  const long reads = Clock.Reads();
  EXPECT_EQ(t.Stop(), 0u);  // already stopped: nothing changes
  EXPECT_EQ(t.Delta_Time_us(), 3000u);
  EXPECT_EQ(Clock.Reads(), reads);  // the stored value, no reading
}

TEST_F(TimerTest, ElapsedTimeDoesNotWrapAfter71Minutes) {
  TNy_Timer t;
  Clock.SetStepPerRead(0);
  t.Start();
  Clock.Advance(Int64{2} * 3600 * 1000 * kMs);  // two hours: 7.2e9 us > 2^32 us
  EXPECT_EQ(t.Delta_Time_us(), 7'200'000'000u);
  Clock.Advance(1 * kMs);
  EXPECT_EQ(t.Delta_Time_us(), 7'200'001'000u);
  // The 0.1 ms time stamp a caller derives keeps growing.
  EXPECT_EQ(static_cast<Cardinal>(t.Delta_Time_us() / 100), 72'000'010u);
}

TEST_F(TimerTest, WaitResetsTheStopwatchStart) {
  TNy_Timer t;
  t.Start();
  Clock.Advance(50 * kMs);
  t.wait(1000, false, nullptr);
  // Measured from the start of the wait: about 1 ms, not 51 ms.
  EXPECT_LT(t.Delta_Time_us(), 1100u);
  EXPECT_GE(t.Delta_Time_us(), 1000u);
}

TEST(TimerCount, ModesReadTheirTimeBase) {
  ScopedVirtualClock clock(3 * kMs * 1000 + 250 * kUs);  // 3.00025 s
  EXPECT_EQ(GetTimerCount(true), 30'002'500);  // 100 ns counts
  EXPECT_EQ(GetTimerCount(false), 3000);       // milliseconds
}

}  // namespace
