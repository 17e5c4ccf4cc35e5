// Execute: the command dispatcher and the recorder state machine.
//
// No window handler talks to the instrument. A handler sets globals and leaves a
// code in Execution_Code; the run cycle hands that code to Execute_Function between
// acquisition passes, and its answer says how the cycle goes on: 1 acquire again, 2 reconfigure (Update_And_Restart) and acquire, -1 end
// the program (End_And_Close). A command may post a further one that the same call
// carries out (leave playback, then reconfigure), so one call runs a chain.
//
// The unit is spread over two sources:
//   execute.cpp           the dispatcher and the file, parameter and mode commands
//   execute_recorder.cpp  codes 27 to 31 of the recorder bar (see that file)
//
// Rules every step keeps:
// - A pending "close the program" (1) is never cleared nor overwritten; after every
//   modal wait (panel, message, store dialog, file panel, simulation window) a
//   pending 1 ends the call with -1, and a panel left that way counts as cancelled.
// - The saved-state stack stays balanced: what a command pushes it pops on every way
//   out that does not hand the state to a mode that pops it later.
// - Recorded data is never dropped by a store that was cancelled or failed: the
//   recorder pauses again and goes on (code 7).
//
// The operator window's controls are reached through Execute::Window (by component
// name), its handlers and the data-file and multi-dimensional units through
// Services, the engine routines that other units provide through Execute::Links.
#pragma once

#include <array>
#include <cstdint>
#include <functional>

#include "state/Orva_Data.h"

namespace Execute {

// What Execute_Function answers.
constexpr int Acquire_Again = 1;
constexpr int Reconfigure = 2;
constexpr int Close_Program = -1;

// Carries out Execution_Code (and the commands it chains to). A command posted while
// a step of the chain ran (a click on the recorder bar in a pump of the multiplexer's
// start, say) is not lost when that step hands back to the acquisition: it is carried
// out next, in the same call, asked about a recording as a first command is.
int Execute_Function();

// The command the dispatcher is carrying out (the step of the chain under way);
// outside the dispatcher, Execution_Code as it stands. A step that clears the command
// code clears only its own command, never one posted while it ran.
Integer Command_Under_Way();

// ---- a recording not stored ----
// While the recording memory holds what the operator recorded and did not store
// (Kel_Init::Recording_Held), it goes only when the operator answers "Confirm" to the
// recorder's question "Warning" / "This will remove all the data" / "from memory"
// ("Cancel" / "Confirm"; Enter does not answer it). Asked before the program ends by
// "Exit" or the window's close, before a command whose panel or mode reads files into
// the memory or ends in a reconfiguration (the question comes before its panel opens,
// since even a cancelled one restarts), before a restart a handler asked for after a
// value changed (with "Cancel" the parameters the acquisition ran with come back), and
// after a parameter panel that changed what the recording in block 1 was made with.

// True when the recording may go: nothing is held, it was let go already for the
// command under way, or the operator confirms now (asked here). False: "Cancel", or
// the question could not be asked (another message is waiting); nothing may change.
bool Recording_May_Go();
// A window handler asks for a reconfiguration (2) or a multiplexer start (5) after a
// value changed: the dispatcher asks before the recording goes. Restarts the engine
// asks for itself (an instrument that cannot follow the set) ask nothing.
void Restart_Asked_By_Operator();
// What the operator answered about a recording, and whether one was held when the
// dispatcher last handed back to the acquisition, forgotten: the recording memory
// starts again (the reconfiguration calls it).
void Forget_Recording_Answers();

// The five captions of the recorder bar: pause, record, store, clear all, remove
// block; an empty caption hides its button.
using TRecorder_Bar = std::array<String, 5>;

// Name of the automatic recording of a trigger sequence: Root + "_" + N + ".bdd".
String Trigger_File_Name(const String& Root, Integer N);
// The root name typed by the operator is a base name inside the write directory: it
// must not be empty nor hold a path separator or "..".
bool Trigger_Root_Name_Valid(const String& Root);

// Engine routines that other units provide, linked in at start-up. Each member does
// something harmless until it is filled in; tests put fakes in them.
struct TExecute_Links {
  // Kel_Init.Restart_After_Pause: the DSP program restarts at the start of the
  // current block (code 4). Default: Kel_Init's.
  std::function<void()> Restart_After_Pause;
  // Kel_Init.Mpx_Orva_Update(Ini_Mode), the multiplexer channel switch: below 0 when
  // the multiplexer cannot start (no memory). Default: Kel_Init's.
  std::function<int(int Ini_Mode)> Mpx_Orva_Update;
  // Us_Field.Usf_Init: starts the beam-field tool; 0, or below 0 when it cannot
  // start. Default: Us_Field's.
  std::function<int()> Usf_Init;
  // Run_Applic.Show_Orva_Curve: decodes a stored record into the display curves,
  // leaving the record as it was recorded.
  std::function<void(const std::uint8_t* Ptr_Pro, int No_Cha)> Show_Orva_Curve = [](const std::uint8_t*, int) {};
  // Whether a file of that name exists in the write directory (automatic trigger
  // recordings never overwrite one). Default: the file system.
  std::function<bool(const String& File_Name)> Write_File_Exists;
  // Told every command the dispatcher carries out, in order (diagnostics, tests).
  std::function<void(Integer Code)> On_Command = [](Integer) {};

