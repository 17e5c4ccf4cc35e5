// Sharc: the DSP programs of the instrument as the host drives them.
//
// The unit is spread over several sources:
//   Sharc_Tables.cpp  the parameter tables each program receives at its start
//                     (ADSP-21262 of models 3000/3010; ADSP-21488 of model 4000
//                     and ADSP-21489 of model 5000)
//   Sharc_Boot.cpp    program starts and the boot loaders of the three families
//   Sharc_Results.cpp result reading: the board's result FIFO (ADSP-21262), the
//                     DSP's SPI port through MPSSE (ADSP-21488/21489)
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

// ---- program start (Sharc_Boot.cpp) ----
//
// Every start replaces the program running on the DSP. Models 3000/3010 hold the
// DSP (port A bit 0), build the table and boot the ADSP-21262 image through the
// board FIFO; models 4000/5000 copy the table into the parameter area at the end
// of the ADSP-2148x image and clock the image into the DSP's SPI port.
//
//   entry                  3000/3010        4000               5000
//   Run_Sharc_Fixe_DDS     slot 1 (N = 2)   nothing            nothing
//   Run_Sharc_Fkel         slot 2           slot 0             slot 0 (block stored first)
//   Run_Sharc_Fkel_MD      slot 5           slot 2             nothing
//   Run_Sharc_Sound_Speed  slot 4           slot 3 (544 words) nothing
//   Run_Sharc_Gate_FFT     slot 3           slot 1             slot 1
//
// Results: 0 started (or nothing to start for the model); Table_Error when the
// table could not be built; Image_Error when the image of the slot does not fit
// Code_Buffer, its own length fields, the board FIFO or the holding page (logged).
// After a failure nothing is booted: the ADSP-21262 stays held, an ADSP-2148x is
// put in reset, so no result comes and the reader's time-out leads the engine back
// to the last good set. USB failures raise the link's exceptions.

constexpr int Image_Error = -2;

constexpr std::uint32_t Destination_Base = 0x80180;  // first program word of the ADSP-21262
constexpr int Boot_Piece_Bytes = 960;                 // program bytes of one chunked-boot piece

int Run_Sharc_Fixe_DDS(Integer DDS_Frequency);
int Run_Sharc_Fkel();
int Run_Sharc_Fkel_MD();
int Run_Sharc_Sound_Speed();
int Run_Sharc_Gate_FFT();
// Programs started so far (every start above that boots one, whatever its result):
// the instrument begins its measurement, and a multiplexer's run of a channel, anew
// with each.
std::uint64_t Program_Starts();
// The host's monotonic time (microseconds) when the last of them began to start, -1
// before any: the DSP's clock, which stamps the profiles, counts from the program's
// start, so no stamp of its profiles lies further ahead than the time since.
std::int64_t Program_Started_Us();

// ADSP-21262 boot of the image at Code_Buffer + Ofs with the table Para_Table
// (element 0 = N, elements 1..N the words); the caller has held the DSP. One FIFO
// load when it fits (3 + 1544 + P + 4N <= 4096), else pieces of 960 program bytes,
// end of the program first, under the holding kernel of USB_Buffer_Locked_Pg.
// Nothing in simulation mode.
int Load_Sharc_And_Execute(Integer Ofs, std::span<const Integer> Para_Table);
// ADSP-21488 / ADSP-21489 boot of the image at Code_Buffer + Ofs over SPI. The
// 21489 boot sets KEL5000_Error_Flg bit 1 (just booted) and clears
// KEL5000_Mod_Fct1 bit 4 (power change sent) afterwards.
int Load_ADSP21488_And_Execute(Integer Ofs);
int Load_ADSP21489_And_Execute(Integer Ofs);

// Copies Words words of Table (from element 1) into the parameter area of image
// Slot of a 2148x bundle (its last 4 x Words bytes, after their MPSSE frame head).
int Fill_Parameter_Area(int Slot, const Integer* Table, int Words);

// ---- result reading (Sharc_Results.cpp) ----
//
// Each reader waits until the instrument has results, fetches all of them in one
// transfer and leaves them, without their transport heads, in Tmp_Profile_Data
// from byte 0. Result: profiles read (code 29 on the ADSP-21262: Acqui_IQ_Nprf;
// 2148x in simultaneous multiplexing: times Mpx_Nb_Used_Channels), -203 nothing
// in time, -6 a command arrived while waiting, -205/-206 the model 5000 DSP
// reported error 1/2.
//
// Every amount the instrument announces is checked before it is read: a transfer
// larger than Tmp_Profile_Data grows the frame up to Max_Result_Transfer_Bytes
// (the largest raw IQ transfer the parameter limits allow) and is refused above
// it (logged, -203, nothing read).

// Largest transfer a reader accepts: at least Tmp_Profile_Data_Size, and the raw
// IQ acquisition of Nb_IQ_Acqui_Max values of the connected model with its head.
std::int64_t Max_Result_Transfer_Bytes();

// Models 3000/3010 (Bytes_Pro_Transfert 1..4112 bytes a block).
int Read_Result_ADSP21262(int Bytes_Pro_Transfert, int SX_Timer_ms, bool& Clear_FiFo_Flg);
// Model 4000.
int Read_Result_ADSP21488();
// Model 5000.
int Read_Result_ADSP21489();

// True when the last -203 of a reader came from its wait for results running out
// (the DSP delivered nothing in time) rather than from what it delivered. Taking it
// clears it.
bool Take_Result_Wait_Timed_Out();

// Time-outs of the readers: ADSP-21262 in milliseconds (from the measured-data
// code, Nstb, Nprf and Prf_Periode_us; at least 1000), ADSP-2148x in
// microseconds (5 x Approx_TBP_us, at least 5 s on model 4000, 2 s on 5000).
std::int64_t Result_Timeout_21262_ms();
std::int64_t Result_Timeout_2148x_us(bool Model_5000);

}  // namespace Sharc
