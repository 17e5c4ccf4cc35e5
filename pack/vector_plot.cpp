// Vector plot: layout, depth axis, arrows and the dragging of the axis ends.
#include "vector_plot.h"

#include <algorithm>
#include <cmath>
#include <mutex>

#include "Kel_Plot.h"
#include "platform/vcl/FormLoader.h"

namespace vector_plot {

namespace {
// Arrow offsets beyond this are off any screen (the canvas clips what it draws).
constexpr int Pixel_Limit = 1 << 24;
}  // namespace

// The label font starts as a copy of the canvas font; its colour is replaced by the axis colour
// whenever the labels are drawn.
TVector_Plot::TVector_Plot(TComponent* AOwner) : TCustomControl(AOwner) {
  FFont_Label.Assign(*Canvas()->Font());
  FFont_Label.SetColor(clWhite);
  SetBounds(1, 1, 75, 35);
}

TVector_Plot::~TVector_Plot() = default;

void TVector_Plot::SetFont_Label(const TFont& F) {
  if (&F != &FFont_Label) FFont_Label.Assign(F);
}

void TVector_Plot::SetDepth_From(double V) { Store(V, FDepth_From); }
void TVector_Plot::SetDepth_To(double V) { Store(V, FDepth_To); }
// Example: 0 is stored as 1 and 5000 as 1000; only a value that differs from the current one
// invalidates.
void TVector_Plot::SetNb_Vectors(int V) { Store(std::clamp(V, 1, Nb_Max_Vectors), FNb_Vectors); }
void TVector_Plot::SetK_Depth(double V) { Store(V, FK_Depth); }
void TVector_Plot::SetK_Vx(double V) { Store(V, FK_Vx); }
void TVector_Plot::SetK_Vy(double V) { Store(V, FK_Vy); }
void TVector_Plot::SetVScale_Graphic_Ratio(int V) { Store(V, FVScale_Graphic_Ratio); }
void TVector_Plot::SetSlided_Top_Ofs(int V) { Store(V, FSlided_Top_Ofs); }
void TVector_Plot::SetSlided_Bottom_Ofs(int V) { Store(V, FSlided_Bottom_Ofs); }

// Resize stores a negative font height, so the magnitude is returned.
int TVector_Plot::Char_Height() const {
  const int h = FFont_Label.Height();
  return h < 0 ? -h : h;
}

// The top end lies Slided_Top_Ofs below FAxe_Y_Dep and the bottom end Slided_Bottom_Ofs above
// FAxe_Y_Dep + FRange_Axe_Y. Example: Dep 20, range 200, offsets 10 and 30 give Yorg 30 and length
// 20 + 200 - 30 - 30 = 160, so the axis ends at 190.
void TVector_Plot::Axis_From_Offsets() {
  FYorg = FAxe_Y_Dep + FSlided_Top_Ofs;
  FLg_Axe_Y = FAxe_Y_Dep + FRange_Axe_Y - FSlided_Bottom_Ofs - FYorg;
}

// The font height must be set before Char_Height is read. Example: 400 by 400 with margin 5:
// height -10, Char_Height 10, FLg_Axe_X 195, FXorg 200, m = 10 + 20 = 30, range 340, arrow length
// 340 / 60 = 5, width 2. Repaint wipes the arrows, hence the flag set after it.
void TVector_Plot::Resize() {
  FFont_Label.SetHeight(-(Height() / 40));
  FLg_Axe_X = (Width() - 2 * FMarge) / 2;
  FXorg = FMarge + FLg_Axe_X;
  const int m = 2 * FMarge + 2 * Char_Height();
  FAxe_Y_Dep = m;
  FRange_Axe_Y = Height() - 2 * m;
  Axis_From_Offsets();
  FArrow_Length = FRange_Axe_Y / 60;
  FArrow_Width = FArrow_Length / 2;
  Repaint();
  FNo_Vectors_Displayed = true;
}

// The vertical axis runs down from Yorg, with a horizontal tick of half-width Width / 50 at each
// end; MouseMove treats the area within 20 pixels of each end as its drag handle.
void TVector_Plot::Draw_Axis() {
  TCanvas* C = Canvas();
  Kel_Plot::Solid_Pen(C, FColor_Axe);
  const int o = Width() / 50;
  C->MoveTo(FXorg - o, FYorg);
  C->LineTo(FXorg + o, FYorg);
  C->MoveTo(FXorg, FYorg);
  C->LineTo(FXorg, FYorg + FLg_Axe_Y);
  C->MoveTo(FXorg - o, FYorg + FLg_Axe_Y);
  C->LineTo(FXorg + o, FYorg + FLg_Axe_Y);
}

// Draws the background, a 1-pixel border on the client edge, the axis and the labels but no
// arrows, which is why Resize marks none as displayed.
void TVector_Plot::Paint() {
  TCanvas* C = Canvas();
  C->Brush()->SetStyle(bsSolid);
  C->Brush()->SetColor(FColor_Ground);
  C->FillRect(TRect(0, 0, Width(), Height()));
  Kel_Plot::Solid_Pen(C, FColor_Axe);
  C->MoveTo(0, 0);
  C->LineTo(0, Height() - 1);
  C->LineTo(Width() - 1, Height() - 1);
  C->LineTo(Width() - 1, 0);
  C->LineTo(0, 0);
  Draw_Axis();
  Draw_Depth_Labels();
}

// The depth range's labels on the ground colour, also over arrows that reach them.
void TVector_Plot::Draw_Depth_Labels() {
  TCanvas* C = Canvas();
  C->Brush()->SetStyle(bsSolid);
  C->Brush()->SetColor(FColor_Ground);
  C->Font()->Assign(FFont_Label);
  C->Font()->SetColor(FColor_Axe);
  const String From = "From " + FloatToStrF(FDepth_From, ffFixed, 5, 1) + " mm";
  // With the negative height Resize sets, "From" sits two character heights above the top end and
  // "To" one character height below the bottom end; for height -10 that is Yorg - 20 and the
  // bottom end + 10.
  C->TextOut(FXorg - C->TextWidth(From) / 2, FYorg + 2 * FFont_Label.Height(), From);
  const String To = "To " + FloatToStrF(FDepth_To, ffFixed, 5, 1) + " mm";
  C->TextOut(FXorg - C->TextWidth(To) / 2, FYorg + FLg_Axe_Y - FFont_Label.Height(), To);
}

// Erasing reuses the pixels stored by the previous call, so it has to happen before the loop
// overwrites them; Plot_Vectors draws with whatever pen colour is set here.
void TVector_Plot::Update_Vectors() {
  TCanvas* C = Canvas();
  if (!FNo_Vectors_Displayed) {
    C->Pen()->SetColor(FColor_Ground);
    Plot_Vectors();
    Draw_Axis();  // the old arrows started on it
  }
  const int N = std::clamp(FNb_Vectors, 1, Nb_Max_Vectors);
  for (int i = 1; i <= N; ++i) {
    TInfo_Vectors& V = Info_Vectors[i];
    V.Ixd = FXorg;
    // Example: Depth 25, Depth_From 5, K_Depth 2 and Yorg 30 give Iyd = 30 + 40 = 70.
    V.Iyd = Kel_Plot::Pixel_Offset((V.Depth - FDepth_From) * FK_Depth, Pixel_Limit, 0) + FYorg;
    V.Ixf = V.Ixd + Kel_Plot::Pixel_Offset(V.Vx * FK_Vx, Pixel_Limit, 0);
    V.Iyf = V.Iyd + Kel_Plot::Pixel_Offset(V.Vy * FK_Vy, Pixel_Limit, 0);
    // A vector longer than the plot ends on its frame, along its own direction, so
    // that its head shows.
    double t = 1;
    // t is the fraction of the vector kept; each side the tip passes gives the fraction that
    // reaches that side, and the smallest wins. Example: start (200, 70), tip (500, 70), width
    // 400: X_Hi 398, t = 198 / 300 = 0.66, new tip x = 200 + 198 = 398.
    const double dx = double(V.Ixf) - V.Ixd, dy = double(V.Iyf) - V.Iyd;
    const double X_Lo = 1, X_Hi = Width() - 2, Y_Lo = 1, Y_Hi = Height() - 2;
    if (V.Ixf < X_Lo && dx < 0) t = std::min(t, (X_Lo - V.Ixd) / dx);
    if (V.Ixf > X_Hi && dx > 0) t = std::min(t, (X_Hi - V.Ixd) / dx);
    if (V.Iyf < Y_Lo && dy < 0) t = std::min(t, (Y_Lo - V.Iyd) / dy);
    if (V.Iyf > Y_Hi && dy > 0) t = std::min(t, (Y_Hi - V.Iyd) / dy);
    if (t < 1) {
      // A start already outside the frame would give a negative fraction; 0 shrinks the arrow to
      // its start.
      t = std::max(t, 0.0);
      V.Ixf = V.Ixd + static_cast<int>(std::trunc(dx * t));
      V.Iyf = V.Iyd + static_cast<int>(std::trunc(dy * t));
    }
  }
  C->Pen()->SetColor(FColor_Vector);
  Plot_Vectors();
  // Drawn after the arrows so the labels stay readable where an arrow crosses them.
  Draw_Depth_Labels();
  FNo_Vectors_Displayed = false;
}

// Each arrow is drawn as its shaft, then a closed head: two points AL back from the tip along the
// shaft, each AW to one side, and back to the tip. (S, Co) is the direction with screen Y flipped.
// Example: a horizontal arrow to the right with AL 5 and AW 2 gets head points (tip x - 5, tip y ±
// 2).
void TVector_Plot::Plot_Vectors() {
  TCanvas* C = Canvas();
  C->Pen()->SetMode(pmCopy);
  C->Pen()->SetStyle(psSolid);
  C->Pen()->SetWidth(1);
  const double AL = FArrow_Length, AW = FArrow_Width;
  const int N = std::clamp(FNb_Vectors, 1, Nb_Max_Vectors);
  for (int i = 1; i <= N; ++i) {
    const TInfo_Vectors& V = Info_Vectors[i];
    C->MoveTo(V.Ixd, V.Iyd);
    C->LineTo(V.Ixf, V.Iyf);
    const double dx = double(V.Ixf) - V.Ixd, dy = double(V.Iyf) - V.Iyd;
    const double L = std::sqrt(dx * dx + dy * dy);
    // A vector shorter than the head, or of no length at all, gets a head pointing right.
    double S = 0, Co = 1;
    if (!(AL > L) && L > 0) {
      S = -dy / L;
      Co = dx / L;
    }
    const int Back = static_cast<int>(Round(AL * Co)), Side = static_cast<int>(Round(AW * S));
    const int Up = static_cast<int>(Round(AL * S)), Wide = static_cast<int>(Round(AW * Co));
    C->LineTo(V.Ixf - Back + Side, V.Iyf + Up + Wide);
    C->LineTo(V.Ixf - Back - Side, V.Iyf + Up - Wide);
    C->LineTo(V.Ixf, V.Iyf);
  }
}

// During a drag each move sets the offset from the pointer and lays out again; offsets never go
// below 0, so an end can only move inward. Example: Axe_Y_Dep 30 and pointer y 80 give a top
// offset of 50. When not dragging, the bottom test runs second, so on a very short axis the bottom
// end wins.
void TVector_Plot::MouseMove(TShiftState Shift, int X, int Y) {
  if (FSliding_Top) {
    SetSlided_Top_Ofs(std::max(0, Y - FAxe_Y_Dep));
    Resize();
  } else if (FSliding_Bottom) {
    SetSlided_Bottom_Ofs(std::max(0, FAxe_Y_Dep + FRange_Axe_Y - Y));
    Resize();
  } else {
    FMouse_Over_Object = 0;
    if (X > FXorg - 20 && X < FXorg + 20) {
      if (Y > FYorg - 20 && Y < FYorg + 20) FMouse_Over_Object = 1;
      if (Y > FYorg + FLg_Axe_Y - 20 && Y < FYorg + FLg_Axe_Y + 20) FMouse_Over_Object = 2;
    }
    SetCursor(FMouse_Over_Object != 0 ? crHandPoint : crArrow);
  }
  Axis_From_Offsets();
  TCustomControl::MouseMove(Shift, X, Y);
}

// A press starts a drag only when the last move found the pointer over an axis end.
void TVector_Plot::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  if (FMouse_Over_Object == 1) FSliding_Top = true;
  else if (FMouse_Over_Object == 2) FSliding_Bottom = true;
  TCustomControl::MouseDown(Button, Shift, X, Y);
}

