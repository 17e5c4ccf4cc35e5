// Disk: bringing the parameter blocks of a data file written by an older version up
// to the current slot layout, and converting the profile records of the first
// versions (1.01.1 to 1.02.1) into the current record layout.
//
// The migration is a chain of steps S1..S17, one per version that changed the
// layout; a file enters the chain at the step of its version and runs every later
// step. Versions not in the entry table (7.01.1 and later among them) are left as
// they are.
#pragma once

#include <cstdint>
#include <vector>

#include "state/Orva_Data.h"

namespace Disk {

// First step (1..17) a file of version V enters, 0 for none.
int Migration_First_Step(int V);

// What the migration sets outside the blocks, kept apart so that a reader can apply
// it only once the whole file is known to be sound.
struct TMigrated_Globals {
  bool Cursors_Off = false;     // S1: Show_Cursors, Show_Cursors_Stat := false
  bool Sweep_Defaults = false;  // S2: Prf_Periode_us_Sweep_Range := 10, Prf_Periode_us_Sweep_Time := 1000
  bool Aliasing_Defaults = false;  // S11: Aliasing_Ctrl_1 := $07081430, Aliasing_Ctrl_2 := $02320082
  bool KEL5000_Defaults = false;   // S17: the model-5000 mode words
  // S2 ran: the records are in the first versions' layout; Record_Code is channel 1's
  // measured-data code after S2's renumbering (before S3 moves the slots).
  bool Convert_Records = false;
  int Record_Code = 0;
};
void Apply_Migrated_Globals(const TMigrated_Globals& G);

// Runs the chain for version V on Nb_Channels blocks of 256 slots at Blocks (channel
// 1 first). Reads AD_Vmax; changes nothing else but the blocks and G.
void Migrate_Blocks(int V, Integer* Blocks, int Nb_Channels, TMigrated_Globals& G);

// The chain on Channels_Para_Fct (Nb_Max_Channels blocks) for Val_Version, with its
// globals. The records of the first versions are converted by the reader
// (Read_And_Reformat_Data_V1), which holds them.
void KEL3000_Update_To_Current_Version();

// Converts the profile records of the first versions (u16 n, 2 bytes not used, n - 14
// value bytes, u32 time stamp, 4 bytes not used, u8 block, u8 channel) at Src
// (Size bytes) into current records appended to Out, for measured-data code Code:
// one section (type 0 for codes 0, 30, 31, 37; 1 for 1, 4, 38; 2 for 2, 39; 3 for 3)
// of n - 14 bytes, or for codes 30 and 31 two sections (types 0 and 1, or 0 and 2)
// of (n - 14) div 2 bytes each; time stamp div 100. A last record cut short is
// dropped. 0 done; -1 (Out as it was): another code, n below 15 (no value), a record
// longer than 65535 bytes, or no memory.
int Read_And_Reformat_Data_V1(const std::uint8_t* Src, std::uint64_t Size, int Code, std::vector<std::uint8_t>& Out);

}  // namespace Disk
