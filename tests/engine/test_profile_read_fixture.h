// Fixture of the profile reading and decoding tests: a small recording memory, a
// result frame written byte by byte, fake result readers, and channels whose
// parameter blocks give the conversion factors.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "tests/run_modes_checked.h"
#include "engine/Run_Applic.h"
#include "state/Compute.h"
#include "state/Orva_Data.h"
#include "state/Profile_Record.h"
#include "state/Services.h"
#include "state/Uti.h"

namespace Read_Test {

using namespace Orva_Data;

// Calibration block of a channel: emission 4000 kHz, period 1000 us, scale angle
// 3141, sound speed 1480 m/s, Doppler angle 0, dual-PRF ratio 4.0 (byte 40),
// velocity offset 0, module scale 2048.
inline void Set_Calibration_Block(int Ch, int Freq_kHz = 4000) {
  Integer* B = &Channels_Para_Fct[static_cast<std::size_t>(Ch - 1) * Para_Block_Size];
  B[0] = Freq_kHz;
  B[5] = 1000;
  B[15] = 3141;
  B[19] = 1480;
  B[20] = 0;
  B[113] = 40 << 8;
  B[22] = 0;
  B[21] = 2048;
}

// A frame being written into Tmp_Profile_Data from byte 0.
struct TFrame {
  std::size_t n = 0;
  TFrame& Bytes(std::initializer_list<int> B) {
    for (int b : B) Tmp_Profile_Data[n++] = static_cast<std::uint8_t>(b);
    return *this;
  }
  TFrame& Repeat(int Count, int b) {
    for (int i = 0; i < Count; ++i) Tmp_Profile_Data[n++] = static_cast<std::uint8_t>(b);
    return *this;
  }
  TFrame& U32(std::uint32_t V) {
    for (int i = 0; i < 4; ++i) Tmp_Profile_Data[n++] = static_cast<std::uint8_t>(V >> (8 * i));
    return *this;
  }
};

using Bytes = std::vector<std::uint8_t>;

class Profile_Read : public ::testing::Test {
 protected:
  TRun_Modes_Kept Run_Modes;  // the run-wide modes, back as found
  std::vector<std::string> Log;
  int Reader_Calls = 0;
  Bytes Rec;                 // a record built by Build
  std::vector<int> Offsets;  // of each of its section headers

  // A record of the given sections (type, data), channel 1, block 1, in Rec.
  void Build(std::initializer_list<std::pair<int, Bytes>> Sections) {
    std::vector<Profile_Record::TSection_Data> S;
    std::size_t L = Profile_Record::Min_Record_Length;
    Offsets.clear();
    for (const auto& [Type, Data] : Sections) {
      Offsets.push_back(static_cast<int>(L) - Profile_Record::Tail_Bytes);
      S.push_back({static_cast<std::uint8_t>(Type), Data.data(), static_cast<int>(Data.size())});
      L += 3 + Data.size();
    }
    Rec.assign(L, 0);
    Profile_Record::TRecord_Trailer T;
    T.No_Block = 1;
    T.Channel = 1;
    ASSERT_EQ(static_cast<int>(L), Profile_Record::Build_Record(Rec.data(), Rec.size(), S, T));
  }