void TVector_Plot::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  // A drag always ends with the release; the event follows a drag of the end it began on.
  const bool Top = FSliding_Top, Bottom = FSliding_Bottom;
  // Both flags are cleared before the handlers run, so a handler that lays out again or moves the
  // pointer sees no drag in progress.
  FSliding_Top = FSliding_Bottom = false;
  if (Top && FMouse_Over_Object == 1 && On_Top_Up_Click) On_Top_Up_Click(this);
  if (Bottom && FMouse_Over_Object == 2 && On_Bottom_Up_Click) On_Bottom_Up_Click(this);
  TCustomControl::MouseUp(Button, Shift, X, Y);
}

// call_once makes the registration run only once, even with concurrent callers; properties are
// published in the order listed.
void Register_Classes() {
  static std::once_flag Once;
  std::call_once(Once, [] {
    RegisterStandardClasses();
    RegisterControlClass("TVector_Plot", [](TComponent* Owner) -> TControl* { return new TVector_Plot(Owner); });
    TPublish<TVector_Plot>("TVector_Plot", "TCustomControl")
        .Color(ORVA_PROP(TVector_Plot, Color_Ground))
        .Color(ORVA_PROP(TVector_Plot, Color_Axe))
        .Color(ORVA_PROP(TVector_Plot, Color_Vector))
        .Integer(ORVA_PROP(TVector_Plot, Marge))
        .Font("Font_Label", [](TVector_Plot& c) { return c.Font_Label(); })
        .Float(ORVA_PROP(TVector_Plot, Depth_From))
        .Float(ORVA_PROP(TVector_Plot, Depth_To))
        .Integer(ORVA_PROP(TVector_Plot, Nb_Vectors))
        .Float(ORVA_PROP(TVector_Plot, K_Depth))
        .Float(ORVA_PROP(TVector_Plot, K_Vx))
        .Float(ORVA_PROP(TVector_Plot, K_Vy))
        .Integer(ORVA_PROP(TVector_Plot, VScale_Graphic_Ratio))
        .Integer(ORVA_PROP(TVector_Plot, Slided_Top_Ofs))
        .Integer(ORVA_PROP(TVector_Plot, Slided_Bottom_Ofs))
        .Event("On_Top_Up_Click", &TVector_Plot::On_Top_Up_Click)
        .Event("On_Bottom_Up_Click", &TVector_Plot::On_Bottom_Up_Click);
  });
}

}  // namespace vector_plot
