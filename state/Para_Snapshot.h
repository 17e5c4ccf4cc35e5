// Para_Snapshot: what a parameter panel may change, kept as it was when the panel
// opened, so that the panel's Cancel puts everything back: every channel's parameter
// block and gain table, the current channel and its group, and the words outside the
// blocks that the panels write (gate-count mode, fast-panel display bit, model 5000
// mode and group words, multiplexer words, locked PRF) and the current-channel
// variables the handlers set directly or that the derivation records in the block.
#pragma once

namespace Para_Snapshot {

// Keeps the state in force (the dispatcher calls it as it opens a parameter panel).
void Take();
// True while a kept state waits for its panel to close.
bool Taken();
// Puts the kept state back and loads the current channel's variables from its block
// (nothing derived); false when nothing is kept.
bool Restore();
// Forgets the kept state (the panel was accepted).
void Drop();

}  // namespace Para_Snapshot
