// Analog: the analog front end of every model, set before each acquisition for the
// current channel.
//
// Models 4000 and 5000: the eight high-byte lines of the FT2232H, set with the
// MPSSE command 82 v FF (all lines outputs):
//   bits 0-1 emitting power: US_Power_Level 0 "Low" = 3, 1 "Medium" = 2, 2 "High" = 0
//            (a level out of 0..2, from a damaged block, counts as "High" here and
//            in Execute_Reg)
//   bit 2    sync output 1 enabled (IO_definition bit 0)
//   bit 3    sync output 2 enabled (IO_definition bit 8)
//   bit 4    model 5000: the third sync line is an output (IO_definition bit 15)
// The value sent is kept in FT2232H_AH_Saved for the reopen of the link.
//
// IO_definition (default $303): byte 0 sync output 1 (bit 0 enabled; bit 1, 2, 3 a
// pulse per emission, gate, profile), byte 1 the same for sync output 2 (bits 8 to
// 11), bit 15 model 5000 third sync line is an output, bit 17 sync line 2 is the
// trigger input.
//
// Models 3000 and 3010: the board's two 16-bit registers (board command 15: 15, 8,
// low byte, high byte), the TGC memory (command 16) and the analog filter (unit
// Ispac).
//   Execute_Reg: $180 power "Low", $100 "Medium", nothing "High"; $20 the A/D clock
//     selector (Freq_AD_Info low byte) is not 0; $40 short TGC cells
//     (Small_Tgc_Gate 1); $800 the probe emits (Channel_Mod_Fct bit 0 clear); 8
//     alone while all TGC memories are loaded. Others set $400 before acquiring,
//     $418 during the automatic gain definition, 0 at shut-down.
//   Status_Reg: $23, + 8 echo mode (Channel_Mod_Fct bit 1), + $40 receive test
//     (Mode_Echo 1), + (Current_Channel - 1) shl 8.
#pragma once

#include <cstdint>
#include <functional>

#include "state/Orva_Data.h"

namespace Analog {

// Starts the fixed-frequency DSP program with DDS_Frequency (the DSP unit's
// Run_Sharc_Fixe_DDS); set at start-up. Unset: nothing is started.
extern std::function<void(Integer DDS_Frequency)> Run_Sharc_Fixe_DDS;
constexpr Integer Fixe_DDS_Frequency = 16000000;

// The register and line values of the current channel's parameters.
std::uint8_t High_Byte_Lines(int Model);
Integer Make_Execute_Reg();
Integer Make_Status_Reg();

// Models 5000 and 4000: high-byte lines; model 4000 first copies Channel_Mod_Fct
// bit 0 (the probe does not emit) into KEL4000_Mod_Fct1 bit 5.
void Ini_Analog_KEL5000();
void Ini_Analog_KEL4000();

constexpr int Max_Board_Channels = 16;  // channel field of Status_Reg, bits 8-11

// Models 3000/3010, in order: Execute_Reg built and sent, fixed-frequency DSP
// program, analog filter (New_IspPAC_Filter, USB time-outs 10000 ms, left so for the
// caller to set back) and gain (New_IspPAC_Gain), the current channel's TGC memory,
// Status_Reg built and sent. Returns 0; -1 with nothing sent when Current_Channel
// is outside 1..16, the board's channel field (logged).
int Ini_Analog_KEL3000();

// Loads Tgc_Values into the TGC memory of channel Channel_No: 16, 8, Channel_No -
// 1, Status_Reg low byte, Nb_Max_Bytes_Tgc low, high, Execute_Reg low, high, then
// the cells in a second write; the board answers 1 (else logged with code 0, "In
// Fill_RAM_TGC at line 144"). Returns 0 when sent; -1 with nothing sent when the
// channel is outside 1..16 or Tgc_Values is shorter than
// Nb_Max_Bytes_Tgc (logged).
int Fill_RAM_TGC(int Channel_No);

// Execute_Reg := 8 and Status_Reg := $23, both sent; then every channel's cells of
// Channels_Tgc into Tgc_Values and its TGC memory (channels 1..Nb_Max_Channels, at
// most 16). Loading stops, logged, at the first channel whose cells are not all in
// Channels_Tgc.
void Fill_RAM_TGC_All_Channels();

// Sends Execute_Reg (command 15); nothing in simulation mode.
void Program_Exec_Reg();
// Sends Status_Reg (command 15).
void Program_Status_Reg();

}  // namespace Analog
