// Lattice: reading the 20-byte user signature of the PLD on the processing board of
// models 3000 and 3010, through the PLD's in-system-programming interface that the
// board microcontroller drives (board commands 3, 7, 9, 11, 12, 13).
#pragma once

#include <cstdint>

#include "state/Orva_Data.h"

namespace Lattice {

// Fills Pld_Hard_Signature. Leaves the USB time-outs at 2000/2000 ms.
void Read_Lattice_Signature();

// One board message each unless stated.
void Go_To_Idle();                                      // 13
void Change_State();                                    // 12
void Shift_Command_And_Change_State(Byte Valeur_Commande);  // 11, instruction
void Execute_Command();                                 // MODE and data-in low, then LATCH
void LATCH();                                           // 7, SX_Port_A, SX_Port_B
void CLR_MODE();                                        // port image only
void CLR_SDI();                                         // port image only
// 9, n = Row_Length div 16 (at most 255): reads n bytes to Ptr and advances it.
void Store_Data(std::uint8_t*& Ptr, int Row_Length);
void Enable_Lattice();
void Disable_Lattice();

}  // namespace Lattice
