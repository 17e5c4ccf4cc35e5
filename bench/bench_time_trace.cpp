// The sweeping time trace of plot 2 (Affi_Kel::Plot_Ft_Line), called after every
// profile: a 1500-pixel time axis swept again and again, live (with the wipe of the
// previous sweep ahead of the new one) and in playback (no wrap; a new block starts
// a new trace). Goal: under 2 us per call on average and no allocation.
#include <benchmark/benchmark.h>

#include <QApplication>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <new>

#include "tests/offscreen_app.h"
#include "engine/Kel_Init_Graph.h"
#include "pack/Kel_Plot.h"
#include "state/Orva_Data.h"
#include "window/Affi_Kel.h"

namespace {
std::atomic<long> Allocations{0};
}  // namespace

// Every allocation of the program is counted (the trace must make none).
void* operator new(std::size_t N) {
  Allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* P = std::malloc(N ? N : 1)) return P;
  throw std::bad_alloc();
}
void operator delete(void* P) noexcept { std::free(P); }
void operator delete(void* P, std::size_t) noexcept { std::free(P); }

namespace {

using namespace Orva_Data;
namespace G = Kel_Init_Graph;

// Profiles every Step_ms on a sweep of FT_Time_Scale ms; range(0): profiles per sweep.
void Trace(benchmark::State& state, bool Playback) {
  Offscreen_App();
  TCustomControl Host;
  Host.SetBounds(0, 0, 1700, 500);
  Host.Widget()->show();
  TKel_Plot Plot(nullptr);
  Plot.SetParent(&Host);
  Plot.SetBounds(0, 0, 1600, 400);
  auto& R = Plot.XY_Curves[static_cast<std::size_t>(Plot.Ref_Curve())];
  R.Vmin_Y = -300;
  R.Range_Y = 600;
  Plot.Resize();
  TKel_Plot* Saved = Profil_Plot[2];
  Profil_Plot[2] = &Plot;
  G::Reserve_Ft_Buffers(1, Plot.Lg_Axe_X());
  Ptr_Mem_Pro = nullptr;  // the record's time is 0: the sweep origin moves instead
  Measured_Data = 33;
  Aliasing_Ctrl_1 = 0;
  Cine_Mode = Playback;
  FT_Time_Scale = 3000;
  Ft_Nb_Draw = Ft_Nb_Erase = 0;
  Orva_Curves[1].Nb_Values = 100;
  Orva_Curves[1].Color = 0x00FFFF;
  Orva_Cursors[1].Orva_Curve = 1;
  Block_Info.assign(2, TBlock_Info{});
  No_Block = 1;
  const double Step = FT_Time_Scale / static_cast<double>(state.range(0));
  Block_Info[1].Nb_Profiles = static_cast<Integer>(state.range(0));
  double t = 0, Start = 0;
  Xt_Ofs = 0;
  long Calls = 0;
  const long Before = Allocations.load();
  for (auto _ : state) {
    t += Step;
    Orva_Curves[1].Y[50] = 250 * std::sin(t * 0.01);
    if (Playback && Ft_Nb_Draw >= Block_Info[1].Nb_Profiles) {  // the next block
      Start = t;
      Ft_Nb_Draw = 0;
    }
    Xt_Ofs = Start - t;  // the record's time is t
    Affi_Kel::Plot_Ft_Line(2, 1, 50);
    if (Xt_Ofs == 0) Start = t;  // a new sweep opened at the record's time
    ++Calls;
  }
  state.counters["allocs_per_call"] = static_cast<double>(Allocations.load() - Before) / std::max(1L, Calls);
  state.counters["columns"] = Plot.Lg_Axe_X();
  G::Release_Ft_Buffers(1);
  Profil_Plot[2] = Saved;
  Orva_Cursors[1].Orva_Curve = -1;
  Cine_Mode = false;
}

void BM_Plot_Ft_Line_Live(benchmark::State& state) { Trace(state, false); }
void BM_Plot_Ft_Line_Playback(benchmark::State& state) { Trace(state, true); }

}  // namespace

// 750, 1500 and 6000 profiles per sweep of 1500 columns.
BENCHMARK(BM_Plot_Ft_Line_Live)->Arg(750)->Arg(1500)->Arg(6000);
BENCHMARK(BM_Plot_Ft_Line_Playback)->Arg(750)->Arg(1500)->Arg(6000);
