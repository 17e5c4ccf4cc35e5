// The range of every slot of a parameter block that the program can be made to
// misbehave with: one table, used by every reader of blocks from outside (the
// configuration file, the data files).
//
// The same ranges bound the controls that set the slots and the derivation that
// computes them, so whatever the program holds lies inside them. A slot found outside
// its range (a damaged file, or one written by something else) takes its default
// alone; the rest of the block is kept. Slots not listed take any value (bit fields
// checked elsewhere, values only shown or stored).
//
//   for (int Slot : Parameter::Slots_Out_Of_Range(Block))
//     tell(Parameter::Para_Slot_Words(Slot)), Block[Slot] = Defaults[Slot];
#pragma once

#include <vector>

#include "Orva_Data.h"

namespace Parameter {

struct TPara_Slot_Range {
  int Slot;
  Integer Min, Max;
  const char* Name;   // the variable the slot holds
  const char* Words;  // what the operator window calls it ("Nb sequences")
};

// The table, in slot order.
const TPara_Slot_Range* Para_Slot_Ranges(int& Count);

// The range of Slot (nullptr for a slot not in the table): what the controls that set
// the slot offer and what the derivation may leave in it.
const TPara_Slot_Range* Para_Slot_Range(int Slot);

// True when every listed slot of the 256-Integer Block lies in its range. Otherwise
// false, and Bad_Slot is the first slot out of range.
bool Check_Para_Block(const Integer* Block, int& Bad_Slot);

// Every slot of Block out of its range, in slot order (empty when none).
std::vector<int> Slots_Out_Of_Range(const Integer* Block);

// True when Value lies in the range of Slot (any value for a slot not in the table).
// Readers of the run-wide copies of slots kept outside the blocks use it too.
bool In_Para_Range(int Slot, Integer Value);

// Value brought to the nearest value in the range of Slot (unchanged, within an
// Integer, for a slot not in the table). Every derivation of a slot's word that may
// leave its range (a first gate before the emission) holds the result with it.
Integer Held_In_Para_Range(int Slot, long long Value);

// Brings every slot of Block out of its range to the nearest value in it (a spectrum
// word's emission count to the nearest of 64 .. 512). Answers the slots changed.
std::vector<int> Hold_In_Range(Integer* Block);

// The mode words kept beside the blocks (in the settings of the configuration, in a
// data file's recording slots): a word with a bit the program does not define, or
// naming two choices where one is meant, was not written by it.
enum class TWord {
  Trigger_Mode_Word,     // slot 34
  Mpx_Mode_Word,         // slot 52
  KEL5000_Mod_Fct1_Word, // slot 124: bits 0-3 the acquisition mode 0..5
  Mpx5000_Mode_1_Word,   // slot 125
  Group_Mode_Word,       // slots 127..130
  IO_Definition_Word,    // the setting's inputs and outputs
};
bool Word_Valid(TWord Word, Integer Value);

// The values a user setting keeps beside its blocks that are neither copies of block
// slots nor mode words: one range each, for the configuration check and the controls
// that set them.
enum class TSetting_Field {
  Record_Format,      // bits 0-2: ".BDD", ".ADD", "_Stat.ADD"
  Cine_Waiting_Time,  // ms between replayed profiles
};
struct TSetting_Field_Range {
  TSetting_Field Field;
  Integer Min, Max;
  const char* Name;   // the field of the setting record
  const char* Words;  // what the operator window calls it
};
const TSetting_Field_Range* Setting_Field_Ranges(int& Count);
const TSetting_Field_Range& Setting_Field_Range(TSetting_Field Field);
bool In_Setting_Range(TSetting_Field Field, Integer Value);

// The value buttons of the operator window that set a slot of the table: the slot
// takes Round(Scale x the button's value). A button offers no more than its slot's
// range (in its own unit): the limits the window description, the start-up and the
// derivation give it are held inside that range, so that a value a button takes is
// a value the next start takes.
struct TPara_Button {
  const char* Button;
  int Slot;
  double Scale;
};
const TPara_Button* Para_Buttons(int& Count);
// The range the value button Name may offer, in its unit; false (and nothing
// written) for a button that sets no slot of the table.
bool Para_Button_Range(const String& Name, double& Min, double& Max);

// The variable held in Slot ("Nprf"), "slot N" for a slot not in the table.
String Para_Slot_Name(int Slot);
// What the operator window calls the value of Slot ("Emissions/profile"); the
// variable's name for a slot not in the table.
String Para_Slot_Words(int Slot);

}  // namespace Parameter