  TExecute_Links();
};

// The operator window's controls the dispatcher reads and writes, by component name.
// The defaults find them on the host form (Panels::Host_Form()) and leave a missing
// control alone; tests replace them with a fake window.
struct TExecute_Window {
  std::function<void(const String& Name, bool Visible)> Show_Control;
  std::function<void(const String& Name)> Bring_To_Front;
  // Caption of a button, label or panel ("" when there is none).
  std::function<String(const String& Name)> Caption;
  std::function<void(const String& Name, const String& Text)> Set_Caption;
  // Status of a two-state button (0 on, 1 off), written without event.
  std::function<void(const String& Name, int Status)> Set_Button_Status;
  // Status read back (1 off when there is no such button).
  std::function<int(const String& Name)> Button_Status;
  // Tag_Str of a menu button: the name of the panel it opens.
  std::function<void(const String& Name, const String& Tag)> Set_Tag_Str;
  // Panels::Open_Panel of the named panel: 1 accept, 2 cancel, 0 nothing pressed
  // (the program is closing, or there is no such panel).
  std::function<int(const String& Panel_Name)> Open_Panel;
  // Combo_Show_Block: items "1" .. N, item N selected.
  std::function<void(int N)> Fill_Block_Selector;
  // The review laid out on the recorder bar once its buttons are: the bar widened to
  // hold the block and channel choosers shown below them and kept whole inside the
  // window, then Slide_Bar_Pnl_Recorder as long as the bar leaves room for: width of
  // Pnl_Recorder - right end of Lbl_Recorder_History_Unit - 30.
  std::function<void()> Size_Recorder_Slide_Bar;

  TExecute_Window();
};

extern TExecute_Links Links;
extern TExecute_Window Window;
// Puts both tables back to their defaults (tests).
void Reset_Links();

// The one way into the beam-field tool, for its command (22) and for a stored beam
// field chosen in "Get data file": a replay is left, the tool measures on channel 1
// only (else "Please select channel 1" and nothing more), a running multiplexer is
// stopped as "Disable multiplexer" does, the live state is pushed for the tool's
// "Exit" and the tool's store reserved. 0 entered; -1 refused; -2 the tool could not
// start (the state popped again).
int Enter_Beam_Field_Tool();

// ---- recorder (execute_recorder.cpp), called by the dispatcher ----
// Each answers a result for the run cycle (1, -1), or 0 when it has posted the next
// command of the chain in Execution_Code.
int Recorder_Pause();      // 27
int Recorder_Record();     // 28
int Recorder_Store();      // 29
int Recorder_Clear_All();  // 30
int Recorder_Remove_Block();  // 31

}  // namespace Execute
