// Preview plot: the small framed thumbnail of the file-selection panel, up to ten
// curves without axes, ticks or labels. Each curve carries its own value ranges, so
// curves of different units can share the thumbnail. Unlike the profile plot, the
// preview keeps its curves' pixels and draws them again on every paint.
#pragma once

#include <array>
#include <span>

#include "platform/vcl/Controls.h"

namespace Ny_previsu_plot {

constexpr int Nb_Max_Curves = 10;
constexpr int Nb_Max_Points = 2048;

struct TXY_Curve {
  int Nb_Points = 0;  // 0 = empty
  TColor Color = 0xFFFFFF;
  double Vmin_X = 1, Vmax_X = 100;  // X at the left and right ends of the frame
  double Vmin_Y = 1, Vmax_Y = 100;  // Y at the bottom and top of the frame
  std::array<TPoint, Nb_Max_Points + 1> XY_Pixels{};  // 1-based
};

class TPrevisu_Plot : public TCustomControl {
 public:
  explicit TPrevisu_Plot(TComponent* AOwner = nullptr);
  ~TPrevisu_Plot() override;
  String ClassName() const override { return "TPrevisu_Plot"; }

  TColor Color_Ground() const { return FColor_Ground; }
  void SetColor_Ground(TColor V) { FColor_Ground = V; }
  TColor Color_Cadre() const { return FColor_Cadre; }
  void SetColor_Cadre(TColor V) { FColor_Cadre = V; }
  // Frame: lower-left corner and size.
  int Xorg() const { return FXorg; }
  int Yorg() const { return FYorg; }
  int Lg_Axe_X() const { return FLg_Axe_X; }
  int Lg_Axe_Y() const { return FLg_Axe_Y; }

  // Frame from the current size; invalidates. The curves are not mapped again.
  void Resize() override;
  // Maps Nbpts points (X[i], Y[i]), i = 1..Nbpts, with curve No_Curve's own ranges
  // and draws the curve, after erasing its previous version.
  void Plot(std::span<const double> X, std::span<const double> Y, int Nbpts, int No_Curve, TColor Curve_Color);
  void Plot_Curve(int No_Curve);
  void Erase_Curve(int No_Curve);
  // Empties all curves; the next paint shows the frame only.
  void Clean();

  // 1-based (element 0 unused); callers set the four range fields before plotting.
  std::array<TXY_Curve, Nb_Max_Curves + 1> XY_Curves;

 protected:
  void Paint() override;

 private:
  static bool Valid_Curve(int N) { return N >= 1 && N <= Nb_Max_Curves; }
  void Draw_Polyline(const TXY_Curve& C, TColor Color);

  TColor FColor_Ground = 0;
  TColor FColor_Cadre = 0xFFFFFF;
  int FXorg = 2, FYorg = 33;
  int FLg_Axe_X = 71, FLg_Axe_Y = 31;
};

// Registers TPrevisu_Plot and its published properties with the form loader (idempotent).
void Register_Classes();

}  // namespace Ny_previsu_plot

using Ny_previsu_plot::TPrevisu_Plot;
