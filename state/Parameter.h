// Parameter: the per-channel parameter blocks, the derivation of every
// acquisition parameter, the defaults, the ten user settings and the
// saved-state stack.
//
// A block is 256 Integers; channel n (from 1) is at element (n - 1) x 256 of its
// buffer. Every block accessor checks that the block lies inside its buffer and
// refuses (does nothing, answers -1 or 0) when it does not.
#pragma once

#include <vector>

#include "Orva_Data.h"

namespace Parameter {

// ---- block buffers ----

// Number of channel blocks the in-memory tables hold: at least 10 (the two- and
// three-receiver modes use channel 10 on every model), 16 on model 5000.
int Nb_Channel_Blocks();
// Sizes Channels_Para_Fct, Channels_Tgc, Tgc_Values, Tgc_Values_Saved,
// Buffer_Last_Parameters_OK and the saved-state tables for the current model (kept
// where the size does not change, new parts 0; a stack entry holds Max_Channel_Blocks
// blocks); the settings tables only while empty (state/Settings_Tables.h).
void Size_Channel_Tables();
// A channel number read from a file, a setting or a saved state brought into
// 1..Nb_Max_Channels (channel 10 is kept in the multi-dimensional modes).
int Valid_Channel(int Channel_No);

// Write_Para_Fct: fills the block of Channel_No from the current-channel
// variables. Read_Para_Fct: loads the current-channel variables from the block.
// 0 done, -1 the block does not lie inside the buffer (nothing changed).
int Write_Para_Fct(Integer* Buf_Para, int High_Index, int Channel_No);
int Read_Para_Fct(const Integer* Buf_Para, int High_Index, int Channel_No);
int Write_Para_Fct(std::vector<Integer>& Buf_Para, int Channel_No);
int Read_Para_Fct(const std::vector<Integer>& Buf_Para, int Channel_No);

// A replay's blocks are those its file gave (Parameter_Replay.cpp). What a replay
// derives to show a channel (a model's analog delay and clocks, in assisted mode the
// gates of the depth, the scales of a group's channel) and the run-wide words of the
// channel read first are not written into them; a value the operator changes during
// the replay is, into the block of the channel it was changed for.
// The current channel's block from the current-channel variables (Write_Para_Fct);
// in a replay (Cine_Mode) only the channel's parameters the operator changed since
// the channel was set up or last derived, every other word as it stands.
void Store_Current_Block();
// The current channel's block holds the current-channel variables: live, word for
// word; in a replay, every parameter the operator changed is in it.
bool Current_Block_Stored();
// The current-channel variables hold channel Channel_No's set-up for the replay (its
// block read and derived, the plots set up): the operator's changes are told from it.
void Replay_Set_Up(int Channel_No);
// The blocks were read anew (a data file): no set-up of theirs is known yet.
void Replay_Forget();

// One-slot accessors on Channels_Para_Fct (a reader answers 0 for a channel
// without a block; a writer then does nothing).
Integer Read_Para_No_Flt_ispPAC(int Channel_No);
Integer Read_Para_Gain_ispPAC(int Channel_No);
Integer Read_Para_Nb_Profiles_Max_In_Block(int Channel_No);
Integer Read_Para_Trigger_Mode(int Channel_No);
Integer Read_Para_Pre_Trigger_Nb_Profiles(int Channel_No);
Integer Read_Para_Trigger_Wait_ms(int Channel_No);
Integer Read_Para_Mpx_Mode(int Channel_No);
Integer Read_Para_Mpx_Nb_sequences(int Channel_No);
Integer Read_Para_Current_Channel(int Channel_No);
Integer Read_Para_KEL5000_Mod_Fct1(int Channel_No);
Integer Read_Para_Mpx5000_Mode_1(int Channel_No);
Integer Read_Para_KEL5000_Group_Mode_1(int Channel_No);
Integer Read_Para_KEL5000_Group_Mode_2(int Channel_No);
Integer Read_Para_KEL5000_Group_Mode_3(int Channel_No);
Integer Read_Para_KEL5000_Group_Mode_4(int Channel_No);
void Write_Para_Nb_Profiles_Max_In_Block(int Channel_No);
void Write_Para_Trigger_Mode(int Channel_No);
void Write_Para_Pre_Trigger_Nb_Profiles(int Channel_No);
void Write_Para_Trigger_Wait_ms(int Channel_No);
void Write_Para_Mpx_Mode(int Channel_No);
void Write_Para_Mpx_Nb_sequences(int Channel_No);
void Write_Para_Current_Channel(int Channel_No);
void Write_Para_KEL5000_Mod_Fct1(int Channel_No);
void Write_Para_Mpx5000_Mode_1(int Channel_No);
void Write_Para_Mpx5000_Group_Mode_1(int Channel_No);
void Write_Para_Mpx5000_Group_Mode_2(int Channel_No);
void Write_Para_Mpx5000_Group_Mode_3(int Channel_No);
void Write_Para_Mpx5000_Group_Mode_4(int Channel_No);

// Slot k of channel Channel_No in Channels_Para_Fct, 0 when there is no such block.
Integer Read_Para_Slot(int Channel_No, int Slot);
// Slot k of channel Channel_No := Value (nothing when there is no such block).
void Write_Para_Slot(int Channel_No, int Slot, Integer Value);
// The probe geometry of the multi-dimensional modes (probes, emitter-receiver
// distance, receiver angle, receiver shifts) into channel Channel_No's block.
void Write_Para_Probe_Geometry(int Channel_No);

// ---- derivation ----
void Compute_Para();
// The depth of the first gate and the gate spacing (mm) of channel Channel_No's block,
// derived from its words as Compute_Para derives Premier_Canal_mm and Resolution_mm
// (with the model, the A/D divider and the multi-dimensional bit in force), without
// loading the block: the current-channel variables and what is derived from them stay
// as they are. Gate g lies at (g - 1) x Spacing_mm + First_mm. Both 0 for a channel
// without a block or an A/D clock.
struct TGate_Depths {
  double First_mm = 0, Spacing_mm = 0;
};
TGate_Depths Block_Gate_Depths(int Channel_No);
// Over_All_Gain_dB := the gain at cursor 1's cell of Tgc_Values (the last step of
// Compute_Para); the reconfiguration takes it again once the gain table is set.
void Compute_Over_All_Gain();
void Compute_Freq_Emi(int Freq_Emi_In);
ColorRef Compute_Best_PRF();
void Check_Or_Fixe_Nb_Gates();
int Check_Para_Change();

// ---- defaults, settings, saved-state stack ----
void Set_Default_Parameters_Fct();
void Write_Current_Para_Fct_On_Setting(int No_Setting);
void Read_Current_Para_Fct_From_Setting(int No_Setting);
void Save_Current_Kel_State();
void Recall_Saved_Kel_State();

// Short-string fields of the setting record (length byte + Max_Len bytes):
// stored as UTF-8 cut on a character boundary; read back as UTF-8 (Latin-1
// where it is not valid UTF-8), the length byte bounded by Max_Len.
void Store_Short_String(std::uint8_t* Field, std::size_t Max_Len, const String& S);
String Load_Short_String(const std::uint8_t* Field, std::size_t Max_Len);
// A directory of the settings or of the configuration as it may be used: itself when
// it exists, else the user's home (a folder gone since, or a Windows drive root).
String Existing_Or_Home(const String& Dir);

// ---- set-ups a panel's Cancel puts back ----
// The trigger panel's: trigger words and counts, Mpx_Mode, IO_definition,
// Record_Format, the write directory and the root name (Trigger_Setup_Saved);
// Restore does nothing unless Save ran since the last Restore.
void Save_Trigger_Setup();
void Restore_Trigger_Setup();
// The TGC definition's: Assisted_Mode, Tgc_Start, Tgc_End, Tgc_Mode and Measured_Data
// into their saved twins, the current channel's row of Channels_Tgc into
// Tgc_Values_Saved, every row and the model-5000 group words. Restore puts all of
// them back and Tgc_Values := the channel's saved row, and ends the definition; with
// no definition begun it touches no gain and only leaves a gain display (34, 35)
// for the velocity (0).
void Save_Tgc_Definition();
void Restore_Tgc_Definition();

}  // namespace Parameter
