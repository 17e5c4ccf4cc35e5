// ZKRB_Uti: the byte-command protocol of the processing board of models 3000 and
// 3010, whose microcontroller owns ports A and B, the DSP's boot and result FIFOs,
// and relays commands to the PLD, the control registers, the TGC memory and the
// analog filter. Every exchange is one message in USB_Bytes_Buffer (command code
// first, 16-bit counts low byte first) and, for some commands, an answer of fixed
// length read into the same buffer from byte 0.
//
// Port images: SX_Port_A bit 0 holds the DSP in reset, bit 1 = 0 enables the PLD's
// programming interface, bit 2 the PLD's MODE line; SX_Port_B bit 4 the PLD's
// data-in line. Models 4000 and 5000 have no board microcontroller: their board
// reset is an MPSSE command.
#pragma once

#include <cstdint>

#include "state/Orva_Data.h"

namespace Orva_Data {
// link state; move into Orva_Data.h when it is consolidated
// The board's status byte after the last result block (bit 5: the result FIFO still
// holds data). Kept apart from SX_Port_B, the program's image of port B.
extern Integer SX_Read_Status;
}  // namespace Orva_Data

namespace ZKRB_Uti {

constexpr int USB_Bytes_Buffer_Size = 4113;  // payloads of 4096 bytes with their head
constexpr int Max_FiFo_Payload = 4096;

// Sizes USB_Bytes_Buffer for the protocol when it is smaller.
void Ensure_USB_Bytes_Buffer();

// Models 3000/3010: purge both driver buffers, hold the DSP (port A bit 0), then
// board reset with A = 3, B = 0x17 (command 1, 2 answer bytes). Models 4000/5000:
// low byte 09 (DSP held, deselected), high byte 02. Other models: nothing.
void Reset_ZKRB_Board();

// Set when the link was reopened after a failing exchange: the board of models 3000
// and 3010 may hold what that exchange left (a program load never booted in the boot
// FIFO, answers never read). The next DSP boot resets the board first; any board
// reset clears it.
extern bool Board_Reset_Pending;

// FIFO load: the payload is in USB_Bytes_Buffer from byte 3; Nb_Values counts the
// whole message (3 + payload, at most 4099). Returns 0 when the board acknowledges
// it, -1 when it refuses (logged with code 0) or when Nb_Values is out of range
// (nothing is sent).
int Load_Code_In_FiFo(int Nb_Values);

// Port "A" (code 0) or any other text (port B, code 1). With Echo_Mode the board's
// read-back is compared (low 3 bits for A, 5 for B) and a difference logged with -3.
void Write_SX_Port(const String& Port, Byte Value, Boolean Echo_Mode);

// Polls the board until its result FIFO holds data (0), Waiting_Time_ms passed
// (-203) or a command arrived while the messages were pumped (-6).
int Wait_FiFo_Not_Empty(int Waiting_Time_ms);

// Result block: command 6 for Nb_Bytes (1..4112) with the board's time-out byte.
void Send_Result_Read_Command(int Nb_Bytes, Byte SX_Timer_ms);
// Reads Nb_Bytes result bytes into Dest and the status byte that follows into
// SX_Read_Status (returned).
int Read_Result_Block(std::uint8_t* Dest, int Nb_Bytes);

// Board firmware version (command 19): major "." minor of the answer byte's nibbles.
String Get_SX_Software_Version();
// What the start-up makes of a version: 1 "4.5" accepted, 2 "4.4" run in simulation,
// -9 any other (incompatible).
int Check_SX_Software_Version(const String& Version);

}  // namespace ZKRB_Uti
