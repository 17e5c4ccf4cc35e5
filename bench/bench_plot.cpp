// The live display: three profile plots, each showing a 1000-point curve with two
// cursors. BM_ThreePlotsFrame is one frame as the screen shows it: each plot maps the
// new values and then draws (the previous polyline and marks undone, pixel by pixel,
// from what they wrote over; the new ones drawn, noting what they write over).
// BM_ThreePlotsUpdate is the part paid by every profile when the plots draw at the
// screen's pace: the mapping and the note of the change. BM_ThreePlotsFloor writes
// the same pixels with a plain Bresenham loop over the raw scanlines (the image's
// address and stride taken once, outside the timing; no grid, no mapping, no
// clipping): the floor of a frame.
#include <benchmark/benchmark.h>

#include <QApplication>

#include <cmath>
#include <cstdlib>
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

// Three plots on a shown host, a 1000-point curve and two cursors each.
struct Three_Plots {
  TCustomControl Host;
  std::vector<std::unique_ptr<TKel_Plot>> Plots;
  explicit Three_Plots(const std::vector<double>& X);
};

void Run_Three_Plots(benchmark::State& state, bool Frame) {
  Offscreen_App();
  std::vector<double> X(kPoints);
  for (int i = 0; i < kPoints; ++i) X[i] = 0.2 * i;
  const double Noise = static_cast<double>(state.range(0));
  const std::vector<double> A = Profile(1, 0, Noise), B = Profile(7, 0.3, Noise);
  Three_Plots T(X);
  bool Odd = false;
  for (auto _ : state) {
    const std::vector<double>& Y = Odd ? B : A;
    for (auto& P : T.Plots) P->Update_Curve_And_Cursor(Y, 1);
    if (Frame)
      for (auto& P : T.Plots) P->FlushDeferred();
    Odd = !Odd;
    benchmark::ClobberMemory();
  }
  for (auto& P : T.Plots) P->FlushDeferred();
  state.SetItemsProcessed(state.iterations() * 3 * kPoints);
}

Three_Plots::Three_Plots(const std::vector<double>& X) {
  // Controls paint only while shown: the plots sit on one shown host.
  Host.SetBounds(0, 0, 1300, 1300);
  Host.Widget()->show();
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
}

void BM_ThreePlotsFrame(benchmark::State& state) { Run_Three_Plots(state, true); }
void BM_ThreePlotsUpdate(benchmark::State& state) { Run_Three_Plots(state, false); }

// Raw 32-bit scanlines: address and stride.
struct Raw_Image {
  QRgb* Bits;
  std::ptrdiff_t Stride;
};

// A plain Bresenham segment, end point left out.
void Floor_Line(const Raw_Image& Img, int x0, int y0, int x1, int y1, QRgb V) {
  const int dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
  const int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
  QRgb* const Bits = Img.Bits;
  const std::ptrdiff_t Stride = Img.Stride;
  int err = dx + dy;
  while (x0 != x1 || y0 != y1) {
    Bits[y0 * Stride + x0] = V;
    const int e2 = 2 * err;
    if (e2 >= dy) { err += dy; x0 += sx; }
    if (e2 <= dx) { err += dx; y0 += sy; }
  }
}

void Floor_Polyline(const Raw_Image& Img, const std::vector<QPoint>& P, QRgb V) {
  for (std::size_t i = 0; i + 1 < P.size(); ++i) Floor_Line(Img, P[i].x(), P[i].y(), P[i + 1].x(), P[i + 1].y(), V);
}

void Floor_Cross(const Raw_Image& Img, QPoint C, int S, QRgb V) {
  Floor_Line(Img, C.x() - S, C.y() + S, C.x() + S, C.y() - S, V);
  Floor_Line(Img, C.x() + S, C.y() + S, C.x() - S, C.y() - S, V);
}

void BM_ThreePlotsFloor(benchmark::State& state) {
  Offscreen_App();
  std::vector<double> X(kPoints);
  for (int i = 0; i < kPoints; ++i) X[i] = 0.2 * i;
  const double Noise = static_cast<double>(state.range(0));
  // The pixels of the two profiles, as the plot maps them.
  std::vector<QPoint> Pix[2];
  {
    TKel_Plot P(nullptr);
    P.SetBounds(0, 0, 1200, 400);
    auto& R = P.XY_Curves[1];
    R.Vmin_X = 0;
    R.Range_X = 200;
    R.Vmin_Y = -300;
    R.Range_Y = 600;
    P.Resize();
    P.Plot_Initialize(X, kPoints, P.Next_Free_Curve(), clYellow);
    for (int k = 0; k < 2; ++k) {
      P.Update_Curve_And_Cursor(Profile(k == 0 ? 1 : 7, k == 0 ? 0 : 0.3, Noise), 1);
      for (int i = 1; i <= P.XY_Curves[1].Nb_Points; ++i)
        Pix[k].emplace_back(P.XY_Curves[1].XY_Pixels[i].X, P.XY_Curves[1].XY_Pixels[i].Y);
    }
  }
  const QRgb Ground = ColorToQRgb(0x202840), Curve = ColorToQRgb(clYellow);
  std::vector<QImage> Images(3, QImage(1200, 400, QImage::Format_RGB32));
  std::vector<Raw_Image> Raw;
  for (QImage& I : Images) {
    I.fill(Ground);
    Raw.push_back({reinterpret_cast<QRgb*>(I.bits()), I.bytesPerLine() / 4});
  }
  bool Odd = false;
  for (auto _ : state) {
    const std::vector<QPoint>& Old = Odd ? Pix[0] : Pix[1];
    const std::vector<QPoint>& New = Odd ? Pix[1] : Pix[0];
    for (const Raw_Image& I : Raw) {
      Floor_Polyline(I, Old, Ground);
      Floor_Cross(I, Old[250], 8, Ground);
      Floor_Cross(I, Old[750], 8, Ground);
      Floor_Polyline(I, New, Curve);
      Floor_Cross(I, New[250], 8, Curve);
      Floor_Cross(I, New[750], 8, Curve);
    }
    Odd = !Odd;
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * 3 * kPoints);
}

// Noise 5 mm/s: a clean profile (about 1.5 px from gate to gate on the 300-pixel axis);
// 30 mm/s: a noisy one (about 10 px).
BENCHMARK(BM_ThreePlotsFrame)->Arg(5)->Arg(30)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ThreePlotsUpdate)->Arg(5)->Arg(30)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ThreePlotsFloor)->Arg(5)->Arg(30)->Unit(benchmark::kMicrosecond);

}  // namespace
