// Affi_Kel: the playback panel's layout and the locking of the acquisition controls
// while a recording is replayed.
#pragma once

namespace Affi_Kel {

// Shows and lays out Pnl_Cinema_Setup. Ini_Mode <= 0 first rebuilds the block and
// channel selectors from the recording in memory (and, on model 5000 in group mode
// with Ini_Mode 0, the group's show buttons); above 0 only the run or step part is
// laid out again. Code writes: no handler of the panel runs.
void Init_Pnl_Cinema(int Ini_Mode);

// Locks (Etat true, playback) or unlocks every control through which an
// acquisition parameter could change. Unlocking enables every listed control
// whatever it was before, the compute menu's buttons included; the refresh that
// follows decides where it also guards a control. Locking with the de-aliasing off
// sets the jump method in Aliasing_Ctrl_1 (the two-PRF method for IQ data).
void Btn_Status_In_Cine_Mode(bool Etat);

}  // namespace Affi_Kel
