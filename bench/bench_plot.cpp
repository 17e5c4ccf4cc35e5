// The live display after each profile: three profile plots, each showing a 1000-point
// curve with two cursors, redrawn as the acquisition loop does it (erase the previous
// polyline, redraw the grid, map the new values, draw the polyline and the cursors).
// The goal is well under 80 us for the three plots on one core.
#include <benchmark/benchmark.h>

#include <QApplication>

#include <cmath>
#include <memory>
#include <vector>

#include "tests/offscreen_app.h"
#include "pack/Kel_Plot.h"

namespace {

constexpr int kPoints = 1000;


// Velocity profiles that alternate, as successive profiles do: a sine of +-250 mm/s
// on a +-300 mm/s scale with uniform noise of +-Noise mm/s from gate to gate.
std::vector<double> Profile(unsigned Seed, double Phase, double Noise) {
  std::vector<double> v;
  for (int i = 0; i < kPoints; ++i) {
    Seed = Seed * 1664525u + 1013904223u;
    const double noise = (static_cast<double>(Seed >> 24) / 255.0 * 2 - 1) * Noise;
    v.push_back(250 * std::sin(6.283185307 * i / kPoints + Phase) + noise);
  }
  return v;
}

void BM_ThreePlotsPerProfile(benchmark::State& state) {
  Offscreen_App();
  std::vector<double> X(kPoints);
  for (int i = 0; i < kPoints; ++i) X[i] = 0.2 * i;
  const double Noise = static_cast<double>(state.range(0));
  const std::vector<double> A = Profile(1, 0, Noise), B = Profile(7, 0.3, Noise);
  // Controls paint only while shown: the plots sit on one shown host.
  TCustomControl Host;
  Host.SetBounds(0, 0, 1300, 1300);
  Host.Widget()->show();
  std::vector<std::unique_ptr<TKel_Plot>> Plots;
  for (int p = 0; p < 3; ++p) {
    auto P = std::make_unique<TKel_Plot>(nullptr);
    P->SetParent(&Host);
    P->SetBounds(0, 0, 1200, 400);
    P->SetColor_Ground(0x202840);
    P->SetColor_Axe(clGray);
    P->SetColor_Text(clWhite);
    auto& R = P->XY_Curves[1];
    R.Legende_X = "Depth [mm]";
    R.Legende_Y = "Velocity [mm/s]";
    R.Vmin_X = 0;
    R.Range_X = 200;
    R.Vmin_Y = -300;
    R.Range_Y = 600;
    P->Resize();
    P->Plot_Initialize(X, kPoints, P->Next_Free_Curve(), clYellow);
    P->Add_New_Cursor(1, 250, 8, clRed);
    P->Add_New_Cursor(1, 750, 8, clLime);
    Plots.push_back(std::move(P));
  }
  bool Odd = false;
  for (auto _ : state) {
    const std::vector<double>& Y = Odd ? B : A;
    for (auto& P : Plots) P->Update_Curve_And_Cursor(Y, 1);
    Odd = !Odd;
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * 3 * kPoints);
}
// Noise 5 mm/s: a clean profile (about 1.5 px from gate to gate on the 300-pixel axis);
// 30 mm/s: a noisy one (about 10 px).
BENCHMARK(BM_ThreePlotsPerProfile)->Arg(5)->Arg(30)->Unit(benchmark::kMicrosecond);

}  // namespace
