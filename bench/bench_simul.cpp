// DSP emulation: time of one simulated profile against the time between
// profiles it stands for (Approx_TBP_us). The counter "x_realtime" is that
// ratio: above 1 the emulation keeps up with the instrument it imitates.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "instrument/Sharc_Simul.h"
#include "state/Orva_Data.h"

namespace {

using namespace Orva_Data;

struct Set_Up {
  int Gates, Nstb_, Nprf_, Prf_us, Md, Flg;
};

void Apply(const Set_Up& s) {
  Kel_Model = 5000;
  AD_Vmax = 8192;
  Nb_Max_Bytes_Tgc = 2048;
  Channels_Tgc.assign(16 * 2048, 0);
  Channels_Para_Fct.assign(16 * 256, 0);
  for (int Ch = 1; Ch <= 16; ++Ch) {
    Channels_Para_Fct[(Ch - 1) * 256 + 14] = s.Nprf_;
    Channels_Para_Fct[(Ch - 1) * 256 + 15] = 3141;
    Channels_Para_Fct[(Ch - 1) * 256 + 18] = 8;
    Channels_Para_Fct[(Ch - 1) * 256 + 21] = 8192;
    Sharc_Simul_Flg[Ch] = s.Flg;
    Sharc_Simul_Fkel[Ch] = 0x03E80215;  // 533 Hz, 1000 ms
  }
  Tmp_Profile_Data.assign(Tmp_Profile_Data_Size, 0);
  Nb_Gates = s.Gates;
  Nstb = s.Nstb_;
  Nprf = s.Nprf_;
  Nb_Tir_FFT = s.Nprf_;
  FFT_Ctrl_1 = 0x000A1000 | s.Nprf_;  // window on, scale top 10 dB
  FFT_Scale_Pmax = 10;
  Cursor_On_Gate = {0, 20, 30, 40, 50};
  Prf_Periode_us = Prf_Periode_us_Dealiazed = s.Prf_us;
  Approx_TBP_us = (s.Nstb_ + s.Nprf_) * s.Prf_us;  // model 5000: no extra emission
  No_Profile = 1;
  Coeff_IIR = 14400;
  Aliasing_Ctrl_1 = 0;
  KEL5000_Mod_Fct1 = 0;
  Current_Group = 1;
  Current_Channel = Sim_Ch = 1;
  Measured_Data = s.Md;
  Mpx_Mode = 0;
  Sharc_Simul::Sharc_Ini_Simulation();
}

void Run(benchmark::State& state, const Set_Up& s) {
  Apply(s);
  for (auto _ : state) {
    Sharc_Simul::Create_Simul_Profil();
    benchmark::DoNotOptimize(Tmp_Profile_Data.data());
  }
  state.counters["TBP_ms"] = Approx_TBP_us / 1000.0;
  state.counters["x_realtime"] =
      benchmark::Counter(Approx_TBP_us * 1e-6, benchmark::Counter::kIsIterationInvariantRate);
  Sharc_Simul::Sharc_Release_Simulation();
}

// Default set-up: 200 gates, 16 + 100 emissions, PRF 1000 us, velocity, the
// configuration's default echo (SNR 0 dB, 512 codes, flat, 533 Hz).
void BM_Simul_Default(benchmark::State& state) { Run(state, {200, 16, 100, 1000, 0, 0x1014}); }
// 1000 gates, 16 + 100 emissions, velocity and echo.
void BM_Simul_1000_Gates_Velocity_Echo(benchmark::State& state) { Run(state, {1000, 16, 100, 1000, 30, 0x1014}); }
// The same with a parabolic profile (one frequency per gate pair).
void BM_Simul_1000_Gates_Parabolic(benchmark::State& state) {
  Run(state, {1000, 16, 100, 1000, 30, 0x101014});
}
// Fastest set-up: PRF 64 us, the 335 gates that fit into it on model 5000
// (first gate at sample 8, 0.16 us per gate), velocity and echo.
void BM_Simul_Prf_64us(benchmark::State& state) { Run(state, {335, 16, 100, 64, 30, 0x1014}); }
// Gate spectrum of 256 emissions, 200 gates, Hann window.
void BM_Simul_Gate_Spectrum_256(benchmark::State& state) { Run(state, {200, 16, 256, 1000, 32, 0x1014}); }
// Gate spectrum at the fastest PRF.
void BM_Simul_Gate_Spectrum_256_Prf_64us(benchmark::State& state) { Run(state, {335, 16, 256, 64, 32, 0x1014}); }

BENCHMARK(BM_Simul_Default)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Simul_1000_Gates_Velocity_Echo)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Simul_1000_Gates_Parabolic)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Simul_Prf_64us)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Simul_Gate_Spectrum_256)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Simul_Gate_Spectrum_256_Prf_64us)->Unit(benchmark::kMillisecond);

}  // namespace
