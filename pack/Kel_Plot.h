// Profile plot: the control on which every profile, spectrum, time trace and
// comparison curve is drawn.
//
// Up to 16 curves of up to 2048 points, all mapped to pixels with the scales of one
// reference curve (Ref_Curve), and up to 4 cursor marks. The X columns of a curve are
// computed once per set-up (Plot_Initialize), its Y rows once per new data set
// (Update_Curve_And_Cursor). Curves and cursor marks are drawn onto the control
// outside of Paint, at the screen's pace: an update maps the new values and notes
// the change at once, and the curves are drawn once before the image is next shown
// (or read, or drawn on by others), whatever the number of profiles in between. The
// picture is the one drawing after every update would leave: the changed curves and
// all cursor marks are erased by putting back the background Paint saved (frame,
// labels and grid) along their pixels, then every plotted curve is drawn, in order,
// and every plotted cursor mark. A plot with persistence accumulates: each update's
// curve is drawn at once and stays. Paint draws the frame, labels, legends, arrows
// and grid only.
//
// Tables are 1-based as the system numbers them: XY_Curves[1..16], Cursors[1..4],
// XY_Pixels[1..2048] (element 0 is unused). Methods taking a curve, cursor or point
// number ignore a number out of range.
#pragma once

#include <array>
#include <functional>
#include <span>
#include <vector>

#include "platform/vcl/Controls.h"
#include "platform/vcl/GraphicsRaster.h"

namespace Kel_Plot {

constexpr int Nb_Max_Curves = 16;
constexpr int Nb_Max_Points = 2048;
constexpr int Nb_Max_Cursors = 4;
constexpr int Nb_Max_Grid_Tics = 20;   // pixel tables of the ticks
constexpr int Nb_Max_Tic_Values = 100;  // tick value tables

struct TXY_Curve {
  bool Plotted = false;      // the polyline is on the screen
  bool Persistence = false;  // not read by the plot
  int Indice_First = 0;      // 1-based index in the caller's data of point 1 (0: none)
  int Nb_Points = 0;         // 0..2048
  TColor Color = 0xFFFFFF;
  String Legende_X = "Legende X";
  String Legende_Y = "Legende Y";
  double Range_X = 100, Range_Y = 0.1;
  double Vmin_X = 80, Vmin_Y = 0;
  double Scale_X_Range = 0, Scale_X_Min = 0, Scale_X_Max = 0;
  double Scale_Y_Range = 0, Scale_Y_Min = 0, Scale_Y_Max = 0;
  TFloatFormat Format = ffFixed;
  int Precision = 4;
  // XY_Pixels[1].Y = -1: rows not computed yet.
  std::array<TPoint, Nb_Max_Points + 1> XY_Pixels{};
};

struct TCursor {
  int Xpixel = 0, Ypixel = 0;  // centre of the mark
  int On_Gate = 0;             // gate (1-based index in the curve's data) under the cursor
  bool Plotted = false;
  TColor Color = 0;
  int Size = 0;  // half size of the mark; 0 = slot free
  int On_Curve = 0;
  bool Visible = false;  // redrawn after each curve update
};

class TKel_Plot : public TCustomControl {
 public:
  explicit TKel_Plot(TComponent* AOwner = nullptr);
  ~TKel_Plot() override;
  String ClassName() const override { return "TKel_Plot"; }

