// Damaged_Profiles: profiles damaged on the way from the instrument, and what the
// recording says of them.
//
// A profile whose bytes were damaged between the instrument and the host shows it by
// its status byte (a sequence's next channel asked for out of turn) or its time stamp
// (leaping out of the recording's time, Stamp_Clock). The profile reader refuses it
// (no record) where the records of an emission go together (model 5000's group) or a
// sequence would lose its count, and keeps it elsewhere with a mended time stamp.
//
// This unit holds all of it, and tells nothing that the memory or the file does not
// hold:
// - a kept profile's record carries the damaged mark (bit 1 of its mark byte), in
//   memory and in the file: it goes wherever the memory moves the records (a ring
//   turned over, the profiles kept before Record, a block removed, a file read back),
//   and what is told of the kept ones is counted from the records held (and, for the
//   file, from the records it stores), block and record by record;
// - a refused profile has no record: it is held here, in the block it was refused
//   in, after the records written there before it, and told while the record after it
//   is held (a ring that turned past it drops it, so does Record for the part of the
//   ring it does not keep, and a block that begins again);
// - the notices on screen while profiles are refused;
// - the words of the review and of the file's first comment lines, in the words of
//   the mode recorded (a sequence's channels, a group's blocks);
// - the note lines of a file read into the comment box, which describe that file and
//   go with it, never into the comment of the next recording.
// The reader, the recorder, the writer and the review ask it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "state/Orva_Data.h"

namespace Damaged_Profiles {

// ---- the profile reader ----

// The records of one profile written from At (the recording position, in the current
// block): one, or one per channel of a group.
void Written(const std::uint8_t* At, int Records);
// The profile written at Record (of the current block) was damaged, its stamp leaping
// out of the recording's time (the DSP's Raw): it is kept, marked.
void Kept(std::uint8_t* Record, std::uint32_t Raw);
// A profile of Channel refused out of its turn in sequence Sequence (the recording
// position At): the Delivered-th profile of the channel's run, of Count, with status
// byte Status.
void Refused_Out_Of_Turn(const std::uint8_t* At, int Sequence, int Channel, int Delivered, int Count,
                         std::uint8_t Status);
// A model 5000 group (channels First .. First + Nb - 1) refused for the DSP's stamp Raw
// leaping out of the recording's time.
void Refused_Group(const std::uint8_t* At, int First, int Nb, std::uint32_t Raw);

// The refusals on the notice since the sequences (or the recording) last started.
int Refused_Told();

// ---- the recorder ----

// Record: the current block keeps the Kept_Records newest records of its ring, from its
// start, and the recording goes on after them. What was refused before them goes; the
// notices go from the screen.
void Recording_Starts(int Kept_Records);
// A recovery cut the run of Channel that ended block Block: the block keeps its first
// Records records, and what was refused in that run goes with it.
void Run_Cut(int Block, int Records, int Channel);
// The sequences start from their first block again: the notices go from the screen
// (the error log keeps their totals).
void Sequences_Start();

// ---- what is told ----

// Of the blocks held (the records a store writes: those not marked for removal):
// The kept damaged records.
int Kept_Records();
// In the operator's words: "20 profiles kept (block 1 records 23-42), the time stamps
// set from the profiles before"; the records are numbered in their block as the file
// holds them, from 1; empty when none. Longer than Max_Bytes: the list of records is cut
// (" ..."), or left out.
String Kept_Note(std::size_t Max_Bytes = std::string::npos);
// The refused profiles (a group's: one for each of its channels).
int Refused_Held();
// In the operator's words, one part a sequence ("sequence 1: channel 1 6 profiles,
// channel 3 1 profile; sequence 4: channel 1 1 profile") or, for a group, a block
// ("block 2: channels 5 to 8 3 profiles each", "channels 1 and 2"); empty when none. A text longer than
// Max_Bytes keeps its first parts and sums the others ("...; and 9 profiles in
// sequences 4 to 12"), or sums them all; empty when not even that fits.
String Refused_Note(std::size_t Max_Bytes = std::string::npos);
// The review's title over that note: "Damaged profiles were refused in the sequences"
// (or "... in the recording").
String Refused_Title();

// ---- files ----

// The memory now holds a file read back: nothing refused is known of it (its comment
// tells what its recording refused).
void File_Read();
// The records of the file read carry the damaged mark (a file this program stored):
// its note on damaged records can be told again from the records a store writes.
bool File_Marks_Damage();
// The program's own note lines ("Incomplete: ", "Refused: ", "Damaged: ") at the head
// of Comment, the comment of a file read that the comment box now shows: they describe
// that file. A new recording's comment is the box without them (Operator_Lines).
void File_Comment_Shown(const String& Comment);
// The lines of the comment box that are the operator's: without the note lines of the
// file read that are still at their head.
std::vector<String> Operator_Lines(const std::vector<String>& Box_Lines);
// The note line "Damaged: ..." of the file read, "" when it had none.
String File_Damaged_Line();

// Everything forgotten, the notices off the screen (tests, and a new memory).
void Reset();

}  // namespace Damaged_Profiles
