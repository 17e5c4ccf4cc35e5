// Simulation mode as the measurement loop meets it, shared by the loop's simulation
// test and its benchmark: model 5000 emulated, Gates gates on channel 1 with a clear
// echo shifted by 500 Hz, block 1 a ring of Records records, the velocity profile of
// channel 1 shown as display curve 1 on Plot, the profile reading linked to the loop.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/Engine_Services.h"
#include "engine/Kel_Init_Graph.h"
#include "engine/Run_Applic.h"
#include "instrument/Sharc_Simul.h"
#include "pack/Kel_Plot.h"
#include "state/Orva_Data.h"
#include "state/Parameter.h"
#include "state/Services.h"
#include "state/Uti.h"

// False when the record layout or the memory is refused.
// Md: the measured-data code; Flg, Fkel: the echo of channel 1.
inline bool Set_Up_Simulated_Acquisition(int Gates, int Records, TKel_Plot* Plot, int Md = 0,
                                         std::int32_t Flg = (20 << 8) | 60, std::int32_t Fkel = 500) {
  using namespace Orva_Data;
  Services::Reset_All();
  Run_Applic::Reset_Links();
  Kel_Model = Kel_Model_Simul = 5000;
  Kel_Model_Connected = 0;
  Nb_Max_Channels = 16;
  AD_Vmax = 8192;
  Simul = true;
  Parameter::Size_Channel_Tables();
  Parameter::Set_Default_Parameters_Fct();
  Kel_Model = 5000;
  Mpx_Mode = Trigger_Mode = Measured_Data = KEL5000_Mod_Fct1 = Skip_Profiles = 0;
  Aliasing_Ctrl_1 = 40 << 8;  // dual-PRF ratio 4.0 (correction off): the factors need one
  Current_Channel = Current_Group = 1;
  Nb_Gates_Mode = 0;
  Measured_Data = Md;
  Parameter::Compute_Para();
  Nb_Gates = Gates;
  Parameter::Write_Para_Fct(Channels_Para_Fct, Current_Channel);
  Sharc_Simul_Flg[1] = Flg;  // by default amplitude 20 x 32 codes, 40 dB signal to noise
  Sharc_Simul_Fkel[1] = Fkel;
  Approx_TBP_us = 0;  // the emulation does not pace the passes
  Waiting_Timer = nullptr;
  Tmp_Profile_Data.assign(Tmp_Profile_Data_Size, 0);
  Nbytes_By_Profile = Uti::Fixe_Nb_Bytes_By_Profile();
  if (Nbytes_By_Profile <= 0) return false;
  if (Uti::Allocate_memory(static_cast<std::int64_t>(Records) * Nbytes_By_Profile) != 0) return false;
  for (auto& B : Block_Info) B = TBlock_Info{};
  Block_Info[1].Start_Address = Ptr_Mem_Pro_Base;
  Block_Info[1].End_Address = Ptr_Mem_Pro_Base + static_cast<std::ptrdiff_t>(Records) * Nbytes_By_Profile - 1;
  Block_Info[1].No_Start_Profile = 1;
  Ptr_Mem_Pro = Ptr_Mem_Pro_Base;
  No_Block = No_Profile = No_Profile_In_Block = 1;
  Block_Buffer_Profile_Full = false;
  Sharc_Simul::Sharc_Ini_Simulation();
  std::vector<double> X(static_cast<std::size_t>(Gates));
  for (int i = 0; i < Gates; ++i) X[static_cast<std::size_t>(i)] = i + 1;
  Kel_Init_Graph::Clear_Orva_Curves();
  Kel_Init_Graph::Declare_Orva_Curve(1, 1, Gates, Plot, 0x00FF00, X);
  Kel_Init_Graph::Set_Channel_Curves(1, 1, 1);
  Execution_Code = 0;
  Pause = 0;
  Engine_Services::Acq_Links.Get_Data_Profile = Run_Applic::Get_Data_Profile;
  return true;
}

inline void Tear_Down_Simulated_Acquisition() {
  using namespace Orva_Data;
  Sharc_Simul::Sharc_Release_Simulation();
  Kel_Init_Graph::Clear_Orva_Curves();
  for (auto& B : Block_Info) B = TBlock_Info{};
  Simul = false;
  Run_Applic::Reset_Links();
  Services::Reset_All();
}