  // ---- properties
  bool Persistence() const { return FPersistence; }
  void SetPersistence(bool V) { FPersistence = V; }
  bool Allow_Paint() const { return FAllow_Paint; }
  void SetAllow_Paint(bool V) { FAllow_Paint = V; }
  TColor Color_Ground() const { return FColor_Ground; }
  void SetColor_Ground(TColor V) { FColor_Ground = V; }
  TColor Color_Axe() const { return FColor_Axe; }
  void SetColor_Axe(TColor V) { FColor_Axe = V; }
  TColor Color_Text() const { return FColor_Text; }
  void SetColor_Text(TColor V);
  int Marge() const { return FMarge; }
  void SetMarge(int V) { FMarge = V; }
  TFont* Font_Value() { return &FFont_Value; }
  void SetFont_Value(const TFont& F);
  TFont* Font_Legende() { return &FFont_Legende; }
  void SetFont_Legende(const TFont& F);
  bool Show_X_Value_Label() const { return FShow_X_Value_Label; }
  void SetShow_X_Value_Label(bool V) { FShow_X_Value_Label = V; }
  bool Show_Y_Value_Label() const { return FShow_Y_Value_Label; }
  void SetShow_Y_Value_Label(bool V) { FShow_Y_Value_Label = V; }
  bool Show_X_Grid() const { return FShow_X_Grid; }
  void SetShow_X_Grid(bool V) { FShow_X_Grid = V; }
  bool Show_Y_Grid() const { return FShow_Y_Grid; }
  void SetShow_Y_Grid(bool V) { FShow_Y_Grid = V; }
  int Ht_Tic() const { return FHt_Tic; }
  void SetHt_Tic(int V) { FHt_Tic = V; }
  int Nb_Tics_X() const { return FNb_Tics_X; }
  void SetNb_Tics_X(int V) { FNb_Tics_X = V; }
  int Nb_Tics_Y() const { return FNb_Tics_Y; }
  void SetNb_Tics_Y(int V) { FNb_Tics_Y = V; }
  int Ref_Curve() const { return FRef_Curve; }
  void SetRef_Curve(int V);  // 1..16; another number is ignored
  int Xorg() const { return FXorg; }
  int Yorg() const { return FYorg; }
  int Lg_Axe_X() const { return FLg_Axe_X; }
  int Lg_Axe_Y() const { return FLg_Axe_Y; }
  int Next_Free_Curve() const { return FNext_Free_Curve; }
  int mbLeft_Cursor() const { return Fmbleft_Cursor; }
  void SetmbLeft_Cursor(int V) { Fmbleft_Cursor = V; }
  int mbRight_Cursor() const { return FmbRight_Cursor; }
  void SetmbRight_Cursor(int V) { FmbRight_Cursor = V; }
  int Nb_Cursors() const { return FNb_Cursors; }
  void SetNb_Cursors(int V) { FNb_Cursors = V; }
  bool Movable_X_Scale() const { return FMovable_X_Scale; }
  void SetMovable_X_Scale(bool V) { FMovable_X_Scale = V; }
  bool Movable_Y_Scale() const { return FMovable_Y_Scale; }
  void SetMovable_Y_Scale(bool V) { FMovable_Y_Scale = V; }
  bool Active_X_Arrows() const { return FActive_X_Arrows; }
  void SetActive_X_Arrows(bool V) { FActive_X_Arrows = V; }
  bool Active_Y_Arrows() const { return FActive_Y_Arrows; }
  void SetActive_Y_Arrows(bool V) { FActive_Y_Arrows = V; }

  // ---- read-outs of the last layout and paint (for the window and for tests)
  int NTics_X() const { return FNTics_X; }
  int NTics_Y() const { return FNTics_Y; }
  double Vtic_X(int i) const { return (i >= 1 && i <= FNTics_X) ? FVtic_X[i] : 0; }
  double Vtic_Y(int i) const { return (i >= 1 && i <= FNTics_Y) ? FVtic_Y[i] : 0; }
  int X_Grid(int i) const { return (i >= 1 && i <= Nb_Max_Grid_Tics) ? FX_Grid[i] : 0; }
  int Y_Grid(int i) const { return (i >= 1 && i <= Nb_Max_Grid_Tics) ? FY_Grid[i] : 0; }
  int Ndigits_X() const { return FNdigits_X; }
  int Ndigits_Y() const { return FNdigits_Y; }
  // Top-left corners of the arrow boxes (Y axis: up and down; X axis: left and right).
  TPoint Y_Arrow_Up_Box() const { return TPoint(FX_Arrow_Area_UP, FY_Arrow_Area_Up); }
  TPoint Y_Arrow_Down_Box() const { return TPoint(FX_Arrow_Area_UP, FY_Arrow_Area_Down); }
  TPoint X_Arrow_Left_Box() const { return TPoint(FX_Arrow_Area_Left, FY_Arrow_Area_Left); }
  TPoint X_Arrow_Right_Box() const { return TPoint(FX_Arrow_Area_Right, FY_Arrow_Area_Left); }
  bool Show_X_Arrows() const { return FShow_X_Arrows; }
  bool Show_Y_Arrows() const { return FShow_Y_Arrows; }
  int Mouse_Over_Object() const { return FMouse_Over_Object; }
  int Mouse_Over_Cursor() const { return FMouse_Over_Cursor; }
  bool Sliding_X_Active() const { return FSliding_X_Active; }
  bool Sliding_Y_Active() const { return FSliding_Y_Active; }

