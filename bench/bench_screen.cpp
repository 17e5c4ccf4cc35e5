// A live profile reaching the screen: the plot's curve changed, drawn at the screen's
// pace and copied to the window's surface through the event loop, as in the running
// program. Process CPU time, so that whatever Qt hands to its worker threads counts.
// BM_ProfileToScreen/0 copies only what the canvas drew (the program's way);
// /1 asks for the whole image after each profile, what every copy cost before.
// Curves: a flat profile with noise (a few tens of rows) and a parabola over the
// plot's height.
#include <benchmark/benchmark.h>

#include <QEvent>
#include <QWidget>

#include <cmath>
#include <memory>
#include <vector>

#include "pack/Kel_Plot.h"
#include "platform/vcl/Forms.h"
#include "tests/offscreen_app.h"

namespace {

constexpr int kPoints = 1000;

struct TPaint_Count : QObject {
  int Paints = 0;
  bool eventFilter(QObject*, QEvent* E) override {
    if (E->type() == QEvent::Paint) ++Paints;
    return false;
  }
};

std::vector<double> Profile(unsigned Seed, bool Parabola) {
  std::vector<double> v;
  for (int i = 0; i < kPoints; ++i) {
    Seed = Seed * 1664525u + 1013904223u;
    const double Noise = (static_cast<double>(Seed >> 24) / 255.0 * 2 - 1) * 8;
    const double x = (i - kPoints / 2) / (kPoints / 2.0);
    v.push_back((Parabola ? 280 * (1 - x * x) - 140 : 100) + Noise);
  }
  return v;
}

void BM_ProfileToScreen(benchmark::State& state) {
  Offscreen_App();
  if (!Application) Application = new TApplication();
  const bool Whole = state.range(0) != 0, Parabola = state.range(1) != 0;
  auto Form = std::make_unique<TForm>(nullptr);
  Form->SetBounds(0, 0, 1300, 760);
  Form->Show();
  auto* P = new TKel_Plot(Form.get());
  P->SetParent(Form.get());
  P->SetBounds(10, 10, 1200, 700);
  P->SetColor_Ground(clWhite);
  P->SetColor_Axe(clBlack);
  P->SetColor_Text(clBlack);
  auto& R = P->XY_Curves[1];
  R.Legende_X = "Depth mm";
  R.Legende_Y = "Velocity mm/s";
  R.Vmin_X = 0;
  R.Range_X = 120;
  R.Vmin_Y = -200;
  R.Range_Y = 400;
  std::vector<double> X(kPoints);
  for (int i = 0; i < kPoints; ++i) X[i] = 0.12 * i;
  P->Resize();
  P->Plot_Initialize(X, kPoints, P->Next_Free_Curve(), clRed);
  for (int k = 0; k < 10; ++k) Application->ProcessMessages();
  const std::vector<double> A = Profile(1, Parabola), B = Profile(7, Parabola);
  TPaint_Count Count;
  P->Widget()->installEventFilter(&Count);
  bool Odd = false;
  for (auto _ : state) {
    P->Update_Curve_And_Cursor(Odd ? B : A, 1);
    if (Whole) P->RequestBlit();
    const int Before = Count.Paints;
    while (Count.Paints == Before) Application->HandleMessage();
    Odd = !Odd;
  }
  P->Widget()->removeEventFilter(&Count);
}

BENCHMARK(BM_ProfileToScreen)
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->ArgNames({"whole", "parabola"})
    ->MeasureProcessCPUTime()
    ->Iterations(200)
    ->Unit(benchmark::kMicrosecond);

}  // namespace
