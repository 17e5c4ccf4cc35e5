// Mpx_Recovery: a recorded multiplexer run that a recovered USB error interrupted.
//
// The recorder closes the block of the fault and the recording goes on in a new one.
// A sequential run goes on with the channel it was on: the instrument's program starts
// again on that channel and measures its whole run again, so the run the fault cut
// leaves the block of the fault, and the new block holds the rest of that sequence
// from the channel's whole run (it is no sequence of its own); the later sequences
// follow each whole in a block of its own. Every sequence thus holds each channel's
// run once, each run one stretch of the channel's profiles in time, as the review,
// the statistics and a replay take a run. A block left without a record once the cut
// run is gone (the fault came in its first run) takes the rest itself, in its place.
// A simultaneous run goes on with the first channel of the cycle, with which the
// instrument starts every cycle again: the new block holds the profile sets still to
// be recorded, whole. In both the records kept before the fault take no room from the
// rest: the memory grows by what the rest needs, and where it cannot, what will be
// missing is kept here, in the operator's words, for the recorder's message, the
// review and the stored file's comment.
//
// This unit holds all of it: the recorder asks it what the rest of the run needs and
// tells it when the run goes on, the stepping after each profile asks which sequence a
// block holds, the restart asks on which channel the instrument starts, and the file
// writer asks what is missing. Everything is forgotten when the sequences start again
// (the multiplexer's start, a recording).
#pragma once

#include <cstdint>
#include <vector>

#include "state/Orva_Data.h"

namespace Mpx_Recovery {

// The sequences (or the simultaneous recording) start: nothing recovered, nothing
// missing, no restart on the channel in use due. First_Block: the block the recording
// begins in (a multiplexer's run begins in block 1; a model 5000 group's recording in
// the current block, after the blocks kept before it).
void Start(int First_Block = 1);

// What the run recorded so far leaves to record after a fault: the bytes of the block
// the rest goes on in (held to the memory left when it could not grow), and what will
// be missing, in the operator's words (empty when the rest fits whole).
struct TRest {
  std::int64_t Block_Bytes = 0;
  String Incomplete;
  // Sequential: the current block holds no record once the cut run is gone, and the
  // rest goes on in it, opened again from its start.
  bool In_Place = false;
};

// ---- sequential multiplexer ----

// Blocks that recoveries opened inside recorded sequences (no sequences of their own).
int Recovery_Blocks();
// The sequences begun up to the current block (the blocks a recovery opened inside a
// sequence are no sequences of their own).
int Sequences_Begun();
// A recorded sequence (stopping after the last) interrupted in the current block, or,
// with Given_Up, in the block after it, which held no whole record and was given up.
// The records of the current channel's run that end the block of the fault (the run
// the fault cut) leave it; the memory is grown for the rest of that sequence from the
// current channel's whole run and the later sequences; what will be missing is noted.
TRest Sequence_Interrupted(bool Given_Up);
// The block of the rest is open and the sequence goes on in it with the current
// channel: counted as no sequence, unless it takes the place of the block of the fault
// (In_Place: that block given up, or opened again from its start), and the next restart
// starts the instrument on that channel.
void Sequence_Goes_On(bool In_Place);

// ---- simultaneous multiplexer (and model 5000's group) ----
//
// A recording of a model 5000 group ("Simultaneous inside a group") is one of profile
// sets too, each set the group's channels: it goes on after a recovery as the
// simultaneous multiplexer's recording does.

// Whole profile sets the simultaneous recording holds in its blocks (from the one it
// began in to No_Block), and the
// sets it was set to record (Nb_Profiles_Max_In_Block, a whole number of sets).
std::int64_t Sets_Recorded();
std::int64_t Sets_Set();
// A simultaneous recording interrupted: the memory is grown for the sets still to be
// recorded; what will be missing is noted. Block_Bytes 0: no set fits, the recording
// ends with what it holds.
TRest Recording_Interrupted();

// Any recovery while the simultaneous multiplexer runs: the instrument starts its
// cycle again with the first channel, and so do the records after the restart.
void Cycle_Starts_Again();

// ---- the restart ----

// Taken by the restart after a pause (once): the channel the instrument's program
// starts with after a recovery, the channel in use for a sequential sequence that goes
// on, the first of the cycle for a simultaneous run; 0 when no run goes on after a
// recovery.
int Take_Restart_Channel();

// ---- what is missing ----

// What of the recorded run the memory could not hold after a recovery, in the words
// the operator was told (empty when it is whole).
const String& Incomplete_Note();
// Sets that note (the interruptions above set it; tests give it directly).
void Set_Incomplete_Note(const String& Words);
// The sets of a simultaneous recording of Channels (their numbers in the cycle's
// order) that hold Recorded of Set sets, in the operator's words
// ("channels 1, 3, 4 each 28 of 34 profiles", "channels 1, 3, 4 none").
String Incomplete_Sets(const std::vector<int>& Channels, std::int64_t Recorded, std::int64_t Set);

}  // namespace Mpx_Recovery