  // ---- events (sender only)
  TNotifyEvent On_Arrow_Up_Click;
  TNotifyEvent On_Arrow_Down_Click;
  TNotifyEvent On_X_Scale_Changed;
  TNotifyEvent On_Y_Scale_Changed;
  TNotifyEvent On_X_Scale_DblClick;
  TNotifyEvent On_Y_Scale_DblClick;

  // ---- curves
  // Recomputes ticks, decimals and layout from the reference curve, the size and the
  // fonts, forgets every drawn curve and cursor and repaints at once. Callers call it
  // after changing the layout or a scale. (It also runs when the control is resized.)
  void Resize() override;
  void Plot_Grid();
  // Pixel columns of curve No_Curve from X_Curve[1..Nbpts] (at most 2048 and the
  // length of X_Curve), with the reference X scale; advances Next_Free_Curve.
  void Plot_Initialize(std::span<const double> X_Curve, int Nbpts, int No_Curve, TColor Curve_Color);
  // Pixel rows of curve No_Curve from Y_Curve (1-based: Y_Curve[Indice_First ..]),
  // then draws it and the cursors. Values missing from Y_Curve lie on the bottom edge.
  void Update_Curve_And_Cursor(std::span<const double> Y_Curve, int No_Curve);
  void Plot_Curve(int No_Curve);
  void Erase_Curve(int No_Curve);
  void RePlot();
  void Remove_All_Curves();
  void Duplicate_Plot(int Nr, int No_Curve, TColor Curve_Color);
  void Plot_Cursor(int N);
  void Erase_Cursor(int N);
  void Draw_Arrow_Up(int Ix, int Iy);
  void Draw_Arrow_Down(int Ix, int Iy);
  void Draw_Arrow_Left(int Ix, int Iy);   // points right
  void Draw_Arrow_Right(int Ix, int Iy);  // points left
  static double Valeur_Tic(double Range, int Ntic);

  // ---- cursors
  // Takes the first free slot; returns its number, or 0 when four are in use.
  int Add_New_Cursor(int No_Curve, int No_Gate, int Size, TColor Color);
  void Move_Cursor_At_Gate(int No_Cursor, int No_Gate);
  void Place_Cursor_At_Mouse_Depth(int No_Cursor, int X, int Y);
  void Remove_Cursor(int N);

  // ---- mouse
  void MouseMove(TShiftState Shift, int X, int Y) override;
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void DblClick() override;

  // Public tables, 1-based (element 0 unused).
  std::array<TXY_Curve, Nb_Max_Curves + 1> XY_Curves;
  std::array<TCursor, Nb_Max_Cursors + 1> Cursors;

 protected:
  void Paint() override;
  void DrawDeferred() override;  // the curves and cursor marks changed since the last time

 private:
  TXY_Curve& Ref() { return XY_Curves[FRef_Curve]; }
  static bool Valid_Curve(int N) { return N >= 1 && N <= Nb_Max_Curves; }
  static bool Valid_Cursor(int N) { return N >= 1 && N <= Nb_Max_Cursors; }
  // Point of the curve's pixel table for a cursor's gate, within 1..Nb_Points (0: none).
  int Cursor_Point(const TCursor& K) const;
  void Set_Cursor_Centre(TCursor& K);
  static std::array<std::array<TPoint, 2>, 2> Mark_Diagonals(int X, int Y, int S);
  void Draw_Cursor_Mark(const TCursor& K, TColor C);
  void Draw_Polyline(const TXY_Curve& C, TColor Color);
  void Compute_Tics(double Vmin, double Range, int Nb_Tics, std::array<double, Nb_Max_Tic_Values + 1>& Vtic,
                    int& NTics, int& Ndigits);
  void Compute_Grid();  // pixel rows and columns of the ticks, and the repair tables
  // What is on the image: each curve's polyline and each cursor's mark as last drawn.
  struct TDrawn_Curve {
    std::vector<TPoint> Pixels;
    bool On = false;
  };
  struct TDrawn_Mark {
    int X = 0, Y = 0, Size = 0;
    bool On = false;
  };
  void Curve_Changed(int No_Curve);  // its polyline is to be erased and drawn again
  void Erase_Drawn_Curve(int No_Curve, bool From_Background);
  void Erase_Drawn_Mark(int N, bool From_Background);
  void Draw_Curve_Now(int No_Curve);
  void Draw_Mark_Now(int N);
  static bool Has_Rows(const TXY_Curve& C) { return C.Nb_Points >= 1 && C.XY_Pixels[1].Y > 0; }
  void Draw_Frame();
  void Arrow(int Ix, int Iy, const int (*Seg)[4]);
  void Rebind_Mouse_Button(int& Binding);

