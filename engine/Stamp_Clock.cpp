// Stamp_Clock: the time stamps the records of a recording carry.
#include "engine/Stamp_Clock.h"

#include <algorithm>
#include <limits>

#include "instrument/Sharc.h"
#include "platform/win/Windows.h"
#include "state/Orva_Data.h"
#include "state/Profile_Record.h"

namespace Stamp_Clock {

TLinks::TLinks() : Program_Starts(Sharc::Program_Starts), Program_Started_Us(Sharc::Program_Started_Us) {}
TLinks Links;
void Reset_Links() { Links = TLinks{}; }

using namespace Orva_Data;
using Byte = std::uint8_t;

namespace {

struct TClock {
  std::uint64_t Program = 0;  // Sharc::Program_Starts() the offset was taken for
  std::uint32_t Offset = 0;   // added to the DSP's stamps (0.1 ms, modulo 2^32)
  Int64 Last_Us = -1;         // the host's time when the last profile was stamped
  // The last good profile: the DSP's stamp, and the host's time it was taken.
  bool Has_Base = false;
  std::uint32_t Base_Raw = 0;
  Int64 Base_Us = -1;
  std::uint32_t Given = 0;  // the stamp given to the last profile
  std::uint32_t Step = 0;   // the instrument's last step forward between good profiles
  // Profiles in a row that leapt from the base, the last one's DSP stamp and host time.
  int Leaps = 0;
  std::uint32_t Leap_Raw = 0;
  Int64 Leap_Us = -1;
};
TClock Clock;

Int64 Now_Us() { return MonotonicNanoseconds() / 1000; }

const TBlock_Info* Block(int N) {
  if (N < 1 || N > Max_Blocks || static_cast<std::size_t>(N) >= Block_Info.size()) return nullptr;
  const TBlock_Info& B = Block_Info[static_cast<std::size_t>(N)];
  return B.Start_Address != nullptr && B.End_Address >= B.Start_Address ? &B : nullptr;
}

// The whole record whose last byte is Last, lying at or after Lo; nullptr when the
// length words there do not make one.
const Byte* Record_Ending_At(const Byte* Last, const Byte* Lo) {
  if (Last == nullptr || Lo == nullptr || Last - Lo + 1 < Profile_Record::Min_Record_Length) return nullptr;
  const int L = Profile_Record::Get_U16(Last - 1);
  if (L < Profile_Record::Min_Record_Length || Last - Lo + 1 < L) return nullptr;
  const Byte* P = Last - L + 1;
  return Profile_Record::Get_U16(P) == L ? P : nullptr;
}

// The record stored before the one written at At: the one before it in its block,
// the block's last one when the block's ring has turned, else the last record of the
// block before.
const Byte* Record_Before(const Byte* At) {
  const TBlock_Info* B = Block(No_Block);
  if (B == nullptr || At < B->Start_Address || At > B->End_Address) return nullptr;
  if (At > B->Start_Address) return Record_Ending_At(At - 1, B->Start_Address);
  if (Block_Buffer_Profile_Full) return Record_Ending_At(B->End_Address, B->Start_Address);
  if (const TBlock_Info* A = Block(No_Block - 1)) return Record_Ending_At(A->End_Address, A->Start_Address);
  return nullptr;
}

// The recording position is the memory's first record, its ring not yet turned: what
// the memory held before is gone.
bool Memory_Starts_At(const Byte* At) {
  const TBlock_Info* B = Block(1);
  return No_Block == 1 && B != nullptr && At == B->Start_Address && !Block_Buffer_Profile_Full;
}

// The stamp of a good profile on the recording's time: the DSP's own, moved on from
// the record before it in memory when the DSP program started again (Now: the host's
// time, Program: the program starts counted then).
std::uint32_t Recorded(std::uint32_t Raw, const Byte* At, Int64 Now, std::uint64_t Program) {
  if (Memory_Starts_At(At)) {
    Clock.Offset = 0;
    Clock.Program = Program;
    // The time between profiles is measured again from this record: a stamp kept from
    // what the memory held before (a simultaneous run keeps its statistics across
    // restarts) would make the new recording's time go back, and a record rewritten.
    Old_Time_Stamp = 0;
  } else if (Program != Clock.Program) {
    // The first profile of a program started while the memory holds what was
    // recorded before it: one period at least after the record before.
    Clock.Program = Program;
    Clock.Offset = 0;
    if (const Byte* Before = Record_Before(At)) {
      const Int64 Seen = Clock.Last_Us >= 0 && Now > Clock.Last_Us ? (Now - Clock.Last_Us) / 100 : 0;
      const Int64 Gap = std::clamp<Int64>(std::max<Int64>(Seen, Int64{Approx_TBP_us} / 100), 1,
                                          std::numeric_limits<std::int32_t>::max());
      Clock.Offset = Profile_Record::Get_Time_Stamp(Before) + static_cast<std::uint32_t>(Gap) - Raw;
    }
  }
  Clock.Last_Us = Now;
  return Raw + Clock.Offset;
}

// How far (0.1 ms) the instrument's stamps may run ahead of the host's time: what its
// FIFO may hold ahead of the host, 10 s or 100 profiles at slow emission settings, but
// at the slowest (a profile every minute and more) no more than 10 s and ten profiles.
Int64 Ahead_Slack_Tenths() {
  const Int64 Hundred_Profiles = std::max<Int64>(Int64{Approx_TBP_us}, 0);  // 100 x (us / 100)
  return std::max<Int64>(100'000, std::min<Int64>(Hundred_Profiles, 100'000 + Hundred_Profiles / 10));
}

// The time of one profile in 0.1 ms, at least 1: the instrument's last step between
// two good profiles, else the emission period.
std::uint32_t Period_Tenths() {
  if (Clock.Step > 0) return Clock.Step;
  return static_cast<std::uint32_t>(std::max<Int64>(Int64{Approx_TBP_us} / 100, 1));
}

// The DSP's stamp Raw lies within the time that can have passed since the profile
// stamped From at the host's time From_Us: forward by no more than the host saw plus
// the slack, back by no more than the slack.
bool Within(std::uint32_t Raw, std::uint32_t From, Int64 From_Us, Int64 Now) {
  const Int64 Step = static_cast<std::int32_t>(Raw - From);
  const Int64 Seen = From_Us >= 0 && Now > From_Us ? (Now - From_Us) / 100 : 0;
  return Step >= -Ahead_Slack_Tenths() && Step <= Seen + Ahead_Slack_Tenths();
}

void Take_As_Base(std::uint32_t Raw, Int64 Now) {
  Clock.Has_Base = true;
  Clock.Base_Raw = Raw;
  Clock.Base_Us = Now;
  Clock.Leaps = 0;
}

// The first profile of a program has no base of its own to be judged from. The DSP's
// clock counts from the program's start, so its stamp lies no further ahead than the
// host's time since the program began to start (plus the slack); a clock that runs on
// across program starts follows the base of the program before. The very first
// profile the host sees has nothing to be judged by.
bool First_Plausible(std::uint32_t Raw, Int64 Now) {
  if (!Clock.Has_Base) return true;
  const Int64 Started = Links.Program_Started_Us();
  if (Started < 0 || Now < Started) return true;  // no start seen: nothing to judge by
  if (Int64{Raw} <= (Now - Started) / 100 + Ahead_Slack_Tenths()) return true;
  return Clock.Has_Base && Within(Raw, Clock.Base_Raw, Clock.Base_Us, Now);
}

// A damaged first profile of a program: its time is that of the record before it plus
// the host's time since that record was read (a simultaneous set's later channel: the
// set's time), the memory's first record 0. The program is still to be taken: the
// next good profile is its first.
TStamp First_Damaged(const Byte* At, Int64 Now, bool Same_Time) {
  std::uint32_t Stamp = 0;
  if (Memory_Starts_At(At)) {
    Old_Time_Stamp = 0;
  } else if (const Byte* Before = Record_Before(At)) {
    const Int64 Seen = Clock.Last_Us >= 0 && Now > Clock.Last_Us ? (Now - Clock.Last_Us) / 100 : 0;
    const Int64 Gap = Same_Time ? 0
                                : std::clamp<Int64>(std::max<Int64>(Seen, Period_Tenths()), 1,
                                                    std::numeric_limits<std::int32_t>::max());
    Stamp = Profile_Record::Get_Time_Stamp(Before) + static_cast<std::uint32_t>(Gap);
  } else {
    Stamp = Clock.Given + (Same_Time ? 0 : Period_Tenths());
  }
  Clock.Given = Stamp;
  Clock.Last_Us = Now;
  return {Stamp, true};
}

}  // namespace

