// Para_Snapshot: what a parameter panel may change, kept as it was when the panel
// opened, so that the panel's Cancel puts everything back: every channel's parameter
// block and gain table, the current channel and its group, and the words outside the
// blocks that the panels write (gate-count mode, fast-panel display bit, model 5000
// mode and group words, multiplexer words, locked PRF) and the current-channel
// variables the handlers set directly or that the derivation records in the block.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "state/Orva_Data.h"

namespace Para_Snapshot {

// Those parameters as they stand at one moment.
class TParameters {
 public:
  // The parameters in force now.
  static TParameters Now();
  // Nothing of them has changed since.
  bool Same_As_Now() const;
  // They come back, the current channel's variables with them (nothing derived).
  void Put_Back() const;

 private:
  std::vector<Integer> Blocks;
  std::vector<Integer> Current;  // the current channel's variables, as a block
  std::vector<std::uint8_t> Tgc;
  Integer Channel = 0, Group = 0;
  Integer Gates_Mode = 0, Info_Byte = 0;
  Integer Mod_5000 = 0, Mpx = 0, Mpx_5000 = 0;
  std::array<Integer, 5> Group_Mode{};
  Boolean Prf_Locked = false;
  Integer Resol_ns = 0, Freq_Incr = 0;
  Double Latch_kHz = 0;
  Integer Pro_DMA = 0;
};

// Keeps the state in force (the dispatcher calls it as it opens a parameter panel).
void Take();
// True while a kept state waits for its panel to close.
bool Taken();
// Puts the kept state back, the current channel's variables as they were (the
// dispatcher has just written them into its block; nothing derived); false when
// nothing is kept.
bool Restore();
// Forgets the kept state (the panel was accepted).
void Drop();

}  // namespace Para_Snapshot
