// Auto_Tgc: the automatic gain searches run by the reconfiguration before a
// measurement starts. Each search sets gain and power, starts the DSP program or
// lets it run on, reads one result, judges the echo bytes of the gates and adjusts.
//
//   Define_Tgc_For_Sound_Speed_Measurement  one gain for every TGC cell and the
//       depth of the reflector (models 3000/3010: bisection by the host; models
//       4000/5000: the answer of the sound-speed program).
//   Auto_Define_Tgc_1   one gain per TGC cell, single transducer (models 3000,
//       3010, 4000); at most 10 corrections.
//   Auto_Define_Tgc_VIZ_MD   emission power and one common gain for the two- and
//       three-receiver mode (models 3000/3010).
//
// Gain cells are numbered 0..Nb_Max_Bytes_Tgc - 1, cell c at byte c of Tgc_Values
// (the byte order of the TGC memory; Uti::Get_Tgc_Value / Fill_Tgc_Cells); the gates
// cover cells Idep_Tgc..Ifin_Tgc, and "the time before the gates" is cells
// 0..Idep_Tgc. Every write is cut at the end of the table. The current channel's row
// of Channels_Tgc starts at (Current_Channel - 1) x Nb_Max_Bytes_Tgc, cell c at its
// byte c.
//
// Result frames: the searches read only the first profile of Tmp_Profile_Data, one
// echo byte per gate from byte 0 (receivers 1, 2, 3 one after the other in the
// multi-dimensional program); the model 4000/5000 sound-speed answer is byte 0
// status, byte 1 gain, bytes 2..3 first-gate position (u16, low byte first). A read
// whose frame holds fewer bytes than the search needs is refused (Refused, logged),
// never read past its end.
//
// In simulation mode (Simul) program starts re-initialise the emulation, reads take
// one emulated frame and the front-end and USB calls are skipped.
#pragma once

#include <functional>

#include "state/Orva_Data.h"

namespace Auto_Tgc {

// A set-up the search cannot run with (unsupported model, no gates or more than
// the display curves hold, a target echo below 1, no parameter block for the
// current channel) or a result frame too short for the gates; logged with code 0.
constexpr int Refused = -1;
// What an unlinked reader answers: no answer in time.
constexpr int No_Reader = -203;
// Settling time of the front end after a gain or power change.
constexpr unsigned Settling_Time_us = 100000;

// The calls the searches make into the DSP program starts and readers, the
// engine's profile reading, the display cursors and the front end. Program starts,
// readers and the front end default to units Sharc, Analog and FTDI_USB (a start
// that fails boots nothing, and the read after it times out); the engine's profile
// reading and the window's cursors are linked at start-up (unlinked: the read
// answers No_Reader, the cursors are left alone). An empty member does nothing,
// an empty reader answers No_Reader. Tests put scripted fakes in them;
// Links = TLinks{} gives the defaults back.
struct TLinks {
  // Sharc.Run_Sharc_Sound_Speed, Run_Sharc_Fkel, Run_Sharc_Fkel_MD.
  std::function<void()> Run_Sharc_Sound_Speed;
  std::function<void()> Run_Sharc_Fkel;
  std::function<void()> Run_Sharc_Fkel_MD;
  // Sharc.Read_Result_ADSP21262(Bytes_Pro_Transfert, SX_Timer_ms, Clear_FiFo_Flg)
  // and Sharc.Read_Result_ADSP21488: profiles read, or -203 / -6.
  std::function<int(int Bytes_Pro_Transfert, int SX_Timer_ms, bool& Clear_FiFo_Flg)> Read_Result_ADSP21262;
  std::function<int()> Read_Result_ADSP21488;
  // Run_Applic.Get_Data_Profile: profiles read and stored, 0 none, or the reader's
  // negative code.
  std::function<int()> Get_Data_Profile;
  // The operator window's display cursors.
  std::function<void()> Remove_All_Cursors = [] {};
  std::function<void(int Nc, int Ng)> Add_Cursor = [](int, int) {};

  // Front end (unit Analog) and the USB input purge.
  std::function<void()> Ini_Analog_KEL3000;
  std::function<void()> Ini_Analog_KEL4000;
  std::function<void(int Channel_No)> Fill_RAM_TGC;
  std::function<void()> Program_Exec_Reg;
  std::function<void()> USB_Purge_Input_Buffer;
  // Plain wait of Time_us on Waiting_Timer (no message pumping).
  std::function<void(unsigned Time_us)> Settle;

  TLinks();
};
extern TLinks Links;

// 0 found; 1 no usable echo (none at the highest gain, 10 passes used up, status
// 0 from the model 4000/5000 program, or no profile read); 2 the bisection closed
// on its low limit (models 3000/3010); -6 status 1 from the model 4000/5000
// program; a negative read result unchanged; Refused.
int Define_Tgc_For_Sound_Speed_Measurement();

// Optimum_Echo_Value: the echo byte aimed at (the caller passes 50). 0 done; the
// reader's result (0 or below) when a read fails; Refused. What the search changed
// in Trigger_Mode, Measured_Data, Nprf, Module_Scale and Nb_Pro_DMA is put back on
// every exit, and the cells are copied into the channel's row of Channels_Tgc.
int Auto_Define_Tgc_1(int Optimum_Echo_Value);

// 0 done; the reader's result when a read fails; 1 when the lowest power and a
// gain of 25 or less still saturate (the search cannot go lower); Refused.
// Optimum_Echo_Value plays no part.
int Auto_Define_Tgc_VIZ_MD(int Optimum_Echo_Value);

}  // namespace Auto_Tgc