TStamp Take(std::uint32_t Raw, const std::uint8_t* At, bool Same_Time) {
  const Int64 Now = Now_Us();
  const std::uint64_t Program = Links.Program_Starts();
  const bool First_Of_Program = Memory_Starts_At(At) || Program != Clock.Program || !Clock.Has_Base;
  // Leapt from where it should be: damage, unless it follows the leaps before it.
  const auto Leap = [&] {
    const bool Follows = Clock.Leaps > 0 && static_cast<std::int32_t>(Raw - Clock.Leap_Raw) >= 0 &&
                         Within(Raw, Clock.Leap_Raw, Clock.Leap_Us, Now);
    Clock.Leaps = Follows ? Clock.Leaps + 1 : 1;
    Clock.Leap_Raw = Raw;
    Clock.Leap_Us = Now;
    return Clock.Leaps < 3;
  };
  // Three first profiles in a row that follow one another: the clock runs on from
  // elsewhere, the program is taken from this one.
  if (First_Of_Program && !First_Plausible(Raw, Now) && Leap()) return First_Damaged(At, Now, Same_Time);
  if (!First_Of_Program && !Within(Raw, Clock.Base_Raw, Clock.Base_Us, Now)) {
    if (Leap()) {
      if (!Same_Time) Clock.Given += Period_Tenths();
      return {Clock.Given, true};
    }
    // The base was the damaged one: the instrument's spacing goes on from the stamps
    // given so far.
    Clock.Offset = Clock.Given + Period_Tenths() - Raw;
    Take_As_Base(Raw, Now);
    Clock.Last_Us = Now;
    Clock.Given = Raw + Clock.Offset;
    return {Clock.Given, false};
  }
  if (!First_Of_Program) {
    const Int64 D = static_cast<std::int32_t>(Raw - Clock.Base_Raw);
    if (D > 0 && D <= Ahead_Slack_Tenths()) Clock.Step = static_cast<std::uint32_t>(D);
  }
  Clock.Given = Recorded(Raw, At, Now, Program);
  Take_As_Base(Raw, Now);
  return {Clock.Given, false};
}

void Reset() { Clock = TClock{}; }

}  // namespace Stamp_Clock