  void SetUp() override {
    Services::Reset_All();
    Run_Applic::Reset_Links();
    Services::Info.Err_Log = [this](int Code, const std::string& Text) {
      Log.push_back(Text);
      return Code;
    };
    Reader_Calls = 0;
    Log.clear();
    Kel_Model = 4000;
    Nb_Max_Channels = 16;
    Simul = Cine_Mode = false;
    KEL2000_Flg = 0;
    Mpx_Mode = 0;
    Trigger_Mode = 0;
    Pre_Trigger_Nb_Profiles = 0;
    Record_future = false;
    Measured_Data = 0;
    Sound_Speed_Mode_Fct = 1;
    Aliasing_Ctrl_1 = 40 << 8;
    Aliasing_Ctrl_2 = 0;
    Nb_Gates = 3;
    KEL5000_Mod_Fct1 = KEL5000_Dbg_1 = KEL4000_Mod_Fct1 = 0;
    KEL5000_Group_Mode = {0, 0, 0, 0, 0};
    Current_Channel = Current_Group = 1;
    Sharc_Nb_To_Read_Pair = true;
    Sync_Status = 0;
    Timing_Jitter_Flag = 0;
    Mpx_Change_Channel_Requested = false;
    Mpx_Nb_Profiles = 0;  // no run count: no profile is out of its channel's turn
    Mpx_Nb_Used_Channels = 1;
    Execution_Code = 0;
    Approx_TBP_us = 0;
    Prf_Periode_us = 1000;
    Old_Time_Stamp = 0;
    TBP_i = 1;
    Allow_Display_TBP = false;
    TBP_Mean = TBP_Som = TBP_Max = TBP_Min = 0;
    Nb_Tgc_Cells = 0;
    Tgc_Mode = 0;
    Nb_Max_Bytes_Tgc = 2048;
    Channels_Para_Fct.assign(16 * Para_Block_Size, 0);
    Channels_Tgc.assign(16 * 2048, 0);
    Tgc_Values.assign(2048, 0);
    Tmp_Profile_Data.assign(Tmp_Profile_Data_Size, 0);
    for (int Ch = 1; Ch <= 16; ++Ch) Set_Calibration_Block(Ch);
    for (auto& C : Orva_Curves) C = TOrva_Curves{};
    First_Orva_Curve.fill(0);
    Nb_Curves_For_Channel.fill(0);
    First_Orva_Curve[1] = 1;
    Velocity_Record_Factor = {0, 0, 0, 0};
    Tr1_Frequency_Offset = Tr2_Frequency_Offset = Tr3_Frequency_Offset = 0;
    Coded_Value_To_Frequency_For_Tr1 = Coded_Value_To_Frequency_For_Tr2 = Coded_Value_To_Frequency_For_Tr3 = 0;
    MD_Module_Scale_Tr1 = MD_Module_Scale_Tr2 = MD_Module_Scale_Tr3 = 0;
    FFT_Scale_Pmax = Over_All_Gain_dB = 0;
    Ctrl_Flow_Rate = 0;
    Cst_Debit_2 = 0;
    Cursor_On_Gate = {0, 1, 1, 1, 1};
    Histo_Nb_Classes = 0;
    Waiting_Timer = nullptr;
    for (auto& B : Block_Info) B = TBlock_Info{};
  }

  void TearDown() override {
    KEL2000_Flg = 0;
    Mpx_Mode = 0;
    for (auto& B : Block_Info) B = TBlock_Info{};
    Run_Applic::Reset_Links();
    Services::Reset_All();
  }

  // A fresh memory area of Records records of L bytes, filled with Fill; block 1
  // spans it and the acquisition stands on its first record.
  void Start(int Records, int L, std::uint8_t Fill = 0xA5) {
    ASSERT_EQ(0, Uti::Allocate_memory(static_cast<std::int64_t>(Records) * L));
    std::fill(Ptr_Mem_Pro_Base, Ptr_Mem_Pro_Max + 1, Fill);
    Block_Info[1].Start_Address = Ptr_Mem_Pro_Base;
    Block_Info[1].End_Address = Ptr_Mem_Pro_Max;
    Block_Info[1].No_Start_Profile = 1;
    Block_Info[2].Start_Address = nullptr;
    Ptr_Mem_Pro = Ptr_Mem_Pro_Base;
    No_Block = No_Profile = No_Profile_In_Block = 1;
    Block_Buffer_Profile_Full = false;
  }

  // Every result reader answers Nb (and counts its calls).
  void Reader_Returns(int Nb) {
    Run_Applic::Links.Read_Result_ADSP21262 = [this, Nb](int, int, bool&) { return ++Reader_Calls, Nb; };
    Run_Applic::Links.Read_Result_ADSP21488 = [this, Nb] { return ++Reader_Calls, Nb; };
    Run_Applic::Links.Read_Result_ADSP21489 = [this, Nb] { return ++Reader_Calls, Nb; };
  }

  // The L bytes of the record at P (its leading length).
  static std::vector<int> Record_At(const std::uint8_t* P) {
    return std::vector<int>(P, P + Profile_Record::Get_U16(P));
  }
  static std::uint8_t* Record_No(int i, int L) { return Ptr_Mem_Pro_Base + static_cast<std::ptrdiff_t>(i - 1) * L; }

  // Conversion factors of channel 1 as the decoder computes them.
  static double CVTV() {
    Compute::Compute_Calibration_Factor(1);
    return Coded_Value_To_Velocity;
  }
  static double Y(int Curve, int i) { return Orva_Curves[static_cast<std::size_t>(Curve)].Y[static_cast<std::size_t>(i)]; }
};

}  // namespace Read_Test
