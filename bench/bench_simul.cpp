// DSP emulation: time of one simulated profile against the time it emulates, the
// Nprf measuring emissions x the emission period (the settling emissions left out).
// The counter "x_realtime" is that ratio: above 1 the emulation runs ahead of the
// instrument it imitates. "ns_gate_emission": time per gate and emission (every
// emission synthesised: settling, the one unprocessed and the measuring ones), to
// compare with BM_Simul_Floor, the same arithmetic on plain arrays.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "instrument/Sharc_Simul.h"
#include "platform/vcl/VectorState.h"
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
  // As the program's message pump leaves it: a benchmark run after one that started
  // Qt would otherwise pay the AVX-SSE transition in every sine and exponential.
  ClearUpperVectorState();
  for (auto _ : state) {
    Sharc_Simul::Create_Simul_Profil();
    benchmark::DoNotOptimize(Tmp_Profile_Data.data());
  }
  const double Emulated_s = static_cast<double>(s.Nprf_) * s.Prf_us * 1e-6;
  state.counters["emulated_ms"] = Emulated_s * 1000;
  state.counters["x_realtime"] = benchmark::Counter(Emulated_s, benchmark::Counter::kIsIterationInvariantRate);
  state.counters["ns_gate_emission"] =
      benchmark::Counter(static_cast<double>(s.Gates) * (s.Nstb_ + 1 + s.Nprf_) * 1e-9,
                         benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  Sharc_Simul::Sharc_Release_Simulation();
}

// Default set-up: 200 gates, 16 + 100 emissions, PRF 1000 us, velocity, the
// configuration's default echo (SNR 0 dB, 512 codes, flat, 533 Hz).
void BM_Simul_Default(benchmark::State& state) { Run(state, {200, 16, 100, 1000, 0, 0x1014}); }
// 1000 gates, 16 + 100 emissions, velocity.
void BM_Simul_1000_Gates(benchmark::State& state) { Run(state, {1000, 16, 100, 1000, 0, 0x1014}); }
// The same through the index registers at every access (the path of the layouts
// the straight loops do not serve).
void BM_Simul_1000_Gates_Register_Path(benchmark::State& state) {
  Sharc_Simul::Set_Fast_Path(false);
  Run(state, {1000, 16, 100, 1000, 0, 0x1014});
  Sharc_Simul::Set_Fast_Path(true);
}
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
BENCHMARK(BM_Simul_1000_Gates)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Simul_1000_Gates_Register_Path)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Simul_1000_Gates_Velocity_Echo)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Simul_1000_Gates_Parabolic)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Simul_Prf_64us)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Simul_Gate_Spectrum_256)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Simul_Gate_Spectrum_256_Prf_64us)->Unit(benchmark::kMillisecond);

// The floor: the arithmetic of BM_Simul_1000_Gates (one sine and cosine per
// emission, a noise draw, rounding and saturation per IQ pair, the wall filter off:
// the raw and filtered values kept, and the two sums) on plain arrays, without the
// emulated memory.
void BM_Simul_Floor(benchmark::State& state) {
  constexpr int G = 1000, Nstb_ = 16, Nprf_ = 100, Prf_us = 1000;
  constexpr double A = 512, Pi = 3.14159265358979323846;
  constexpr std::uint32_t N = 1024;
  std::vector<std::int16_t> In(2 * G);
  std::vector<double> Flt_I(G), Flt_Q(G), Raw_I(G), Raw_Q(G), Num(G), Den(G);
  std::uint64_t Rng = 0x9E3779B97F4A7C15ull;
  auto Draw = [&Rng] {
    Rng ^= Rng >> 12;
    Rng ^= Rng << 25;
    Rng ^= Rng >> 27;
    return static_cast<std::uint32_t>((Rng * 0x2545F4914F6CDD1Dull) >> 32);
  };
  auto Round = [](double v) { return static_cast<std::int64_t>((v + 6755399441055744.0) - 6755399441055744.0); };
  ClearUpperVectorState();
  for (auto _ : state) {
    std::fill(Num.begin(), Num.end(), 0.0);
    std::fill(Den.begin(), Den.end(), 0.0);
    std::int64_t t = 0;
    for (int e = 0; e < Nstb_ + 1 + Nprf_; ++e, t += Prf_us) {
      const double Phase = 2 * Pi * 533 * 0.000001 * static_cast<double>(t);
      const double Sn = std::sin(Phase), Cs = std::cos(Phase);
      for (int g = 0; g < G; ++g) {
        const std::int64_t Noise = static_cast<std::int64_t>((std::uint64_t{Draw()} * N) >> 32) - N / 2;
        In[2 * g] = static_cast<std::int16_t>(std::clamp<std::int64_t>(Round(Sn * A + Noise), -8192, 8191));
        In[2 * g + 1] = static_cast<std::int16_t>(std::clamp<std::int64_t>(Round(Cs * A + Noise), -8192, 8191));
      }
      if (e == Nstb_) continue;
      const bool Settling = e < Nstb_;
      for (int g = 0; g < G; ++g) {
        const double I = In[2 * g], Q = In[2 * g + 1];
        const double Pi_ = Flt_I[g], Pq = Flt_Q[g];
        const double y = I, yQ = Q;
        Raw_I[g] = I;
        Raw_Q[g] = Q;
        Flt_I[g] = y;
        Flt_Q[g] = yQ;
        Den[g] = Settling ? 0 : Den[g] + yQ * Pq + y * Pi_;
        Num[g] = Settling ? 0 : Num[g] + y * Pq - yQ * Pi_;
      }
    }
    benchmark::DoNotOptimize(Num.data());
    benchmark::DoNotOptimize(Den.data());
  }
  state.counters["ns_gate_emission"] =
      benchmark::Counter(static_cast<double>(G) * (Nstb_ + 1 + Nprf_) * 1e-9,
                         benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_Simul_Floor)->Unit(benchmark::kMillisecond);

}  // namespace