  int FNext_Free_Curve = 1;
  bool FPersistence = false;
  TColor FColor_Ground = 0xFFFFFF, FColor_Axe = 0, FColor_Text = 0;
  int FMarge = 5;
  TFont FFont_Value, FFont_Legende;
  int FRef_Curve = 1;
  bool FShow_X_Value_Label = true, FShow_Y_Value_Label = true;
  bool FShow_X_Grid = true, FShow_Y_Grid = true;
  int FHt_Tic = 10;
  std::array<int, Nb_Max_Grid_Tics + 1> FY_Grid{}, FX_Grid{};
  bool FShow_X_Arrows = false, FShow_Y_Arrows = false;
  bool FActive_X_Arrows = false, FActive_Y_Arrows = false;
  int FX_Arrow_Area_UP = 0, FY_Arrow_Area_Up = 0, FY_Arrow_Area_Down = 0;
  int FY_Arrow_Area_Left = 0, FX_Arrow_Area_Left = 0, FX_Arrow_Area_Right = 0;
  bool FY_Arrow_Boxes_Valid = false;
  int FMouse_Over_Object = 1;
  int FMouse_Over_Cursor = 0;
  int Fmbleft_Cursor = 0, FmbRight_Cursor = 0;
  int FNb_Cursors = 0;
  bool FSliding_X_Active = false, FSliding_Y_Active = false;
  int FStart = 0;
  double FVmin_Saved = 0;
  bool FDblClick_Executed = false;
  int FXorg = 0, FYorg = 0;
  int FLg_Axe_X = 0, FLg_Axe_Y = 0;
  int FNb_Tics_X = 5, FNb_Tics_Y = 5;
  std::array<double, Nb_Max_Tic_Values + 1> FVtic_X{}, FVtic_Y{};
  int FNTics_X = 0, FNTics_Y = 0;
  int FNdigits_X = 0, FNdigits_Y = 0;
  bool FMovable_X_Scale = false, FMovable_Y_Scale = false;
  bool FAllow_Paint = true;
  // Canvas changes made by the plot itself are told apart from those of others (the
  // live time trace, the histogram... may cover the grid anywhere: the next redraw of
  // the curves then draws it whole).
  struct TOwn_Drawing {
    explicit TOwn_Drawing(TKel_Plot* P) : Plot(P), Was(P->FOwn_Drawing) { P->FOwn_Drawing = true; }
    ~TOwn_Drawing() { Plot->FOwn_Drawing = Was; }
    TKel_Plot* Plot;
    bool Was;
  };
  bool FOwn_Drawing = false;
  bool FForeign_Drawing = false;
  // The drawn curves and marks, pixel by pixel with what each pixel held, in the order
  // drawn since Paint saved the background: undone last first, they leave the
  // background. Valid while nothing else drew on the image (anything drawn by others or
  // by the plot itself outside the log makes it invalid until the next Paint); the
  // curves and marks are then erased from the background along their points.
  GraphicsRaster::PixelLog FUnder;
  bool FUnder_Valid = false;
  bool FLogging = false;  // the canvas change under way is one the log holds
  void Invalidate_Under();
  void Logged_Path(const TPoint* Points, int Count);
  std::function<void()> FCanvas_Changed;  // the control's own reaction to a canvas change
  std::array<TDrawn_Curve, Nb_Max_Curves + 1> FDrawn;
  std::array<bool, Nb_Max_Curves + 1> FChanged{};
  std::array<TDrawn_Mark, Nb_Max_Cursors + 1> FDrawn_Marks;
};

// A range of exactly 0 (or one that is not a finite number) is taken as 1.
double Safe_Range(double Range);
// Rounds a pixel offset to the nearest integer (halves to even), a value beyond
// +-Limit to +-Limit and NaN to NaN_Value: nothing unbounded reaches an integer.
int Pixel_Offset(double V, int Limit, int NaN_Value);

// 1-pixel solid pen of that colour in copy mode: the pen of every line of the plots.
void Solid_Pen(TCanvas* C, TColor Color);

// Registers TKel_Plot and its published properties with the form loader (idempotent).
void Register_Classes();

// The style of a plot whose scales the operator does not move (comparison and
// simulation plots): values and grids shown, curve 1 the reference, no arrows.
void Set_Fixed_Scale_Style(TKel_Plot& P, TColor Ground);

}  // namespace Kel_Plot

using Kel_Plot::TKel_Plot;
