// The range of every slot of a parameter block that the program can be made to
// misbehave with: one table, used by every reader of blocks from outside (the
// configuration file, the data files).
//
// A slot outside its range makes the whole block unusable: the reader replaces the
// block by the model's defaults for that channel, logs the slot and the value, and
// keeps the file as a backup. Slots not listed take any value (bit fields checked
// elsewhere, values only shown or stored).
//
//   int Bad = -1;
//   if (!Parameter::Check_Para_Block(Block, Bad))
//     log("slot " + Parameter::Para_Slot_Name(Bad) + " = " + Block[Bad]);
#pragma once

#include "Orva_Data.h"

namespace Parameter {

struct TPara_Slot_Range {
  int Slot;
  Integer Min, Max;
  const char* Name;  // the variable the slot holds
};

// The table, in slot order.
const TPara_Slot_Range* Para_Slot_Ranges(int& Count);

// True when every listed slot of the 256-Integer Block lies in its range. Otherwise
// false, and Bad_Slot is the first slot out of range.
bool Check_Para_Block(const Integer* Block, int& Bad_Slot);

// True when Value lies in the range of Slot (any value for a slot not in the table).
// Readers of the run-wide copies of slots kept outside the blocks use it too.
bool In_Para_Range(int Slot, Integer Value);

// The variable held in Slot ("Nprf"), "slot N" for a slot not in the table.
String Para_Slot_Name(int Slot);

}  // namespace Parameter
