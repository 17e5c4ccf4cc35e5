// Per-profile cost of the time filters, the median across gates and the
// de-aliasing corrections on full-length curves.
#include <benchmark/benchmark.h>

#include <cmath>
#include <span>

#include "engine/Filters.h"
#include "engine/alia.h"

using namespace Orva_Data;

namespace {

// A profile that changes from one call to the next, so the histories are not flat.
void Fill_Profile(std::span<Double> Y, int Step) {
  // Every 7th gate lacks the +5 offset and each step shifts the phase by 0.1, so the profile and
  // the filter histories change every call.
  for (std::size_t i = 0; i < Y.size(); ++i) Y[i] = 300.0 * std::sin(0.01 * i + 0.1 * Step) + (i % 7 == 0 ? 0 : 5);
}

void BM_MA_Filter(benchmark::State& St) {
  const int n = static_cast<int>(St.range(0)), L = static_cast<int>(St.range(1));
  // The filters are removed before setup and after the loop, so no history carries over from or to
  // another benchmark.
  Filters::Remove_MA_MED_Filters();
  Filters::MA_Filter_Initialize(1, n, L, 1);
  std::vector<Double> Y(n);
  int Step = 0;
  for (auto _ : St) {
    Fill_Profile(Y, ++Step);
    Filters::MA_Filter_Compute(Y, 1);
    benchmark::DoNotOptimize(Y.data());
  }
  Filters::Remove_MA_MED_Filters();
}
// Arguments are the profile length and the history length: 2048 gates over 10 or 1000 profiles.
BENCHMARK(BM_MA_Filter)->Args({2048, 10})->Args({2048, 1000});

void BM_MED_Filter(benchmark::State& St) {
  const int n = static_cast<int>(St.range(0)), L = static_cast<int>(St.range(1));
  Filters::Remove_MA_MED_Filters();
  Filters::MED_Filter_Initialize(1, n, L);
  std::vector<Double> Y(n);
  int Step = 0;
  for (auto _ : St) {
    Fill_Profile(Y, ++Step);
    Filters::MED_Filter_Compute(Y, 1);
    benchmark::DoNotOptimize(Y.data());
  }
  Filters::Remove_MA_MED_Filters();
}
BENCHMARK(BM_MED_Filter)->Args({2048, 5})->Args({2048, 31})->Args({1000, 100});

void BM_Space_Median(benchmark::State& St) {
  std::vector<Double> Y(2048);
  int Step = 0;
  for (auto _ : St) {
    Fill_Profile(Y, ++Step);
    // The argument is the window across gates, 5 or 33.
    Filters::Space_Median_Filter(Y, static_cast<int>(St.range(0)));
    benchmark::DoNotOptimize(Y.data());
  }
}
BENCHMARK(BM_Space_Median)->Arg(5)->Arg(33);

void BM_Dealiasing(benchmark::State& St) {
  Nb_Gates = 2048;
  Aliasing_Ctrl_2 = (1000 << 6) | (50 << 16);
  // Curve 2 is marked for the space median with a window of 9 before the correction runs.
  Orva_Curves[2].Status = Filters::St_Space_Median | (9u << Filters::St_Space_Window_Shift);
  int Step = 0;
  for (auto _ : St) {
    // The spans start at element 1, so the 2048 values fill elements 1 to 2048; curve 3 is filled
    // three steps ahead of curve 1 so the two differ.
    Fill_Profile(std::span<Double>(Orva_Curves[1].Y.data() + 1, 2048), ++Step);
    Fill_Profile(std::span<Double>(Orva_Curves[3].Y.data() + 1, 2048), Step + 3);
    if (St.range(0) == 0)
      Alia::Correct_Aliasing_Multi_Prf(1, 0.5);
    else
      Alia::Aliasing_Jump_Correction(1, 2, 0.5);
    benchmark::DoNotOptimize(Alia::Set_Velocity_Record_Factor(2));
  }
}
// Argument 0 times the multi-PRF correction, 1 the jump correction.
BENCHMARK(BM_Dealiasing)->Arg(0)->Arg(1);

}  // namespace
