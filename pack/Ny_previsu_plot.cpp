// Preview plot: frame, mapping of the thumbnail curves and their drawing.
#include "Ny_previsu_plot.h"

#include <algorithm>
#include <cmath>
#include <mutex>

#include "Kel_Plot.h"
#include "platform/vcl/FormLoader.h"

namespace Ny_previsu_plot {

// Calling Resize here derives the frame from the 75 by 35 bounds just set: origin (2, 33), sides
// 71 and 31, the same values the fields start with.
TPrevisu_Plot::TPrevisu_Plot(TComponent* AOwner) : TCustomControl(AOwner) {
  SetBounds(1, 1, 75, 35);
  Resize();
}

TPrevisu_Plot::~TPrevisu_Plot() = default;

// Keeps a 2-pixel margin on every side, and the origin is the lower-left corner because screen Y
// grows downward; for a 75 by 35 control this gives origin (2, 33), width 71, height 31.
void TPrevisu_Plot::Resize() {
  FXorg = 2;
  FYorg = Height() - 2;
  FLg_Axe_X = Width() - 4;
  FLg_Axe_Y = Height() - 4;
  Invalidate();
}

// Clears the whole client area, draws the frame as a closed rectangle from the lower-left corner
// (up, right, down, back), then redraws each non-empty curve from its stored pixels in curve
// order, so higher-numbered curves lie on top.
void TPrevisu_Plot::Paint() {
  TCanvas* C = Canvas();
  C->Brush()->SetStyle(bsSolid);
  C->Brush()->SetColor(FColor_Ground);
  C->FillRect(TRect(0, 0, Width(), Height()));
  Kel_Plot::Solid_Pen(C, FColor_Cadre);
  C->MoveTo(FXorg, FYorg);
  C->LineTo(FXorg, FYorg - FLg_Axe_Y);
  C->LineTo(FXorg + FLg_Axe_X, FYorg - FLg_Axe_Y);
  C->LineTo(FXorg + FLg_Axe_X, FYorg);
  C->LineTo(FXorg, FYorg);
  for (int n = 1; n <= Nb_Max_Curves; ++n)
    if (XY_Curves[n].Nb_Points > 0) Plot_Curve(n);
}

// XY_Pixels holds Nb_Max_Points points after the unused element 0, so the polyline starts at
// element 1 and its count is capped at that size.
void TPrevisu_Plot::Draw_Polyline(const TXY_Curve& Curve, TColor Color) {
  if (Curve.Nb_Points < 1) return;
  TCanvas* C = Canvas();
  Kel_Plot::Solid_Pen(C, Color);
  C->Polyline(&Curve.XY_Pixels[1], std::min(Curve.Nb_Points, Nb_Max_Points));
}

void TPrevisu_Plot::Plot_Curve(int No_Curve) {
  if (Valid_Curve(No_Curve)) Draw_Polyline(XY_Curves[No_Curve], XY_Curves[No_Curve].Color);
}

// Erasing redraws the curve's pixels in the ground colour, so anything under them, such as the
// frame or another curve, also takes the ground colour until the next paint.
void TPrevisu_Plot::Erase_Curve(int No_Curve) {
  if (Valid_Curve(No_Curve)) Draw_Polyline(XY_Curves[No_Curve], FColor_Ground);
}

void TPrevisu_Plot::Clean() {
  // Only the counts are reset; each curve's colour and ranges stay for the next Plot.
  for (int n = 1; n <= Nb_Max_Curves; ++n) XY_Curves[n].Nb_Points = 0;
  Invalidate();
}

void TPrevisu_Plot::Plot(std::span<const double> X, std::span<const double> Y, int Nbpts, int No_Curve,
                         TColor Curve_Color) {
  if (!Valid_Curve(No_Curve)) return;
  TXY_Curve& Curve = XY_Curves[No_Curve];
  // The old version must be erased with its old pixels before the loop below overwrites them.
  if (Curve.Nb_Points > 0) Erase_Curve(No_Curve);
  // N is bounded by both spans and the array: Nbpts 3000 with 2500 values in each span gives 2048,
  // and a negative Nbpts gives 0, an empty curve.
  const std::size_t Avail = std::min<std::size_t>({X.size(), Y.size(), std::size_t(Nb_Max_Points)});
  const int N = std::clamp(Nbpts, 0, static_cast<int>(Avail));
  Curve.Color = Curve_Color;
  Curve.Nb_Points = N;
  // Values outside the ranges are drawn outside the frame, but no further than two
  // frame sizes from its corner; a value that is not a number lies on the frame's
  // edge. An empty range is taken as 1.
  const double Range_X = Kel_Plot::Safe_Range(Curve.Vmax_X - Curve.Vmin_X);
  const double Range_Y = Kel_Plot::Safe_Range(Curve.Vmax_Y - Curve.Vmin_Y);
  const int Lim_X = std::max(2 * std::abs(FLg_Axe_X), 1), Lim_Y = std::max(2 * std::abs(FLg_Axe_Y), 1);
  for (int i = 1; i <= N; ++i) {
    // Example: frame width 71, Vmin_X 1, Vmax_X 100 and X 50.5 give dx = 71 * 49.5 / 99 = 35.5
    // pixels right of the origin.
    const double dx = FLg_Axe_X * (X[i - 1] - Curve.Vmin_X) / Range_X;
    const double dy = FLg_Axe_Y * (Y[i - 1] - Curve.Vmin_Y) / Range_Y;
    Curve.XY_Pixels[i].X = Kel_Plot::Pixel_Offset(dx, Lim_X, 0) + FXorg;
    // The offset is subtracted because screen Y grows downward, so Vmin_Y lands on the bottom edge
    // and Vmax_Y on the top.
    Curve.XY_Pixels[i].Y = FYorg - Kel_Plot::Pixel_Offset(dy, Lim_Y, 0);
  }
  Plot_Curve(No_Curve);
}

void Register_Classes() {
  static std::once_flag Once;
  std::call_once(Once, [] {
    RegisterStandardClasses();
    RegisterControlClass("TPrevisu_Plot", [](TComponent* Owner) -> TControl* { return new TPrevisu_Plot(Owner); });
    TPublish<TPrevisu_Plot>("TPrevisu_Plot", "TCustomControl")
        .Color(ORVA_PROP(TPrevisu_Plot, Color_Ground))
        .Color(ORVA_PROP(TPrevisu_Plot, Color_Cadre));
  });
}

}  // namespace Ny_previsu_plot
