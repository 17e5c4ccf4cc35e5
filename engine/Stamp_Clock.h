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

namespace Stamp_Clock {

// The stamp for the record of a profile the DSP stamped Raw, written at At (the
// recording position, in the current block).
std::uint32_t Recorded(std::uint32_t Raw, const std::uint8_t* At);

// The clock as at the program's start: the next profile is taken as the first of a
// program (tests).
void Reset();

}  // namespace Stamp_Clock
