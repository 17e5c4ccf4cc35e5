/*
 * Keeps the termination request as two lock-free atomic flags that a signal handler may set: one
 * stays raised, the other is taken by the first wait that polls it.
 */
#include "platform/win/Termination.h"

#include <atomic>
#include <csignal>

namespace {
std::atomic<bool> gRequested{false};
std::atomic<bool> gPending{false};
static_assert(std::atomic<bool>::is_always_lock_free, "set from a signal handler");
}  // namespace

void Request_Termination() {
  gRequested.store(true, std::memory_order_relaxed);
  gPending.store(true, std::memory_order_relaxed);
}
bool Termination_Requested() { return gRequested.load(std::memory_order_relaxed); }
// The exchange clears the pending flag as it reads it, so only one caller sees each request.
bool Take_Termination_Request() { return gPending.exchange(false, std::memory_order_relaxed); }
void Clear_Termination_Request() {
  gRequested.store(false, std::memory_order_relaxed);
  gPending.store(false, std::memory_order_relaxed);
}

void Ignore_File_Size_Signal() {
  struct sigaction Act {};
  Act.sa_handler = SIG_IGN;
  sigemptyset(&Act.sa_mask);
  sigaction(SIGXFSZ, &Act, nullptr);
}
