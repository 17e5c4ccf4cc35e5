// Time and memory services over POSIX.
#include "platform/win/Windows.h"

#include <sys/mman.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <iterator>
#include <map>
#include <mutex>

// ---------------------------------------------------------------------------
// Time

namespace {
// One pointer read by every time function below; null means the system's monotonic clock. It is
// atomic so that an install on one thread and a reading on another see a whole pointer.
std::atomic<VirtualClock*> gVirtualClock{nullptr};

Int64 RealNanoseconds() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  // Whole seconds in nanoseconds plus the fraction; a signed 64-bit count of nanoseconds holds
  // about 292 years of uptime.
  return static_cast<Int64>(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
}
}  // namespace

void InstallVirtualClock(VirtualClock* Clock) { gVirtualClock.store(Clock); }
VirtualClock* InstalledVirtualClock() { return gVirtualClock.load(); }

Int64 MonotonicNanoseconds() {
  // Read advances the virtual clock by its step per reading, so each counter or tick-count call
  // counts as one reading.
  if (VirtualClock* v = gVirtualClock.load()) return v->Read();
  return RealNanoseconds();
}

bool QueryPerformanceCounter(Int64* Count) {
  if (!Count) return false;
  *Count = MonotonicNanoseconds() / (1'000'000'000 / kPerformanceFrequency);
  return true;
}
bool QueryPerformanceCounter(Int64& Count) { return QueryPerformanceCounter(&Count); }

bool QueryPerformanceFrequency(Int64* Frequency) {
  if (!Frequency) return false;
  *Frequency = kPerformanceFrequency;
  return true;
}
bool QueryPerformanceFrequency(Int64& Frequency) { return QueryPerformanceFrequency(&Frequency); }

// Milliseconds, truncated from nanoseconds.
std::uint64_t GetTickCount64() { return static_cast<std::uint64_t>(MonotonicNanoseconds() / 1'000'000); }
// The cast keeps the low 32 bits, so the value wraps to 0 every 2^32 ms.
DWORD GetTickCount() { return static_cast<DWORD>(GetTickCount64()); }

void SleepMicroseconds(Int64 Microseconds) {
  // Negative and zero both become 0 ns; a virtual clock still gets SleepFor(0) and counts it as a
  // sleep.
  const Int64 ns = Microseconds > 0 ? Microseconds * 1000 : 0;
  if (VirtualClock* v = gVirtualClock.load()) {
    v->SleepFor(ns);
    return;
  }
  // A zero real sleep gives up the processor once instead of calling nanosleep.
  if (ns <= 0) {
    sched_yield();
    return;
  }
  // Seconds and the nanosecond remainder: 1,500,000 us gives 1 s and 500,000,000 ns.
  timespec req{static_cast<time_t>(ns / 1'000'000'000), static_cast<long>(ns % 1'000'000'000)};
  // nanosleep writes the unslept part into rem; on EINTR the loop sleeps that remainder, so a
  // signal does not shorten the wait, while any other error ends it.
  timespec rem{};
  while (nanosleep(&req, &rem) != 0 && errno == EINTR) req = rem;
}

// Widened before the multiplication so that a large DWORD does not overflow 32 bits.
void Sleep(DWORD Milliseconds) { SleepMicroseconds(static_cast<Int64>(Milliseconds) * 1000); }

// ---------------------------------------------------------------------------
// Memory

namespace {

// Every area VirtualAlloc created, keyed by its start so Holding can find the area around an
// address; Reserved is the sum of the lengths in Sizes. All members are used only under Lock.
struct Areas {
  std::mutex Lock;
  std::map<std::uintptr_t, std::size_t> Sizes;  // start -> length in bytes
  std::uint64_t Reserved = 0;
  std::uint64_t Budget = 0;  // 0: the default
};

Areas& Mem() {
  static Areas a;
  return a;
}

std::size_t PageSize() {
  static const std::size_t p = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
  return p;
}

// Only these three protections are known; any other makes VirtualAlloc refuse.
bool ToProt(DWORD Protect, int& prot) {
  switch (Protect) {
    case PAGE_NOACCESS: prot = PROT_NONE; return true;
    case PAGE_READONLY: prot = PROT_READ; return true;
    case PAGE_READWRITE: prot = PROT_READ | PROT_WRITE; return true;
    default: return false;
  }
}

// Computed on each call; when PhysicalMemoryBytes answers 0 the budget is 0 and every new area is
// refused.
std::uint64_t DefaultBudget() { return PhysicalMemoryBytes() / 2; }

// The area holding [p, p + n), or Sizes.end().
std::map<std::uintptr_t, std::size_t>::iterator Holding(Areas& a, std::uintptr_t p, std::size_t n) {
  // upper_bound finds the first area starting after p; only the area before it can hold p.
  auto it = a.Sizes.upper_bound(p);
  if (it == a.Sizes.begin()) return a.Sizes.end();
  --it;
  // Written without p + n so that it cannot overflow: n must fit in the area and the offset must
  // leave room for n. Area 0x1000 of length 0x3000, p 0x2000, n 0x2000: offset 0x1000 <= 0x1000,
  // so it is held.
  if (p < it->first || n > it->second || p - it->first > it->second - n) return a.Sizes.end();
  return it;
}

}  // namespace

std::uint64_t PhysicalMemoryBytes() {
  const long pages = sysconf(_SC_PHYS_PAGES);
  const long size = sysconf(_SC_PAGESIZE);
  if (pages <= 0 || size <= 0) return 0;
  return static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(size);
}

void SetVirtualAllocBudget(std::uint64_t Bytes) {
  std::lock_guard<std::mutex> g(Mem().Lock);
  Mem().Budget = Bytes;
}

std::uint64_t VirtualAllocBudget() {
  std::lock_guard<std::mutex> g(Mem().Lock);
  // A stored 0 stands for the default.
  return Mem().Budget ? Mem().Budget : DefaultBudget();
}

std::uint64_t VirtualAllocReserved() {
  std::lock_guard<std::mutex> g(Mem().Lock);
  return Mem().Reserved;
}

void* VirtualAlloc(void* Address, std::size_t Size, DWORD AllocationType, DWORD Protect) {
  int prot = 0;
  // Argument checks are done before taking the lock.
  if (Size == 0 || !(AllocationType & (MEM_COMMIT | MEM_RESERVE)) || !ToProt(Protect, prot)) return nullptr;
  const std::size_t page = PageSize();
  Areas& a = Mem();
  std::lock_guard<std::mutex> g(a.Lock);

  if (Address) {
    // Commit pages of an existing area.
    if (!(AllocationType & MEM_COMMIT)) return nullptr;
    const auto p = reinterpret_cast<std::uintptr_t>(Address);
    const std::uintptr_t start = p - p % page;
    if (Size > SIZE_MAX - (p - start)) return nullptr;
    const std::size_t n = Size + (p - start);
    if (Holding(a, start, n) == a.Sizes.end()) return nullptr;
    if (mprotect(reinterpret_cast<void*>(start), n, prot) != 0) return nullptr;
    return reinterpret_cast<void*>(start);
  }

  // Guards the round-up below: Size 5000 with 4096-byte pages gives 8192.
  if (Size > SIZE_MAX - page) return nullptr;
  const std::size_t len = (Size + page - 1) / page * page;
  const std::uint64_t budget = a.Budget ? a.Budget : DefaultBudget();
  // Compared by subtraction so that Reserved + len cannot overflow.
  if (len > budget || a.Reserved > budget - len) return nullptr;
  // Reserve-only areas are mapped without access; anonymous mappings read as zero, and
  // MAP_NORESERVE keeps the kernel from setting swap aside.
  void* m = mmap(nullptr, len, (AllocationType & MEM_COMMIT) ? prot : PROT_NONE,
                 MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (m == MAP_FAILED) return nullptr;
  // Large areas (the recording memory, a data file read in) on huge pages where the
  // system allows it: far fewer page faults when they are first filled.
  if (len >= (std::size_t{2} << 20)) madvise(m, len, MADV_HUGEPAGE);
  // Recorded only once mmap has succeeded.
  a.Sizes[reinterpret_cast<std::uintptr_t>(m)] = len;
  a.Reserved += len;
  return m;
}

bool VirtualFree(void* Address, std::size_t Size, DWORD FreeType) {
  if (!Address) return false;
  Areas& a = Mem();
  std::lock_guard<std::mutex> g(a.Lock);
  const auto p = reinterpret_cast<std::uintptr_t>(Address);
  if (FreeType == MEM_RELEASE) {
    auto it = a.Sizes.find(p);
    // Release needs the exact start of an area and Size 0.
    if (Size != 0 || it == a.Sizes.end()) return false;
    if (munmap(Address, it->second) != 0) return false;
    // The total drops only after munmap has succeeded.
    a.Reserved -= it->second;
    a.Sizes.erase(it);
    return true;
  }
  if (FreeType == MEM_DECOMMIT) {
    const std::size_t page = PageSize();
    const std::uintptr_t start = p - p % page;
    // A length of 1 only asks that the start page lie inside an area.
    auto it = Holding(a, start, 1);
    if (it == a.Sizes.end()) return false;
    const std::size_t rest = it->second - (start - it->first);
    // Size 0 takes the rest of the area; otherwise the span from the page start is rounded up: an
    // Address 100 bytes into a page with Size 5000 gives 5100, then 8192.
    std::size_t n = Size == 0 ? rest : Size + (p - start);
    n = (n + page - 1) / page * page;
    if (n > rest) return false;
    void* s = reinterpret_cast<void*>(start);
    // MADV_DONTNEED drops the pages of this private anonymous mapping so they read as zero when
    // next committed; Reserved is unchanged.
    return madvise(s, n, MADV_DONTNEED) == 0 && mprotect(s, n, PROT_NONE) == 0;
  }
  // Any other FreeType, including MEM_RELEASE combined with another flag.
  return false;
}
