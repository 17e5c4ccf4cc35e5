// Counter, tick count and sleeping on the virtual clock; memory reservation budget.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/win/Windows.h"

namespace {

TEST(WinTime, CounterAndTickCountFollowTheVirtualClock) {
  ScopedVirtualClock clock(5'000'000'000);  // 5 s
  Int64 f = 0, c = 0;
  ASSERT_TRUE(QueryPerformanceFrequency(&f));
  EXPECT_EQ(f, 10'000'000);  // one count = 100 ns
  ASSERT_TRUE(QueryPerformanceCounter(&c));
  EXPECT_EQ(c, 50'000'000);  // 5 s / 100 ns
  EXPECT_EQ(GetTickCount(), 5000u);

  clock.Advance(1'500'000);  // 1.5 ms
  QueryPerformanceCounter(c);
  EXPECT_EQ(c, 50'015'000);
  EXPECT_EQ(GetTickCount(), 5001u);  // whole milliseconds, cut

  Sleep(20);  // passes at once on the virtual clock
  EXPECT_EQ(GetTickCount(), 5021u);
  SleepMicroseconds(250);
  EXPECT_EQ(clock.Sleeps(), 2);
  EXPECT_EQ(clock.SleptNs(), 20'250'000);

  clock.SetStepPerRead(100);  // every reading now moves time by one count
  Int64 a = 0, b = 0;
  QueryPerformanceCounter(a);
  QueryPerformanceCounter(b);
  EXPECT_EQ(b - a, 1);
}

TEST(WinTime, TickCountWrapsAfter32BitsButTheWideOneDoesNot) {
  const Int64 ms = (Int64{1} << 32) + 5;
  ScopedVirtualClock clock(ms * 1'000'000);
  EXPECT_EQ(GetTickCount(), 5u);
  EXPECT_EQ(GetTickCount64(), static_cast<std::uint64_t>(ms));
}

TEST(WinTime, RealClockDoesNotGoBackwards) {
  ASSERT_EQ(InstalledVirtualClock(), nullptr);
  Int64 a = 0, b = 0;
  QueryPerformanceCounter(a);
  SleepMicroseconds(10);
  QueryPerformanceCounter(b);
  EXPECT_GE(b, a);
}

class WinMemory : public ::testing::Test {
 protected:
  static constexpr std::size_t MiB = 1u << 20;
  void TearDown() override { SetVirtualAllocBudget(0); }
};

TEST_F(WinMemory, ReservationIsZeroedAndWritable) {
  EXPECT_EQ(VirtualAllocBudget(), PhysicalMemoryBytes() / 2);  // the default budget
  auto* p = static_cast<unsigned char*>(VirtualAlloc(nullptr, 3 * MiB + 1, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE));
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p[0], 0);
  EXPECT_EQ(p[3 * MiB], 0);  // the last byte asked for
  p[0] = 7;
  p[3 * MiB] = 9;
  EXPECT_EQ(VirtualAllocReserved() % 4096, 0u);  // whole pages
  EXPECT_TRUE(VirtualFree(p, 0, MEM_RELEASE));
  EXPECT_EQ(VirtualAllocReserved(), 0u);
}

TEST_F(WinMemory, BudgetRefusalAndTheHalvingPath) {
  SetVirtualAllocBudget(64 * MiB);
  void* first = VirtualAlloc(nullptr, 48 * MiB, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
  ASSERT_NE(first, nullptr);
  // 16 MiB of the budget remain: 48 and 24 are refused, 12 is the first size that fits.
  std::size_t size = 48 * MiB;
  void* second = nullptr;
  int tries = 0;
  while (!(second = VirtualAlloc(nullptr, size, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE))) {
    size /= 2;
    ++tries;
    ASSERT_LT(tries, 10);
  }
  EXPECT_EQ(size, 12 * MiB);
  EXPECT_EQ(tries, 2);
  EXPECT_EQ(VirtualAllocReserved(), 60 * MiB);
  // Releasing gives the budget back.
  EXPECT_TRUE(VirtualFree(first, 0, MEM_RELEASE));
  EXPECT_TRUE(VirtualFree(second, 0, MEM_RELEASE));
  void* again = VirtualAlloc(nullptr, 64 * MiB, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
  EXPECT_NE(again, nullptr);
  EXPECT_TRUE(VirtualFree(again, 0, MEM_RELEASE));
}

TEST_F(WinMemory, ReserveThenCommitAndDecommit) {
  auto* base = static_cast<unsigned char*>(VirtualAlloc(nullptr, MiB, MEM_RESERVE, PAGE_READWRITE));
  ASSERT_NE(base, nullptr);
  ASSERT_EQ(VirtualAlloc(base, 8192, MEM_COMMIT, PAGE_READWRITE), base);
  base[100] = 42;
  EXPECT_TRUE(VirtualFree(base, 8192, MEM_DECOMMIT));
  ASSERT_EQ(VirtualAlloc(base, 8192, MEM_COMMIT, PAGE_READWRITE), base);
  EXPECT_EQ(base[100], 0);  // committed again: zero
  EXPECT_EQ(VirtualAlloc(base + MiB, 16, MEM_COMMIT, PAGE_READWRITE), nullptr);  // outside the area
  EXPECT_TRUE(VirtualFree(base, 0, MEM_RELEASE));
}

TEST_F(WinMemory, BadRequestsAreRefused) {
  EXPECT_EQ(VirtualAlloc(nullptr, 0, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE), nullptr);
  EXPECT_EQ(VirtualAlloc(nullptr, 4096, MEM_COMMIT | MEM_RESERVE, 0x40), nullptr);  // unknown protection
  EXPECT_EQ(VirtualAlloc(nullptr, 4096, 0, PAGE_READWRITE), nullptr);
  EXPECT_EQ(VirtualAlloc(nullptr, SIZE_MAX, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE), nullptr);
  auto* p = static_cast<unsigned char*>(VirtualAlloc(nullptr, 4096, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE));
  ASSERT_NE(p, nullptr);
  EXPECT_FALSE(VirtualFree(p, 4096, MEM_RELEASE));  // release takes size 0
  EXPECT_FALSE(VirtualFree(p + 16, 0, MEM_RELEASE));  // not the start of an area
  EXPECT_TRUE(VirtualFree(p, 0, MEM_RELEASE));
  EXPECT_FALSE(VirtualFree(p, 0, MEM_RELEASE));  // already released
  EXPECT_FALSE(VirtualFree(nullptr, 0, MEM_RELEASE));
}

}  // namespace
