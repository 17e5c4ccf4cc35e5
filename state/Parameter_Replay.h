// What the operator changes in a replay's parameters, told apart from what the replay
// derives to show a channel (Parameter_Replay.cpp). Used by the block accessors and
// the derivation only; the operations the rest of the program calls are in
// Parameter.h (Store_Current_Block, Replay_Set_Up, Replay_Forget).
#pragma once

namespace Parameter {

// The slots Read_Para_Fct loads into the current-channel variables: the channel's own
// parameters. The others (the run-wide words of the recording, the instrument's A/D
// divider, the words derived for the DSP tables, the zero words) are no value the
// operator sets for a channel.
bool Slot_Read_Back(int Slot);

// The current-channel variables were loaded from channel Channel_No's block of
// Channels_Para_Fct (0: from another buffer, a saved state or a snapshot): what was
// changed in them before is gone.
void Replay_Variables_Loaded(int Channel_No);
// Compute_Para begins: what changed in the variables since the last derivation or
// set-up was the operator's; Compute_Para ends: the variables are derived.
void Replay_Before_Derivation();
void Replay_After_Derivation();

}  // namespace Parameter
