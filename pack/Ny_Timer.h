// Unit Ny_Timer: microsecond stopwatch and the system's waiting primitive.
//
// TNy_Timer reads the high-resolution performance counter (or, without one, the
// millisecond tick count). Start/Stop/Delta_Time_us measure; wait(us, Process_Mes,
// Ptr) delays, and with Process_Mes pumps the window messages and gives up as soon
// as the Integer at Ptr (the command code) becomes non-zero.
//
// Elapsed times are 64-bit. The counts always were; the microsecond read-out is a
// 64-bit unsigned value too, so it does not wrap after 2^32 us (71.6 minutes) and the
// 0.1 ms time stamps built from Profile_Timer never jump backwards. No caller needs a
// 32-bit read-out: those that store 32 bits cut the value themselves.
//
// A wait keeps its timing but not the busy loop of its model: while more than
// Spin_Us remain it lets the processor rest (a pumping wait sleeps at most 1 ms
// between pump passes, so a command is seen within a millisecond; a plain wait
// sleeps in slices of at most Poll_Interval_Us) and it spins on the counter only for
// the last Spin_Us, which keeps a short wait as exact as the counter.
//
// No wait deafens the program: after every slice a plain wait gives up when the
// command code at Ptr is the pending close (Close_Code) or the session asked the
// program to end (platform/win/Termination.h, taken once: the caller then reaches the
// message loop, where the request closes the window); it answers Close_Code then.
// Other commands do not shorten a plain wait. A pumping wait gives up on any
// command, and on a termination request with Close_Code.
#pragma once

#include <cstdint>

#include "platform/vcl/Controls.h"

// The current count of the time base: the performance counter when Query_Method is
// true, else the millisecond tick count (the 64-bit one, which does not wrap after
// 49.7 days).
Int64 GetTimerCount(bool Query_Method);

class TNy_Timer : public TComponent {
 public:
  static constexpr int Close_Code = 1;              // the command code of a close request
  static constexpr Int64 Spin_Us = 200;             // the end of a wait, spun on the counter
  static constexpr Int64 Poll_Interval_Us = 100'000;  // longest rest of a plain wait
  // UseTickCount chooses the millisecond tick count even though the performance
  // counter exists (the mode of a system without one; tests use it).
  explicit TNy_Timer(TComponent* AOwner = nullptr, bool UseTickCount = false);
  ~TNy_Timer() override;
  String ClassName() const override { return "TNy_Timer"; }

  void Start();
  // Stops a running timer and returns the elapsed microseconds; 0 and no change
  // when it is already stopped.
  std::uint64_t Stop();
  // Running: microseconds since Start (or since the start of the last wait);
  // stopped: the last value computed.
  std::uint64_t Delta_Time_us() { return Get_Delta_Time_us(); }
  Cardinal Resolution() const { return FResolution; }  // picoseconds per count
  bool Performance_Method() const { return FQueryPerformance_Method; }
  bool Waiting() const { return FWaiting; }
  bool Stopped() const { return FStopped; }

  // Waits Time_To_Wait_us microseconds. Returns 0 when the time has passed (or was
  // below one count: 1 us with the counter, 1000 us with the tick count), else the
  // non-zero Integer found at Ptr after a pump pass (Process_Mes only; a nil Ptr is
  // read as 0), or Close_Code for a pending close or a termination request (above).
  // Resets the start count to the start of the wait.
  int wait(Cardinal Time_To_Wait_us, bool Process_Mes, const int* Ptr);

 private:
  std::uint64_t Get_Delta_Time_us();
  std::uint64_t CountsToUs(Int64 Counts) const;
  Int64 Now() const { return GetTimerCount(FQueryPerformance_Method); }

  std::uint64_t FDelta_Time_us = 0;
  Int64 FlpFrequency = 1000;
  Int64 FCnt_Start = 0;
  Int64 FCnt_Stop = 0;
  Int64 FCnt_Now = 0;
  bool FQueryPerformance_Method = false;
  bool FStopped = true;
  Cardinal FResolution = 1'000'000'000;
  bool FWaiting = false;
};
