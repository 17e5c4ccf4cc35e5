// Vector plot: velocity arrows of the multi-dimensional modes, one for each depth,
// each starting from a vertical depth axis down the centre of the control.
//
// Update_Vectors draws the arrows directly and removes the previous ones by painting
// them over in the background colour; Paint only does the frame, axis and labels.
// Both ends of the depth axis can be dragged to shorten it; the window is told when a
// drag ends and decides what the shortened axis means.
#pragma once

#include <array>

#include "platform/vcl/Controls.h"

namespace vector_plot {

constexpr int Nb_Max_Vectors = 1000;

struct TInfo_Vectors {
  double Depth = 0;       // mm
  double Vx = 0, Vy = 0;  // velocity components
  int Ixd = 0, Iyd = 0;   // start of the arrow (set by Update_Vectors)
  int Ixf = 0, Iyf = 0;   // tip of the arrow
};

class TVector_Plot : public TCustomControl {
 public:
  explicit TVector_Plot(TComponent* AOwner = nullptr);
  ~TVector_Plot() override;
  String ClassName() const override { return "TVector_Plot"; }

  TColor Color_Ground() const { return FColor_Ground; }
  void SetColor_Ground(TColor V) { FColor_Ground = V; }
  TColor Color_Axe() const { return FColor_Axe; }
  void SetColor_Axe(TColor V) { FColor_Axe = V; }
  TColor Color_Vector() const { return FColor_Vector; }
  void SetColor_Vector(TColor V) { FColor_Vector = V; }
  int Marge() const { return FMarge; }
  void SetMarge(int V) { FMarge = V; }
  TFont* Font_Label() { return &FFont_Label; }
  void SetFont_Label(const TFont& F);
  double Depth_From() const { return FDepth_From; }
  void SetDepth_From(double V);
  double Depth_To() const { return FDepth_To; }
  void SetDepth_To(double V);
  int Nb_Vectors() const { return FNb_Vectors; }
  void SetNb_Vectors(int V);  // held within 1..1000
  double K_Depth() const { return FK_Depth; }
  void SetK_Depth(double V);
  double K_Vx() const { return FK_Vx; }
  void SetK_Vx(double V);
  double K_Vy() const { return FK_Vy; }
  void SetK_Vy(double V);
  int VScale_Graphic_Ratio() const { return FVScale_Graphic_Ratio; }
  void SetVScale_Graphic_Ratio(int V);
  int Slided_Top_Ofs() const { return FSlided_Top_Ofs; }
  void SetSlided_Top_Ofs(int V);
  int Slided_Bottom_Ofs() const { return FSlided_Bottom_Ofs; }
  void SetSlided_Bottom_Ofs(int V);
  int Lg_Axe_X() const { return FLg_Axe_X; }
  int Lg_Axe_Y() const { return FLg_Axe_Y; }
  int Xorg() const { return FXorg; }
  int Yorg() const { return FYorg; }
  bool No_Vectors_Displayed() const { return FNo_Vectors_Displayed; }
  // Layout read-outs.
  int Axe_Y_Dep() const { return FAxe_Y_Dep; }
  int Range_Axe_Y() const { return FRange_Axe_Y; }
  int Arrow_Length() const { return FArrow_Length; }
  int Arrow_Width() const { return FArrow_Width; }
  int Mouse_Over_Object() const { return FMouse_Over_Object; }

  TNotifyEvent On_Top_Up_Click;
  TNotifyEvent On_Bottom_Up_Click;

  // Recomputes the layout and repaints at once (the arrows are wiped).
  void Resize() override;
  // Erases the arrows on the screen, recomputes them from Info_Vectors[1..Nb_Vectors]
  // and draws them.
  void Update_Vectors();
  // Draws the arrows from their stored pixels with the pen colour already set.
  void Plot_Vectors();

  void MouseMove(TShiftState Shift, int X, int Y) override;
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;

  // 1-based (element 0 unused).
  std::array<TInfo_Vectors, Nb_Max_Vectors + 1> Info_Vectors{};

 protected:
  void Paint() override;

 private:
  void Axis_From_Offsets();
  void Draw_Axis();
  void Draw_Depth_Labels();
  // Stores V and invalidates the control when it differs.
  template <typename T>
  void Store(T V, T& Field) {
    if (Field == V) return;
    Field = V;
    Invalidate();
  }
  // The label font's character height in pixels.
  int Char_Height() const;

  TColor FColor_Ground = 0, FColor_Axe = 0, FColor_Vector = 0xFF0000;
  int FMarge = 5;
  TFont FFont_Label;
  int FArrow_Length = 0, FArrow_Width = 0;
  int FXorg = 0, FYorg = 0, FAxe_Y_Dep = 0;
  int FLg_Axe_X = 0, FLg_Axe_Y = 0, FRange_Axe_Y = 0;
  double FDepth_From = 5, FDepth_To = 100;
  int FNb_Vectors = 4;
  double FK_Depth = 1, FK_Vx = 1, FK_Vy = 1;
  int FVScale_Graphic_Ratio = 20;
  bool FNo_Vectors_Displayed = true;
  int FMouse_Over_Object = 0;
  bool FSliding_Top = false, FSliding_Bottom = false;
  int FSlided_Top_Ofs = 0, FSlided_Bottom_Ofs = 0;
};

// Registers TVector_Plot and its published properties with the form loader (idempotent).
void Register_Classes();

}  // namespace vector_plot

using vector_plot::TVector_Plot;
