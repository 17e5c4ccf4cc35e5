// Stamp_Clock: the time stamps the records of a recording carry.
//
// The instrument stamps every profile with its DSP program's clock (0.1 ms), which
// counts from the program's start. A recording that goes on across a program start
// (the link recovered and the instrument started again on the channel it was on, a
// paused recorder resumed in a new block, a channel's run of a sequence) would take
// stamps that go back to 0 in the middle of its time, or, where the memory was already
// put on its time origin (the pause of a recovery rebases the blocks), the counter as it
// comes, far from the blocks before. So the first profile after a program start takes
// its time from the record before it in memory, as that record now stands, plus the
// time the host saw pass since that record was read; the later profiles of the program
// keep the DSP's own spacing from there. A recording begun at the start of the memory
// takes the DSP's stamps as they come, and the time between profiles starts again.
#pragma once

#include <cstdint>
#include <functional>

namespace Stamp_Clock {

// Where the clock learns of the DSP's program starts: Sharc::Program_Starts and
// Sharc::Program_Started_Us; tests put their own.
struct TLinks {
  std::function<std::uint64_t()> Program_Starts;
  std::function<std::int64_t()> Program_Started_Us;
  TLinks();
};
extern TLinks Links;
void Reset_Links();

// A profile whose bytes were damaged on the way carries a stamp anywhere in the
// 32-bit count. Between two profiles of one program the DSP's clock moves on by no
// more than the time that passed: the host's time since the last good profile, plus
// what the instrument's FIFO may hold ahead of the host (10 s, or 100 profiles at slow
// emission settings, at most 10 s and ten profiles at the slowest). A stamp that leaps
// further, ahead or back, is damage: it is never the base of later stamps. A small
// step back is the counter going back, which the time-between-profiles statistics mend
// as before. Three profiles in a row that leap from the base but follow one another in
// the instrument's spacing are the base's fault (the first profile of the program was
// the damaged one): the clock takes them as its base from the third on, still going
// forward. The first profile of a program is judged too: the DSP's clock counts from
// the program's start (Sharc::Program_Started_Us), so its stamp lies no further ahead
// than the host's time since, plus the slack (or, for a clock that runs on across
// program starts, follows the program before); a damaged one takes the time of the
// record before it, and the next good profile is taken as the program's first.
struct TStamp {
  std::uint32_t Stamp = 0;  // for the record: the recording's time
  bool Damaged = false;     // the DSP's stamp leapt out of the recording's time
};

// The stamp for the record of a profile the DSP stamped Raw, written at At (the
// recording position, in the current block). A damaged profile's Stamp is the one
// before it, with Same_Time (a simultaneous set's later channel), else that plus the
// instrument's last step between good profiles (the emission period before there is
// one; at least 0.1 ms).
TStamp Take(std::uint32_t Raw, const std::uint8_t* At, bool Same_Time = false);

// The clock as at the program's start: the next profile is taken as the first of a
// program (tests).
void Reset();

}  // namespace Stamp_Clock
