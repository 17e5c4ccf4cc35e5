// Sharc: the DSP programs of the instrument as the host drives them.
//
// The unit is spread over several sources:
//   Sharc_Tables.cpp  the parameter tables each program receives at its start
//                     (ADSP-21262 of models 3000/3010; ADSP-21488 of model 4000
//                     and ADSP-21489 of model 5000)
//   (to come)         program start and boot loaders, result reading
//
// Parameter tables. Every builder reads the per-channel parameter blocks
// (Channels_Para_Fct, the current channel's block stored beforehand), the gain
// codes of Channels_Tgc and the current-channel variables, and writes one table:
//   - ADSP-21262: Para_Sharc_Table[0] = N, the number of words, words 1..N follow;
//     the loader sends the N words after the program, 32-bit little-endian.
//   - ADSP-21488: word k (from 0) in Para_Sharc_Table[k + 1]; 2152 words (544 for
//     the sound-speed program), copied into the parameter area at the end of the
//     image.
//   - ADSP-21489: word k (from 0) in Para_Sharc21489_Table[k + 1]; 8592 words,
//     copied into the parameter area at the end of the image.
// A builder returns the number of words of its table, or Table_Error when a
// parameter block it must read is not in Channels_Para_Fct (or the gain table is
// too short, or the channel set does not fit the layout); the table is then left
// as it was and the failure is logged.
//
// Words whose formula would divide by a value that is not above 0 (an emission
// or A/D frequency, a scale angle from a damaged block) are sent as 0, a missing
// scale angle as the full Nyquist range; the table is still built and the build
// logs one line (code 0) naming how many words were replaced.
//
// The angle-code words (21262 gate spectrum, word 25; 21489 group 22) are written
// only for the three scale angles the programs know (785, 1571, 3141); any other
// angle leaves the word as the previous table left it.
#pragma once

#include <cstdint>
#include <span>

#include "state/Orva_Data.h"

namespace Sharc {

// ---- parameter tables (Sharc_Tables.cpp) ----

constexpr int Table_Error = -1;

constexpr int Sharc21262_Block_Words = 24;  // Doppler table: one block per channel
constexpr int Sharc21262_Table_Words = 32;  // multi-dimensional, sound-speed, gate-spectrum
constexpr int Sharc21488_Table_Words = 2152;
constexpr int Sharc21488_Sound_Table_Words = 544;
constexpr int Sharc21489_Table_Words = 8592;
constexpr int Tgc_Words_Per_Channel = 512;  // four gain codes a word

// ADSP-21262 (models 3000, 3010), built in Para_Sharc_Table.
// Doppler program: Nb_Max_Channels blocks of 24 words.
int Sharc21262_Make_Para_Sharc_Table();
// Fixed-frequency program: DDS_Frequency, 0.
int Sharc21262_Make_Para_Sharc_Table_Fixe_DDS(Integer DDS_Frequency);
// Multi-dimensional, sound-speed and gate-spectrum programs: 32 words from the
// current-channel variables.
int Sharc21262_Make_Para_Sharc_Table_MD();
int Sharc21262_Make_Para_Sharc_Table_Mes_Sound();
int Sharc21262_Make_Para_Sharc_Table_Gate_FFT();

// ADSP-21488 (model 4000), built in Para_Sharc_Table.
// Doppler and gate-spectrum programs: 2152 words, groups of channels 1..4.
int Sharc21488_Make_Para_Sharc_Table();
// Multi-dimensional program: the Doppler layout from the block of channel 10,
// the multi-dimensional set-up channel (MD_Setup_Channel).
int Sharc21488_VIZ_MD_Make_Para_Sharc_Table();
// Sound-speed program: 544 words from the block of Current_Channel.
int Sharc21488_Make_Para_Sharc_Table_Mes_Sound();

// ADSP-21489 (model 5000): 8592 words in Para_Sharc21489_Table, groups of
// channels 1..16, then the gain codes; in multi-dimensional mode (Mpx_Mode bit 2)
// the receivers Current_Channel .. + 2 take the multi-dimensional set-up.
int Sharc21489_Make_Para_Sharc_Table();

// The block that holds the multi-dimensional set-up on model 4000.
constexpr int MD_Setup_Channel = 10;

// ---- table words (Sharc_Tables.cpp) ----

// 128000000 div Scale_Angle (thousandths of a radian; 3141 = full Nyquist range).
// An angle not above 0 is taken as 3141.
Integer Phase_Scale(Integer Scale_Angle);
// Base-2 logarithm of (Scale div 256), single precision, rounded; 0 below 256.
Integer Amplitude_Shift(Integer Scale);
// Time from the end of the burst to the first gate in ns, with First_Gate in A/D
// samples at Freq_AD and the burst of Burst_Length periods at Freq_Emi_kHz;
// 0 when either frequency is not above 0.
Integer Gate_Delay_ns(Integer First_Gate, Integer Burst_Length, Integer Freq_Emi_kHz);
// Rounded(1000000 / Freq_Emi_kHz); 0 when the frequency is not above 0.
Integer Period_ns(Integer Freq_Emi_kHz);
// Freq_Emi_kHz x 4000 (saturated to 32 bits).
Integer Emission_Word(Integer Freq_Emi_kHz);
// Fourth character of the board version text minus "A".
Integer Board_Revision();
// Mpx_Mode with the channel field (bits 16..19) replaced by Current_Channel.
Integer Mpx_Word();
// Aliasing_Ctrl and $FF01 when the dual-PRF correction is active, else 0.
Integer Aliasing_Word(Integer Aliasing_Ctrl);
// Gate under plot cursor Orva_Cursors[1].No_Cursor on the plot of display curve
// 1; Cursor_On_Gate[1] when there is no such plot or cursor.
Integer Plot_Cursor_Gate();
// Gain codes 4i .. 4i + 3 of a channel in Channels_Tgc, first code in bits 0..7
// (codes beyond the channel's Nb_Max_Bytes_Tgc are 0).
Integer Tgc_Word(int Channel_No, int i);

// Writes the words as unsigned 32-bit little-endian values (4 bytes each) from Dest.
void Store_Words_LE(std::span<const Integer> Words, std::uint8_t* Dest);

// ---- program start (to come) ----

// ---- result reading (to come) ----

}  // namespace Sharc
