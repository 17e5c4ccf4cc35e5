// The multi-dimensional set-up at a restart (Init_VIZ_MD_Mode, live, default probes
// and geometry, Skip_Gate 6 on model 5000) for 100 and 1000 gates in 2D and 3D, a
// receiver that sees only the beams' faint edge, receivers looking along the
// emitter's axis, and
// the measuring-volume search of one deep gate, pruned and plain.
#include <benchmark/benchmark.h>

#include "multidim/MD_Compute.h"
#include "multidim/MD_Geometry.h"
#include "state/Services.h"

using namespace Orva_Data;

namespace {

// The default multi-dimensional parameters of a channel block.
void Default_Set_Up(bool Three, int Gates) {
  Services::Reset_All();
  Freq_Emi = 4000;
  MD_Compute::Build_Default_Probe_Table();
  Kel_Model = 5000;
  Freq_AD = 6250;
  Sound_Speed = 1500;
  Tr_Data_Emi_Indice = 9;
  Tr_Data_Rec_Indice = 10;
  MD_Dist_EmiRec = 200;
  MD_Doppler_Angle = 70;
  MD_Dec_Tr1 = MD_Dec_Tr2 = MD_Dec_Tr3 = 0;
  MD_Depth_From = 2000;
  MD_Scale_Angle_Tr1 = MD_Scale_Angle_Tr2 = MD_Scale_Angle_Tr3 = 3141;
  MD_Vx_Scale = MD_Vy_Scale = MD_Vz_Scale = 2000;
  MD_Attenuation_Max_dB = 80;
  Skip_Gate = 6;
  Nb_Gates = Gates;
  Nb_Gates_max = 1000;
  Nprf = 32;
  Nstb = 2;
  Aliasing_Ctrl_1 = 0;
  Mpx_Mode = Three ? 12 : 4;
  Measured_Data = Three ? 60 : 40;
  MD_Execution_Mode = -1;
}

void BM_Init_VIZ_MD_Mode(benchmark::State& St) {
  const bool Three = St.range(0) == 3;
  const int Gates = static_cast<int>(St.range(1));
  Default_Set_Up(Three, Gates);
  for (auto _ : St) {
    Prf_Periode_us = 1000;  // every restart starts from the operator's period
    Nb_Gates = Gates;
    benchmark::DoNotOptimize(MD_Compute::Init_VIZ_MD_Mode());
  }
  St.counters["depth_mm"] = MD_Depths[static_cast<std::size_t>(Gates)];
  Services::Reset_All();
}
BENCHMARK(BM_Init_VIZ_MD_Mode)->Args({2, 100})->Args({2, 1000})->Args({3, 100})->Args({3, 1000})
    ->Unit(benchmark::kMillisecond);

// Receiver 2 shifted 10 m back, 1000 gates 11.9 mm apart at 8436 m/s on model 3000:
// the deeper gates see only the faint edge of the beams.
void BM_Init_VIZ_MD_Mode_Faint(benchmark::State& St) {
  Default_Set_Up(false, 1000);
  Kel_Model = 3000;
  Sound_Speed = 8436;
  MD_Doppler_Angle = 18;
  MD_Dec_Tr2 = -100000;
  MD_Depth_From = 100;
  Skip_Gate = 119;
  for (auto _ : St) {
    Prf_Periode_us = 3680;
    Nb_Gates = 1000;
    benchmark::DoNotOptimize(MD_Compute::Init_VIZ_MD_Mode());
  }
  Services::Reset_All();
}
BENCHMARK(BM_Init_VIZ_MD_Mode_Faint)->Unit(benchmark::kMillisecond);

// Receivers 6.7 km away (angle 90 - typed 30), 100 gates: they see no part of the
// emitter's beam; the points weighed a set-up go out as a counter beside the time.
void BM_Init_VIZ_MD_Mode_Far(benchmark::State& St) {
  Default_Set_Up(false, 100);
  MD_Dist_EmiRec = 67172200;
  MD_Doppler_Angle = 60;
  MD_Compute::Search_Work() = {};
  long long Set_Ups = 0;
  for (auto _ : St) {
    Prf_Periode_us = 1000;
    Nb_Gates = 100;
    benchmark::DoNotOptimize(MD_Compute::Init_VIZ_MD_Mode());
    ++Set_Ups;
  }
  St.counters["points_per_set_up"] = static_cast<double>(MD_Compute::Search_Work().Points) / static_cast<double>(Set_Ups);
  Services::Reset_All();
}
BENCHMARK(BM_Init_VIZ_MD_Mode_Far)->Unit(benchmark::kMillisecond);

// Three receivers 0.1 mm from the emitter at 90 - 89 degrees, shifted 4 m and 10 m back
// and 10 m forward, 324 gates from 1 mm at 7844 m/s: they look along the emitter's
// axis and stay above half the peak sensitivity for the whole 200 m walk.
void BM_Init_VIZ_MD_Mode_Along_Axis(benchmark::State& St) {
  Default_Set_Up(true, 324);
  Sound_Speed = 7844;
  MD_Doppler_Angle = 89;
  MD_Dist_EmiRec = 1;
  MD_Dec_Tr1 = -39688;
  MD_Dec_Tr2 = -100000;
  MD_Dec_Tr3 = 100000;
  MD_Depth_From = 100;
  Skip_Gate = 0;
  for (auto _ : St) {
    Prf_Periode_us = 530;
    Nb_Gates = 324;
    benchmark::DoNotOptimize(MD_Compute::Init_VIZ_MD_Mode());
  }
  Services::Reset_All();
}
BENCHMARK(BM_Init_VIZ_MD_Mode_Along_Axis)->Unit(benchmark::kMillisecond);

// One receiver at the time of flight of gate 1000 (about 860 mm deep).
void BM_Search_Deep_Gate(benchmark::State& St) {
  Default_Set_Up(false, 1);
  Prf_Periode_us = 1000;
  MD_Compute::Init_VIZ_MD_Mode();
  const double T = MD_Temps_Vol_Start_ns_Tr1 + 999 * Resolution_ns;
  for (auto _ : St) {
    if (St.range(0) == 0)
      MD_Compute::MD_Find_Pos_Of_Energy_Max_Plain(0, T);
    else
      MD_Compute::MD_Find_Pos_Of_Energy_Max(0, T);
    benchmark::DoNotOptimize(Zemax);
  }
  St.SetLabel(St.range(0) == 0 ? "plain" : "pruned");
  Services::Reset_All();
}
BENCHMARK(BM_Search_Deep_Gate)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
