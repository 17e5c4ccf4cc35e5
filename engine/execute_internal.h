// Helpers shared by the dispatcher and the recorder (execute.cpp,
// execute_recorder.cpp); not for other units.
#pragma once

#include "engine/execute.h"
#include "state/Orva_Data.h"

namespace Execute::Detail {

// A step that posted the next command of the chain answers Chain.
constexpr int Chain = 0;

// The program is closing: a pending 1 wins over everything.
inline bool Closing() { return Orva_Data::Execution_Code == 1; }

// Posts the next command of the chain; a pending 1 stays.
inline int Post(Integer Code) {
  if (!Closing()) Orva_Data::Execution_Code = Code;
  return Chain;
}

// A command other than Own came while Own was carried out (a handler's, in a pump of
// the step): a positive code (a close is never one; it ends the call first).
inline bool Posted_Meanwhile(Integer Own) { return Orva_Data::Execution_Code > 1 && Orva_Data::Execution_Code != Own; }

// Answer of a step that just came back from a modal wait: -1 when the program is
// closing, else Chain (go on with the step).
inline bool Closed_During_Wait() { return Closing(); }

// Message panel with one "Continue" button.
int Message(const String& Title, const String& Line1, const String& Line2);
// Message panel asking Cancel (2) / Confirm (1) before data is removed (Enter does not
// answer it).
int Confirm(const String& Title, const String& Line1, const String& Line2);
// The recorder's question before everything the memory holds goes: "Warning" / "This
// will remove all the data" / "from memory", Cancel (2) / Confirm (1).
int Confirm_Remove_All_Data();

// The recorder bar through the data-file unit's pause routines or the window's bar.
void Enter_In_Pause(const TRecorder_Bar& Bar);
void Leave_Pause(const TRecorder_Bar& Bar);
void Init_Pnl_Recorder(const TRecorder_Bar& Bar);

// Writes / loads the block of the current channel (Channels_Para_Fct).
void Write_Current_Block();
void Load_Block_Of(Integer Channel);

}  // namespace Execute::Detail
