// Per-profile cost of the profile reading: a recorded model 4000 result frame of
// 1000 gates stored as a record in the recording memory and decoded into the display
// curves (the reader only hands over the frame: no instrument and no emulation).
#include <benchmark/benchmark.h>

#include <cmath>

#include "engine/Run_Applic.h"
#include "multidim/MD_Compute.h"
#include "multidim/MD_Geometry.h"
#include "state/Orva_Data.h"
#include "state/Services.h"
#include "state/Uti.h"

using namespace Orva_Data;

namespace {

constexpr int Gates = 1000;
constexpr int Ring_Records = 64;

// Model 4000, velocity of 1000 gates; with Dual the dual-PRF correction (reference
// section read, corrected velocity computed and written back into the record).
// Per_Read profiles of the frame are taken by each read.
void Set_Up(bool Dual, int Per_Read) {
  Services::Reset_All();
  Run_Applic::Reset_Links();
  Kel_Model = 4000;
  Nb_Max_Channels = 4;
  Simul = Cine_Mode = false;
  KEL2000_Flg = 0;
  Mpx_Mode = Trigger_Mode = 0;
  Record_future = false;
  Measured_Data = 0;
  Aliasing_Ctrl_1 = (Dual ? 1 : 0) | (40 << 8);
  Aliasing_Ctrl_2 = 0;
  Nb_Gates = Gates;
  Current_Channel = Current_Group = 1;
  Sharc_Nb_To_Read_Pair = true;
  Channels_Para_Fct.assign(16 * Para_Block_Size, 0);
  Integer* B = Channels_Para_Fct.data();
  B[0] = 4000;
  B[5] = 1000;
  B[15] = 3141;
  B[19] = 1480;
  B[113] = Aliasing_Ctrl_1;
  B[21] = 2048;
  for (auto& C : Orva_Curves) C = TOrva_Curves{};
  First_Orva_Curve.fill(0);
  First_Orva_Curve[1] = 1;
  for (int k = 1; k <= 3; ++k) Orva_Curves[static_cast<std::size_t>(k)].Status = 3;

  // The frame: Per_Read profiles of a parabolic profile that folds once near the axis.
  const int Data = Dual ? 2 * Gates : Gates;
  Tmp_Profile_Data.assign(Tmp_Profile_Data_Size, 0);
  for (int p = 0; p < Per_Read; ++p) {
    std::uint8_t* F = Tmp_Profile_Data.data() + static_cast<std::ptrdiff_t>(p) * (Data + 5);
    for (int g = 0; g < Gates; ++g) {
      const double v = 160.0 * (1.0 - std::pow((g - Gates / 2.0) / (Gates / 2.0), 2));
      F[g] = static_cast<std::uint8_t>(static_cast<int>(v));
      if (Dual) F[Gates + g] = static_cast<std::uint8_t>(static_cast<int>(v / 4));
    }
    F[Data] = static_cast<std::uint8_t>(p);
  }
  Run_Applic::Links.Read_Result_ADSP21488 = [Per_Read] { return Per_Read; };

  const int L = Dual ? 4 * Gates + 25 : Gates + 19;
  Uti::Allocate_memory(static_cast<std::int64_t>(Ring_Records) * L);
  for (auto& I : Block_Info) I = TBlock_Info{};
  Block_Info[1].Start_Address = Ptr_Mem_Pro_Base;
  Block_Info[1].End_Address = Ptr_Mem_Pro_Max;
  Block_Info[1].No_Start_Profile = 1;
  Ptr_Mem_Pro = Ptr_Mem_Pro_Base;
  No_Block = No_Profile = No_Profile_In_Block = 1;
  Block_Buffer_Profile_Full = false;
  Old_Time_Stamp = 0;
  TBP_i = 1;
  Allow_Display_TBP = false;
}

void BM_Read_Store_Decode(benchmark::State& St) {
  const bool Dual = St.range(0) != 0;
  const int Per_Read = static_cast<int>(St.range(1));
  Set_Up(Dual, Per_Read);
  for (auto _ : St) {
    benchmark::DoNotOptimize(Run_Applic::Get_Data_Profile());
    Uti::Point_To_Next_Profile_In_Block(Ptr_Mem_Pro, 1);  // the stepping after the read
  }
  St.SetItemsProcessed(St.iterations() * Per_Read);
  Run_Applic::Reset_Links();
}
BENCHMARK(BM_Read_Store_Decode)->ArgNames({"dual_prf", "per_read"})->Args({0, 1})->Args({1, 1})->Args({0, 5});

// Three receivers (velocity components, code 62) of 1000 gates on model 5000's
// geometry: the receivers' frequencies decoded and, with rebuild 1, the vectors
// rebuilt and written back into the record (rebuild 0: the sections stay reserved).
void BM_Read_Store_Decode_VIZ_3D(benchmark::State& St) {
  Set_Up(false, 1);
  Freq_Emi = 4000;
  MD_Compute::Build_Default_Probe_Table();
  Freq_AD = 6250;
  Sound_Speed = 1500;
  Tr_Data_Emi_Indice = 9;
  Tr_Data_Rec_Indice = 10;
  MD_Dist_EmiRec = 200;
  MD_Doppler_Angle = 70;
  MD_Depth_From = 2000;
  Skip_Gate = 6;
  Nb_Gates_max = 1000;
  Prf_Periode_us = 1000;
  MD_Scale_Angle_Tr1 = MD_Scale_Angle_Tr2 = MD_Scale_Angle_Tr3 = 3141;
  MD_Execution_Mode = -1;
  Aliasing_Ctrl_1 = 0;
  Mpx_Mode = 12;
  Measured_Data = 62;
  MD_Compute::Init_VIZ_MD_Mode();
  Kel_Model = 4000;
  if (St.range(0) != 0) Run_Applic::Links.Compute_VIZ_MD = MD_Compute::Compute_VIZ_MD;
  for (int k = 1; k <= 6; ++k) Orva_Curves[static_cast<std::size_t>(k)].Status = 3;
  for (int r = 0; r < 3; ++r)
    for (int g = 0; g < Gates; ++g)
      Tmp_Profile_Data[static_cast<std::size_t>(r * Gates + g)] = static_cast<std::uint8_t>((g * (r + 3)) % 200 - 100);
  Run_Applic::Links.Read_Result_ADSP21488 = [] { return 1; };
  Uti::Allocate_memory(static_cast<std::int64_t>(Ring_Records) * (10 * Gates + 100));
  Block_Info[1].Start_Address = Ptr_Mem_Pro_Base;
  Block_Info[1].End_Address = Ptr_Mem_Pro_Max;
  Ptr_Mem_Pro = Ptr_Mem_Pro_Base;
  for (auto _ : St) {
    benchmark::DoNotOptimize(Run_Applic::Get_Data_Profile());
    Uti::Point_To_Next_Profile_In_Block(Ptr_Mem_Pro, 1);
  }
  St.counters["vx_gate_500"] = Orva_Curves[4].Y[500];
  Run_Applic::Reset_Links();
  Services::Reset_All();
}
BENCHMARK(BM_Read_Store_Decode_VIZ_3D)->ArgNames({"rebuild"})->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
