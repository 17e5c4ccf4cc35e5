// Run_Applic: the acquisition pass of the engine.
//
// - Profile reading (Get_Data_Profile): takes the profiles the instrument has ready
//   (or one profile of the DSP emulation), writes each as a stored profile record at
//   the current position of the recording memory, applies the profile status byte
//   (synchronisation, trigger, multiplexer request, timing jitter), keeps the
//   time-between-profiles statistics, decodes the records into the display curves
//   and steps the recording position. In playback it only decodes the record shown.
// - Profile decoding (Fill_Orva_Curve, Run_Applic_Decode.cpp): one stored record into
//   the display curves of its channel, with the calibrated sections written back
//   into the record in place.
// The acquisition loop Run_Acquisition is in Run_Applic_Loop.h.
//
// Formats (state/Profile_Record.h):
//   result frame, one profile: section data; models 3000/3010: a pad byte when the
//   data count is odd, u32 time stamp (0.1 ms), one unused byte, the status byte;
//   models 4000/5000: u32 time stamp, status byte. Model 5000 in group mode: the
//   data of every channel of the group, then one time stamp and status byte.
//   record: u16 L, sections (u16 count, u8 type, data), u16 0, u32 time stamp,
//   u16 block, u8 mark, u8 synchronisation status, u8 0, u8 channel, u16 L.
//
// Everything read from the frame is bounded: a profile that the frame does not hold
// whole ends the read, and a record is written only where it fits whole inside the
// current block. Nothing is allocated per profile.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>

#include "engine/Run_Applic_Loop.h"  // Run_Acquisition and the last good parameter sets
#include "state/Orva_Data.h"

// The calls the profile reading makes into other units. The defaults are the
// engine's and the instrument's own routines, except the two that live above the
// engine (filled in by those units at start-up); tests put fakes in them.
struct TRun_Applic_Links {
  // Result readers (Sharc): profiles read, 0 none, or a negative code (-6 aborted,
  // -203 no answer in time, -205/-206 errors of the model 5000 processor); they
  // leave the profiles in Tmp_Profile_Data from byte 0.
  std::function<int(int Bytes_Pro_Transfert, int SX_Timer_ms, bool& Clear_FiFo_Flg)> Read_Result_ADSP21262;
  std::function<int()> Read_Result_ADSP21488;
  std::function<int()> Read_Result_ADSP21489;
  // Kel_Init.Mpx_Orva_Update(Ini_Mode): makes Current_Channel the displayed channel
  // (mode 4: one step of a simultaneous display); 0 or -1.
  std::function<int(int Ini_Mode)> Mpx_Orva_Update;
  // run_applic_uti.Next_Profile_In_Trigger_Mode: 0, or -6 when the triggered record
  // is complete.
  std::function<int()> Next_Profile_In_Trigger_Mode;
  // Sharc.Program_Starts: the DSP programs started so far; the instrument counts a
  // multiplexer channel's run again from the first profile of each.
  std::function<std::uint64_t()> Program_Starts;
  // MD_Compute.Compute_VIZ_MD(Nb_Valeurs, Nd1, Nd2, Nd3): the velocity vectors from
  // the receivers' curves into the output curves Nd1..Nd3. Until the
  // multi-dimensional unit fills it in: no reconstruction and no output curve (0),
  // so the sections stay as reserved.
  std::function<void(int Nb_Valeurs, int& Nd1, int& Nd2, int& Nd3)> Compute_VIZ_MD =
      [](int, int& Nd1, int& Nd2, int& Nd3) { Nd1 = Nd2 = Nd3 = 0; };
  // Compute_And_Dispay_IQ_Statistics (raw IQ statistics read-out of the window).
  // Until it is filled in: nothing.
  std::function<void()> Compute_And_Dispay_IQ_Statistics = [] {};
  // One pass of the message pump (the emulated trigger wait).
  std::function<void()> Process_Messages;

  TRun_Applic_Links();
};

namespace Run_Applic {

extern TRun_Applic_Links Links;
// Puts the table back to its defaults (tests).
void Reset_Links();
// Puts Get_Data_Profile and Fill_Orva_Curve into the tables through which the
// acquisition loop (Engine_Services::Acq_Links), the dispatcher (Execute::Links) and
// the automatic gain search (Auto_Tgc::Links) reach them. Called once at start-up.
void Install_Services();

// Reads, stores and decodes the profiles the instrument (or the emulation) has
// ready. Returns the count stored (at least 1), 0 when there was none, the reader's
// negative code unchanged (but No_Result_In_Time, Run_Applic_Loop.h, for a wait
// that ran out), or -6 when a wait here or the trigger stepping was aborted by a
// command.
int Get_Data_Profile();
// The simulated profiles are paced by deadline (one every Approx_TBP_us after the
// first); the next one starts the count again, one period from then. The
// measurement loop calls it when it starts.
void Restart_Simulated_Pace();

// Sequential multiplexing: a profile whose status byte asks for the next channel
// before the channel in use has given its count of profiles (its bytes damaged on
// the way) is refused: not recorded, its request not followed; the sequence goes on.
// A profile whose time stamp leaps out of the recording's time (Stamp_Clock) is
// refused on model 5000's group (the whole group) and kept elsewhere with the time of
// the profile before it. Damaged_Profiles holds what was refused and kept, and tells it.
//
// The sequences start from their first block again, and the instrument its first
// channel's run: the count of the channel's run starts again, and the notices of the
// refusals before go from the screen.
void Restart_Sequences();

// Decodes the record at Ptr_Pro just acquired into the display curves of channel
// No_Cha (1..16) and writes the calibrated sections back into the record. A channel
// without curves, or a record whose two length fields differ or that does not lie
// whole inside the recording memory, is left alone.
void Fill_Orva_Curve(std::uint8_t* Ptr_Pro, int No_Cha);
// The same for a record shown again (replay, review, pause, a file read): the
// curves are filled, the record is left as it was recorded.
void Show_Orva_Curve(const std::uint8_t* Ptr_Pro, int No_Cha);
// The same for a record held in a buffer of its own (a file's, the comparison
// tool's): the record must lie whole inside Buffer, which starts with it.
void Fill_Orva_Curve_Buffer(std::span<std::uint8_t> Buffer, int No_Cha);

}  // namespace Run_Applic
