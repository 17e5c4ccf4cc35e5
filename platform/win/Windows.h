// Operating-system services the system's code calls by their Windows names: the
// high-resolution counter, the tick count, sleeping, and reserving large memory
// areas.
//
// Time. Every reading comes from one clock: the monotonic clock of the system, or a
// virtual clock installed by a test. The performance counter runs at 10 MHz (one
// count = 100 ns), the rate of the counter of current Windows: a 64-bit count does
// not wrap, and the microsecond conversions of the callers (counts x 1,000,000 in 64
// bits) stay exact for more than ten days of elapsed time. GetTickCount counts
// milliseconds in 32 bits and wraps after 49.7 days like its model; GetTickCount64
// does not wrap.
//
// Memory. VirtualAlloc reserves (and commits) zeroed, page-aligned areas. Linux
// overcommits memory, so a new reservation is checked against a budget, by default
// half the physical memory, and refused above it (nullptr): the caller's "halve the
// size and try again" path then works as it does on Windows.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/text/SysUtils.h"

using DWORD = std::uint32_t;

// ---------------------------------------------------------------------------
// Time

constexpr Int64 kPerformanceFrequency = 10'000'000;

bool QueryPerformanceCounter(Int64* Count);
bool QueryPerformanceCounter(Int64& Count);
bool QueryPerformanceFrequency(Int64* Frequency);
bool QueryPerformanceFrequency(Int64& Frequency);
DWORD GetTickCount();
std::uint64_t GetTickCount64();
void Sleep(DWORD Milliseconds);
// Sleeps the given microseconds (nothing for 0 or less); the waits use it to sleep
// the bulk of a long delay.
void SleepMicroseconds(Int64 Microseconds);
// Nanoseconds on the clock every function above reads (virtual when installed).
Int64 MonotonicNanoseconds();

// A clock for tests. Time stands still unless the test advances it, a Sleep passes
// (the slept time is added at once), or a step per reading is set: then every reading
// of the counter or the tick count advances the clock by that step, so a loop that
// spins on the counter ends after a known number of readings.
class VirtualClock {
 public:
  explicit VirtualClock(Int64 StartNs = 1'000'000'000) : FNow(StartNs) {}
  virtual ~VirtualClock() = default;

  Int64 Now() const { return FNow; }
  void Advance(Int64 Ns) { FNow += Ns > 0 ? Ns : 0; }
  void SetStepPerRead(Int64 Ns) { FStep = Ns > 0 ? Ns : 0; }

  long Reads() const { return FReads; }    // counter and tick-count readings
  long Sleeps() const { return FSleeps; }  // Sleep/SleepMicroseconds calls
  Int64 SleptNs() const { return FSlept; }

  // Called by the platform layer.
  Int64 Read() {
    ++FReads;
    const Int64 t = FNow;
    FNow += FStep;
    return t;
  }
  void SleepFor(Int64 Ns) {
    ++FSleeps;
    if (Ns > 0) {
      FSlept += Ns;
      FNow += Ns;
    }
  }

 private:
  Int64 FNow;
  Int64 FStep = 0;
  long FReads = 0;
  long FSleeps = 0;
  Int64 FSlept = 0;
};

// nullptr returns to the real clock. The clock must outlive its installation.
void InstallVirtualClock(VirtualClock* Clock);
VirtualClock* InstalledVirtualClock();

// A virtual clock installed for the lifetime of the object.
class ScopedVirtualClock : public VirtualClock {
 public:
  explicit ScopedVirtualClock(Int64 StartNs = 1'000'000'000) : VirtualClock(StartNs) {
    FPrevious = InstalledVirtualClock();
    InstallVirtualClock(this);
  }
  ~ScopedVirtualClock() override { InstallVirtualClock(FPrevious); }
  ScopedVirtualClock(const ScopedVirtualClock&) = delete;
  ScopedVirtualClock& operator=(const ScopedVirtualClock&) = delete;

 private:
  VirtualClock* FPrevious = nullptr;
};

// ---------------------------------------------------------------------------
// Memory

enum : DWORD {
  MEM_COMMIT = 0x1000,
  MEM_RESERVE = 0x2000,
  MEM_DECOMMIT = 0x4000,
  MEM_RELEASE = 0x8000,
};
enum : DWORD {
  PAGE_NOACCESS = 0x01,
  PAGE_READONLY = 0x02,
  PAGE_READWRITE = 0x04,
};

// Address nullptr: a new area of Size bytes (rounded up to whole pages), reserved,
// and committed (zeroed, accessible) when MEM_COMMIT is given. Refused (nullptr) when
// Size is 0, the protection is unknown, or the area would take the reserved total
// above the budget. Address inside an area with MEM_COMMIT: commits those pages.
void* VirtualAlloc(void* Address, std::size_t Size, DWORD AllocationType, DWORD Protect);
// MEM_RELEASE: Address must be the start of an area and Size 0; the whole area goes.
// MEM_DECOMMIT: the pages of [Address, Address + Size) (the rest of the area for
// Size 0) are discarded and become inaccessible; they read as zero when committed
// again. False for anything else.
bool VirtualFree(void* Address, std::size_t Size, DWORD FreeType);

std::uint64_t PhysicalMemoryBytes();
// The most that may be reserved at one time; 0 restores the default (half the
// physical memory).
void SetVirtualAllocBudget(std::uint64_t Bytes);
std::uint64_t VirtualAllocBudget();
std::uint64_t VirtualAllocReserved();  // bytes of the areas now reserved
