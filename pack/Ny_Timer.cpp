// Unit Ny_Timer.
#include "pack/Ny_Timer.h"

#include "platform/vcl/Forms.h"
#include "platform/win/Termination.h"
#include "platform/win/Windows.h"

#include <algorithm>

Int64 GetTimerCount(bool Query_Method) {
  if (Query_Method) {
    Int64 c = 0;
    QueryPerformanceCounter(&c);
    return c;
  }
  return static_cast<Int64>(GetTickCount64());
}

TNy_Timer::TNy_Timer(TComponent* AOwner, bool UseTickCount) : TComponent(AOwner) {
  FCnt_Start = 0;
  FCnt_Stop = 0;
  FStopped = true;
  FWaiting = false;
  Int64 f = 0;
  if (!UseTickCount && QueryPerformanceFrequency(&f) && f > 0) {
    FlpFrequency = f;
    FQueryPerformance_Method = true;
    FResolution = static_cast<Cardinal>(1'000'000'000'000LL / FlpFrequency);
  } else {
    FQueryPerformance_Method = false;
    FlpFrequency = 1000;
    FResolution = 1'000'000'000;  // one millisecond in picoseconds
  }
}

TNy_Timer::~TNy_Timer() = default;

std::uint64_t TNy_Timer::CountsToUs(Int64 Counts) const {
  if (Counts <= 0) return 0;  // the clock is monotonic; never report a negative time
  const auto c = static_cast<std::uint64_t>(Counts);
  const auto f = static_cast<std::uint64_t>(FlpFrequency);
  // Split so that counts x 1,000,000 cannot overflow, however long the timer runs.
  return c / f * 1'000'000 + c % f * 1'000'000 / f;
}

void TNy_Timer::Start() {
  FCnt_Start = Now();
  FStopped = false;
}

std::uint64_t TNy_Timer::Get_Delta_Time_us() {
  if (!FStopped) {
    FCnt_Now = Now();
    FDelta_Time_us = CountsToUs(FCnt_Now - FCnt_Start);
  }
  return FDelta_Time_us;
}

std::uint64_t TNy_Timer::Stop() {
  if (FStopped) return 0;
  FCnt_Stop = Now();
  FStopped = true;
  FDelta_Time_us = CountsToUs(FCnt_Stop - FCnt_Start);
  return FDelta_Time_us;
}

int TNy_Timer::wait(Cardinal Time_To_Wait_us, bool Process_Mes, const int* Ptr) {
  const Int64 minimum = FQueryPerformance_Method ? 1 : 1000;
  FWaiting = true;
  if (static_cast<Int64>(Time_To_Wait_us) < minimum) {
    FWaiting = false;
    return 0;
  }
  const Int64 duration = static_cast<Int64>(Time_To_Wait_us) * FlpFrequency / 1'000'000;
  const Int64 ms = FlpFrequency / 1000;  // counts per millisecond
  const Int64 spin = std::max<Int64>(Spin_Us * FlpFrequency / 1'000'000, 1);  // spun at the end
  const Int64 poll = Poll_Interval_Us * FlpFrequency / 1'000'000;  // longest rest of a plain wait
  FCnt_Start = Now();
  FCnt_Now = FCnt_Start;
  // FCnt_Start is read on every turn: a wait started by a handler inside this one
  // moves it, and this wait then ends its full duration after that one began.
  while (FCnt_Now - FCnt_Start < duration) {
    FCnt_Now = Now();
    if (Process_Mes) {
      if (Application) Application->ProcessMessages();
      const int code = Ptr ? *Ptr : 0;
      if (code != 0) {
        FWaiting = false;
        return code;
      }
      if (Take_Termination_Request()) {
        FWaiting = false;
        return Close_Code;
      }
      FCnt_Now = Now();  // the pass took time, and may have moved the start
    }
    const Int64 remaining = duration - (FCnt_Now - FCnt_Start);
    if (remaining > spin) {
      // Far from the end: rest instead of spinning. A pumping wait rests at most 1 ms
      // between pump passes; a plain wait rests in slices of at most Poll_Interval_Us
      // and then looks for a pending close or a termination request.
      SleepMicroseconds(static_cast<Int64>(CountsToUs(std::min(Process_Mes ? ms : poll, remaining - spin))));
      FCnt_Now = Now();
      if (!Process_Mes && ((Ptr && *Ptr == Close_Code) || Take_Termination_Request())) {
        FWaiting = false;
        return Close_Code;
      }
    }
  }
  FWaiting = false;
  return 0;
}
