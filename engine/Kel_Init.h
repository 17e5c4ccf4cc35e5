// Kel_Init: how the program begins and ends its work with the instrument, and how it
// brings the instrument, the recording memory and the displays into line with the
// parameters before every run.
//
// The unit is spread over several sources:
//   Kel_Init.cpp          per-model constants, A/D values, signatures,
//                         Check_For_Forbidden_Parameters
//   Kel_Init_Startup.cpp  Fixe_Simul_And_Ini_USB, Initialize_General, Instal_Options
//                         and End_And_Close
//   Kel_Init_Restart.cpp  Update_And_Restart, Restart_After_Pause, the gain tables
//                         and Initialize_Sweep_Prf
//
// The start-up reaches the operator window through Services::Window (its controls are
// found by name on the host form of Panels::Host_Form(); a missing control is left
// alone), the configuration file through Services::File, the probe database through
// Services::MD, and the message panel and error log through Services::Info.
#pragma once

#include <cstdint>

#include "state/Orva_Data.h"

namespace Kel_Init {

// ---- start-up, per-model limits and shut-down ----

// Results of Fixe_Simul_And_Ini_USB.
constexpr int Usb_Simulation = 0;     // no instrument: simulation mode
constexpr int Usb_Connected = 1;      // an instrument is open (or its board software sent the run to simulation)
constexpr int Usb_Bad_Software = -9;  // the board software of a model 3000/3010 is not compatible
constexpr int Usb_Other = -100;       // any other connection result; the run goes on in simulation mode

// Results of Initialize_General.
constexpr int Init_Ok = 0;
constexpr int Init_No_Cfg_File = -24;  // the configuration file cannot be created
constexpr int Init_Bad_Bundle = -25;   // the DSP program bundle is missing or bad
constexpr int Init_Bad_Board = -8;     // the board is not compatible

// Connects the instrument (unless one is already connected) or decides simulation
// mode; resets the board and, on models 3000/3010, checks its software version.
// EUSB_Driver_Error, EUSB_TimeOut_Error and EConvertError of the link pass to the
// caller.
int Fixe_Simul_And_Ini_USB();
// Puts the program into simulation mode: no bundle, the version's configuration
// name, Simul, KEL_Info "Simul", no serial number.
void Set_Simulation_Mode();

// Sets up the whole measurement state for the connected or simulated model; shows
// its own fatal message. Exceptions of the instrument link pass to the caller.
int Initialize_General();

// Parameter limits and menu bar for the instrument, file or state in force.
void Instal_Options();

// The menu buttons of the model in force (the instrument's, or a replayed file's):
// on a model 5000 the multiplexer menu is the operating-mode panel, captioned "VIZ
// Mode", which holds the VIZ modes, and the VIZ menu is hidden; on the other models
// "Mpx Mode" opens the multiplexer panel and the VIZ menu "VIZ mode" is shown. While
// the multiplexer runs its menu keeps opening the panel that stops it.
void Model_Menu_Buttons();

// Last call of the program: releases the large buffers, the timers and the
// file-selection components, stops the DSP and closes the instrument, and (once the
// configuration was read) stores the parameters as setting 1 and saves the
// configuration file. A close during a playback first leaves it as "Measure" does
// (Leave_Playback_State): what is stored is the live state, with every setting the
// operator changed or saved before the playback. A close while the beam-field tool is
// open leaves it for the live state of before as its "Exit" does.
void End_And_Close();
// Leaves playback for the live state: the state saved when the file was read comes
// back, the multiplexer and the trigger are off, and the model is the live one.
void Leave_Playback_State();

// Leaves the TGC display and definition modes (measured-data codes 34 and 35).
void Check_For_Forbidden_Parameters();
// A block that held the VIZ 2D/3D set (channel 10, a model 5000 group's first
// channel), loaded outside those modes, measures velocity profiles: a receivers'
// measured-data code becomes 0 (live only, not with the simulation tool).
void Velocity_Outside_Viz();

// Puts Instal_Options into Services::Engine.
void Install_Services();

// ---- per-model constants ----

struct TModel_Constants {
  Integer Nb_Max_Channels;
  Integer Nb_IQ_Acqui_Max;
  Integer AD_Vmax;
  Integer Nb_Max_Bytes_Tgc;
  Integer ADSP_Compute_Time_us;
  Integer Div_Freq_AD;        // 0: not set for this model
  Double Freq_Latch_Tgc_kHz;  // 0: not set for this model
  Double Default_Freq_AD;     // kHz, the A/D clock of the model's default parameters
};
// The constants of models 2000 (files of the earlier program), 3000, 3010, 4000 and
// 5000; false for any other model number.
bool Model_Constants(Integer Model, TModel_Constants& C);
// Sets the per-model globals from Kel_Model's constants; false (nothing set) for an
// unknown model.
bool Set_Model_Constants();

// Freq_AD from Freq_AD_Info (and Div_Freq_AD), Periode_AD_ns, Tgc_Cell and
// Cos_AngKel. A divider or clock that is not above 0 is refused and the model's
// default is used.
void Compute_AD_Values();

// ---- instrument signature and file names ----

// The accepted board versions of models 3000/3010.
bool Board_Version_Accepted(const String& Version);
// Signature of models 4000/5000: ZKRB_Info's first 7 characters, then the serial
// number Kel_Info_SN (decimal; 0 when it is no number) low byte, high byte.
TPld_Signature_2032E Built_Signature(const String& Zkrb_Info, const String& Serial);
// Signature that goes with data produced in simulation of a model: the model code of
// its board ("12", "13", "14") followed by "SIMUL", serial 0.
TPld_Signature_2032E Simulated_Signature(Integer Model);
// The characters of a serial number that may stand in a file name (letters, digits,
// '-' and '_'); the others are dropped.
String Safe_File_Name_Text(const String& Text);

// ---- reconfiguration before every run ----
//
// The DSP program starts, the gain searches, the plot set-up and the playback and
// recorder panels are reached through Engine_Services::Restart; the analog front end
// through the unit Analog.

// The halving of the recording memory stops at this profile count.
constexpr Integer Min_Nb_Profiles_Max = 1024;

// The full reconfiguration: parameters derived again, recording memory reserved
// (halving the profile count while the platform refuses it), gain tables and analog
// front end, the channel's block stored, plots and curves rebuilt, block 1 opened and
// the DSP program of the measured-data code started. Does nothing while
// Initialize_In_Progress is set, and holds it for its run. The command code is
// cleared at the start ("close", 1, stays); commands posted while it runs stay
// pending. A run that stops early (no record layout, no memory, a gain or sound-speed
// search aborted or failed) leaves block 1 and the pointers inside the reserved area
// (nil when none), the guard cleared and the acquisition paused (Pause -1).
// Raises ORVA_Memory_Error when the previous area cannot be released; lets the
// exceptions of the USB link pass.
// While Parameters_From_Cfg_File is set (by a successful Initialize_General, until the
// first complete run), a set without a record layout ("Incoherent set of parameters")
// is the configuration file's: the channel takes the defaults and the run goes on.
void Update_And_Restart();
extern bool Parameters_From_Cfg_File;
// Restart of command code 4: the DSP program started again (with an instrument), the
// time-between-profiles ring cleared, the time traces restarted, the trigger armed,
// and the acquisition back at the start of the current block.
void Restart_After_Pause();
// The recorder bar as an acquisition shows it: one row of buttons, the captions of
// the recorder's state (trigger waiting, raw IQ, pre-recording or plain recording),
// the review's controls hidden.
void Lay_Out_Recorder_Bar();
// True while the recording memory holds profiles the operator has not stored or
// cleared: a recording under way, a paused or reviewed one, earlier blocks kept
// (trigger sequences, multiplexer sequences, a new acquisition after a stop), or a
// triggered sequence being acquired. A reconfiguration, a file read into the memory
// or the program's end would lose them. A replayed file is none of these, nor the
// beam-field tool's slices (its own store).
bool Recording_Held();
// The plots laid out again for the window's present size, and the profile under
// review drawn again, without the reconfiguration that clears the recording memory.
// A resize while a recording is held does this instead of the restart.
void Lay_Out_Plots_Again();
// The gain tables of the current channel for the model (Tgc_Mode, Tgc_Start,
// Tgc_End, Idep_Tgc, Ifin_Tgc, Nb_Tgc_Cells; cells numbered from 0, cell c at byte
// c of Tgc_Values) and the model's gain words; in automatic mode with an
// instrument the gain search.
// 0: set, the analog front end is to be set; 1: set by the gain search, which set the
// front end; -1: the search was aborted (-6) or failed (message shown).
int Set_Tgc_Tables();
// Limits and step of the PRF sweep of the artefact search; posts code 4.
void Initialize_Sweep_Prf();

// ---- multiplexer channel switching ----
//
// Makes Current_Channel the working channel: its parameters loaded and derived, the
// plots and the channel strip rebuilt, and by mode:
//   1 start of multiplexing (first channel, recording memory sized for whole
//     sequences, TGC memories, recorder bar, DSP program, counters);
//   2 restart from the first channel for a recording (DSP program and counters);
//   0 switch during acquisition (parameters, display, analog front end);
//   3 replay and 4 one step of a simultaneous display (parameters and display only).
// 0, or -1 (message shown, nothing changed) when the memory for mode 1 cannot be
// reserved. A pending "close the program" (1) is never cleared.
int Mpx_Orva_Update(int Ini_Mode);
// A store converting its records channel after channel (a group's records alternate
// channels at every record): while the hold is on, mode 3 loads and derives each
// channel's parameters and conversion factors as ever but lays out no plot and leaves
// the channel strip as it is. Holding off answers whether a switch was made meanwhile;
// the holder then brings the window to the channel in force once (mode 3 again).
void Hold_Channel_Display();
bool Release_Channel_Display();
// Tells the operator that the block size of a recording of whole profile sets (a
// simultaneous multiplexer, a model 5000 group) has become Count:
// "The number of recorded profiles " + Count / "has been udpated".
void Tell_Recorded_Profiles_Updated(Integer Count);
// Model 5000 acquires the channels of a group at once ("Simultaneous inside a
// group"), and the channels it acquires there: the current group's first 1 to 4.
bool Group_Mode_5000();
Integer Group_Channels();
// Bytes of a sequential sequence from Channel's run to the sequence's end (the runs
// of Channel and of the channels after it, up to the first channel), each channel's
// set derived; the current variables are left as they were. 0 for no such channel.
std::int64_t Mpx_Sequence_Bytes_From(int Channel);
// Bytes of a recording of sequential sequences from Channel's run in sequence
// Sequence to the end of the last sequence (Mpx_Nb_Sequences).
std::int64_t Mpx_Recording_Bytes_From(int Sequence, int Channel);
// What a memory of Room bytes leaves out of that recording, in the operator's words
// ("sequence 3: channel 3 19 of 50 profiles, channel 4 none; sequences 4 to 5 none");
// empty when it holds all of it.
String Mpx_Incomplete_Sequences(int Sequence, int Channel, std::int64_t Room);
// Puts Mpx_Orva_Update (the dispatcher's link), the stepping after each profile (the
// acquisition loop's link) and the plot set-up of the all-channel display into the
// engine's link tables.
void Install_Mpx_Services();

}  // namespace Kel_Init
