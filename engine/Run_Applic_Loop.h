// Run_Applic (loop): the measurement loop of the engine and the fall-back to the last
// good parameter set after an instrument error.
//
// Run_Acquisition runs passes until Execution_Code becomes non-zero: each pass reads
// and stores the next profiles (Get_Data_Profile, linked through
// Engine_Services::Acq_Links), answers the reader's error codes, draws what the
// measured-data mode shows, writes the cursor and time read-outs (through
// Engine_Services::Acq_Window), pumps the message queue once and steps the recording
// position. One thread: handlers run inside the pump (and inside the readers, the
// message panels and the waits) and talk to the loop only through Execution_Code,
// Pause and the parameter globals, so every pass reads the curve store and the mode
// afresh.
//
// While paused (Pause = -1) a pass blocks in Application->HandleMessage until an
// event has been handled, instead of spinning on the queue; a command already posted
// when the pass would block ends the loop at once.
#pragma once

#include <cstdint>

#include "platform/vcl/Forms.h"
#include "state/Orva_Data.h"

namespace Run_Applic {

// Get_Data_Profile's answer when the instrument delivered nothing within the
// reader's wait (its DSP is silent): a reader's -203 that came from the wait alone.
// When profiles came since the last restart, the loop waits for the instrument then,
// keeping the recording (one notice); before the first one it is answered as -203.
constexpr int No_Result_In_Time = -207;

// The measurement loop; returns with Execution_Code non-zero, or with 0 when the
// profile decimation drops a profile (the dispatcher then acquires again).
// Exceptions of the instrument link pass to the caller.
void Run_Acquisition();

// Links the read-outs the loop writes (Engine_Services::Acq_Window: counters, time
// between profiles, sound speed, flow, cursor depth, raw-IQ gate count, replay block
// and bar) to the controls of that name on Form, found once; a control the form does
// not have stays unlinked. The controls must live as long as the loop runs. The cursor
// read-out and the live trace are Affi_Kel's and are linked by the window.
void Link_Window_Read_Outs(TForm* Form);

// ---- last good parameter set ----
//
// The reconfiguration calls Parameters_Started after every restart of the instrument:
// the set it started becomes the last good set of Current_Channel (and is also
// written into Buffer_Last_Parameters_OK) with the first profile it delivers
// (Parameters_Delivered, called by the loop), so a set the DSP cannot run is never
// fallen back on. The start-up keeps the accepted parameters at once
// (Keep_Last_Parameters_OK). After an instrument error Reload_Last_Parameters_OK
// loads the last good set of Current_Channel; when that channel never had one, the
// set in Buffer_Last_Parameters_OK when it belongs to this channel, else the defaults.
// Neither derives the parameters: the reconfiguration that follows (code 2) does.
// That reconfiguration starts the recording memory again: while a recording not stored
// is held, the reload waits for it to go (Settings_Fallback), or the recording goes to
// the emergency file where it cannot wait.
void Keep_Last_Parameters_OK();
// Reads that brought profiles since the program started: the main cycle tells from it
// that the link worked again between two driver errors.
extern std::uint64_t Reads_Delivered;
void Parameters_Started();
void Parameters_Delivered();
void Reload_Last_Parameters_OK();
// True when channel Ch has a last good set of its own.
bool Last_Parameters_OK_Taken(int Ch);
// Forgets every last good set and the set started (tests, a new instrument).
void Forget_Last_Parameters_OK();

// A refused gate count (-205) after a fresh program boot is retried silently with one
// more gate dropped each time, at most this many times; then the message is shown.
constexpr int Max_Silent_Gate_Retries = 16;

// Colour index of the colour history for a value: round((Value - Vmin) x K) held
// within 0..255 (a value that is not a number gives 0).
int History_Color_Index(double Value, double Vmin, double K);

}  // namespace Run_Applic
