// Profile plot: layout, ticks, curve mapping and drawing, cursors and mouse handling.
#include "Kel_Plot.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <mutex>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/vcl/FormLoader.h"

namespace Kel_Plot {

namespace {

// Offsets beyond this many pixels are off any screen; they are held here so that
// no unbounded value reaches an integer.
constexpr int Pixel_Limit = 1 << 24;

// Decimals of the tick labels stop at 10, the significant digits they are written with.
constexpr double Max_Decimals_Factor = 1e10;

// Arrow buttons: nine segments each, relative to the top-left corner of a 20 x 20 box.
constexpr int Arrow_Up[9][4] = {{7, 6, 7, 7},    {8, 5, 8, 7},    {9, 4, 9, 7},    {10, 3, 10, 18}, {11, 2, 11, 18},
                                {12, 3, 12, 18}, {13, 4, 13, 7},  {14, 5, 14, 7},  {15, 6, 15, 7}};
constexpr int Arrow_Down[9][4] = {{7, 13, 7, 14},  {8, 13, 8, 15},   {9, 13, 9, 16},   {10, 3, 10, 17}, {11, 3, 11, 18},
                                  {12, 3, 12, 17}, {13, 13, 13, 16}, {14, 13, 14, 15}, {15, 13, 15, 14}};
constexpr int Arrow_Pointing_Right[9][4] = {{13, 7, 14, 7},   {13, 8, 15, 8},   {13, 9, 16, 9},
                                            {3, 10, 17, 10},  {3, 11, 18, 11},  {3, 12, 17, 12},
                                            {13, 13, 16, 13}, {13, 14, 15, 14}, {13, 15, 14, 15}};
constexpr int Arrow_Pointing_Left[9][4] = {{6, 7, 7, 7},   {5, 8, 7, 8},   {4, 9, 7, 9},   {3, 10, 17, 10}, {2, 11, 17, 11},
                                           {3, 12, 17, 12}, {4, 13, 7, 13}, {5, 14, 7, 14}, {6, 15, 7, 15}};

constexpr int Max_Cursor_Size = 1000;

// Nearest integer, halves to even, of |V| < 2^51 (the offsets of the mapping are held
// far below): adding and taking away 1.5 x 2^52 leaves V rounded in the default mode.
constexpr double Nearest_Magic = 6755399441055744.0;
inline double Nearest_Small(double V) { return (V + Nearest_Magic) - Nearest_Magic; }

// The rows of the values of one curve, as its plot maps them: row = Bottom - nearest(d),
// d = Lg x (y - Vmin) / Range, within Top .. Bottom (Top = Bottom - Lg + 1). d is held
// within -1 .. Lg + 1 before rounding, which the row clamp makes no difference to; a
// value that is not a number lies on the bottom edge.
struct Row_Mapping {
  double Lg, Vmin, Range;
  int Top, Bottom;

  int Clamp(int Row) const {
    if (Row < Top) Row = Top;
    if (Row > Bottom) Row = Bottom;
    return Row;
  }

  int Row(double y) const {
    const double Hi = std::max(Lg, 0.0) + 1;
    double d = Lg * (y - Vmin) / Range;
    if (!(d >= -1.0)) d = (d < -1.0) ? -1.0 : 0.0;  // below the axis, or not a number
    else if (d > Hi) d = Hi;
    return Clamp(Bottom - static_cast<int>(Nearest_Small(d)));
  }

  // Rows of Y[0 .. N) into P[0 .. N).Y: the same rows as Row without a division per
  // value. The offset is taken as (y - Vmin) x Scale, Scale = Lg x (1 / Range): five
  // roundings in all (the reciprocal, the scale and the product here; the product and
  // the quotient of Row) put the two within 5 units in the last place of each other,
  // so that their nearest integers can differ only next to a half. A value whose
  // offset lies within a margin of a half takes the division. Clamping before
  // rounding to the pixels of the axis, 0 .. Lg - 1 from the bottom, is clamping the
  // rounded offset.
  void Rows(const double* Y, int N, TPoint* P) const {
    const double Inv = 1.0 / Range, Scale = Lg * Inv;
    // Layouts that do not allow the bound (no axis, a range next to the ends of the
    // number line) take the division.
    if (!(Lg >= 1 && Lg <= (1 << 24) && std::isnormal(Inv) && std::isnormal(Scale))) {
      for (int i = 0; i < N; ++i) P[i].Y = Row(Y[i]);
      return;
    }
    // 5 units in the last place of an offset within Lg + 1 of zero, with room to spare.
    const double Top_Offset = Lg - 1, Clear_Of_Half = 0.5 - (Lg + 2) * 0x1p-48;
    // The row from the product; Sure when the offset is clear of a half.
    auto Product_Row = [&](double y, bool& Sure) {
      const double t = std::min(std::max(0.0, (y - Vmin) * Scale), Top_Offset);  // NaN: 0, the bottom edge
      const double n = Nearest_Small(t);
      Sure = std::fabs(t - n) < Clear_Of_Half;
      return Bottom - static_cast<int>(n);
    };
    int i = 0;
    bool All_Sure = true;
#if defined(__SSE2__)
    // Two values at a time, the same operations; the nearest integer is read from the
    // low bits of t + 1.5 x 2^52, and each pair of rows goes into its two points
    // beside their columns.
    static_assert(sizeof(TPoint) == 8 && offsetof(TPoint, Y) == 4);
    const __m128d vVmin = _mm_set1_pd(Vmin), vScale = _mm_set1_pd(Scale), vTop = _mm_set1_pd(Top_Offset);
    const __m128d vMagic = _mm_set1_pd(Nearest_Magic), vClear = _mm_set1_pd(Clear_Of_Half);
    const __m128d vAbs = _mm_castsi128_pd(_mm_set1_epi64x(0x7FFFFFFFFFFFFFFF));
    const __m128i vBottom = _mm_set1_epi32(Bottom), vColumns = _mm_set_epi32(0, -1, 0, -1);
    __m128d vNear = _mm_setzero_pd();
    for (; i + 2 <= N; i += 2) {
      const __m128d x = _mm_mul_pd(_mm_sub_pd(_mm_loadu_pd(Y + i), vVmin), vScale);
      const __m128d t = _mm_min_pd(_mm_max_pd(x, _mm_setzero_pd()), vTop);  // NaN: the second operand, 0
      const __m128d u = _mm_add_pd(t, vMagic);
      vNear = _mm_or_pd(vNear, _mm_cmpge_pd(_mm_and_pd(_mm_sub_pd(t, _mm_sub_pd(u, vMagic)), vAbs), vClear));
      const __m128i Rows = _mm_slli_epi64(_mm_sub_epi32(vBottom, _mm_castpd_si128(u)), 32);  // 0, row, 0, row
      auto* Q = reinterpret_cast<__m128i*>(P + i);
      _mm_storeu_si128(Q, _mm_or_si128(_mm_and_si128(_mm_loadu_si128(Q), vColumns), Rows));
    }
    All_Sure = _mm_movemask_pd(vNear) == 0;
#endif
    for (; i < N; ++i) {
      bool Sure;
      P[i].Y = Product_Row(Y[i], Sure);
      All_Sure = All_Sure && Sure;
    }
    if (All_Sure) return;
    for (i = 0; i < N; ++i) {
      bool Sure;
      const int R = Product_Row(Y[i], Sure);
      P[i].Y = Sure ? R : Row(Y[i]);
    }
  }
};

}  // namespace

double Safe_Range(double Range) { return (Range == 0 || !std::isfinite(Range)) ? 1.0 : Range; }

void Solid_Pen(TCanvas* C, TColor Color) {
  C->Pen()->SetColor(Color);
  C->Pen()->SetMode(pmCopy);
  C->Pen()->SetStyle(psSolid);
  C->Pen()->SetWidth(1);
}

int Pixel_Offset(double V, int Limit, int NaN_Value) {
  if (std::isnan(V)) return NaN_Value;
  if (V >= Limit) return Limit;
  if (V <= -Limit) return -Limit;
  return static_cast<int>(Round(V));
}

TKel_Plot::TKel_Plot(TComponent* AOwner) : TCustomControl(AOwner) {
  FFont_Value.Assign(*Canvas()->Font());
  FFont_Value.SetColor(FColor_Text);
  FFont_Value.SetHeight(-20);
  FFont_Legende.Assign(*Canvas()->Font());
  FFont_Legende.SetColor(FColor_Text);
  FFont_Legende.SetHeight(-20);
  for (int n = 1; n <= Nb_Max_Curves; ++n) XY_Curves[n].XY_Pixels[1] = TPoint(-1, -1);
  FCanvas_Changed = Canvas()->OnChange;
  Canvas()->OnChange = [this] {
    if (!FOwn_Drawing) FForeign_Drawing = true;
    if (!FLogging) Invalidate_Under();
    if (FCanvas_Changed) FCanvas_Changed();
  };
  SetBounds(1, 1, 75, 35);
}

TKel_Plot::~TKel_Plot() { Canvas()->OnChange = FCanvas_Changed; }

// ---------------------------------------------------------------- properties

void TKel_Plot::SetColor_Text(TColor V) {
  if (V == FColor_Text) return;
  FColor_Text = V;
  FFont_Value.SetColor(V);
  FFont_Legende.SetColor(V);
}

void TKel_Plot::SetFont_Value(const TFont& F) {
  if (&F != &FFont_Value) FFont_Value.Assign(F);
  FFont_Value.SetColor(FColor_Text);
}

void TKel_Plot::SetFont_Legende(const TFont& F) {
  if (&F != &FFont_Legende) FFont_Legende.Assign(F);
  FFont_Legende.SetColor(FColor_Text);
}

void TKel_Plot::SetRef_Curve(int V) {
  if (Valid_Curve(V)) FRef_Curve = V;
}

// ---------------------------------------------------------------- scales and layout

double TKel_Plot::Valeur_Tic(double Range, int Ntic) {
  if (Ntic < 1) Ntic = 1;
  const double Delta = std::fabs(Range) / Ntic;
  if (!std::isfinite(Delta)) return 1;
  const double L = Delta > 0 ? std::log10(Delta) : 0;
  double E = std::trunc(L);
  if (L < 0) E -= 1;
  const double m = std::nearbyint(Delta * std::pow(10.0, -E));
  double Nice;
  if (m <= 1) Nice = 1;
  else if (m <= 3) Nice = 2;
  else if (m <= 4) Nice = 3;
  else if (m <= 7) Nice = 5;
  else Nice = 10;
  return Nice * std::pow(10.0, E);
}

void TKel_Plot::Compute_Tics(double Vmin, double Range, int Nb_Tics, std::array<double, Nb_Max_Tic_Values + 1>& Vtic,
                             int& NTics, int& Ndigits) {
  double S = Valeur_Tic(Range, Nb_Tics);
  if (S == 0 || !std::isfinite(S)) S = 1;
  double First = std::trunc(Vmin / S) * S;
  if (First < Vmin) First += S;
  const double Last = Vmin + Range;
  int N = 1;
  Vtic[1] = First;
  // The pixel tables hold Nb_Max_Grid_Tics ticks; a huge minimum that does not move
  // when the step is added cannot run on either.
  while (N < Nb_Max_Grid_Tics) {
    const double Next = Vtic[N] + S;
    if (!(Next <= Last)) break;
    Vtic[++N] = Next;
  }
  NTics = N;

  // Decimals: the smallest power of ten that tells consecutive ticks apart.
  double F = 1;
  for (;;) {
    bool Same = false;
    for (int i = 1; i < N; ++i)
      if (std::nearbyint(Vtic[i] * F) == std::nearbyint(Vtic[i + 1] * F)) {
        Same = true;
        break;
      }
    if (!Same || F >= Max_Decimals_Factor) break;
    F *= 10;
  }
  Ndigits = static_cast<int>(Round(std::log10(F)));
}

void TKel_Plot::Resize() {
  TXY_Curve& R = Ref();
  Compute_Tics(R.Vmin_X, R.Range_X, FNb_Tics_X, FVtic_X, FNTics_X, FNdigits_X);
  Compute_Tics(R.Vmin_Y, R.Range_Y, FNb_Tics_Y, FVtic_Y, FNTics_Y, FNdigits_Y);

  TCanvas* C = Canvas();
  C->Font()->Assign(FFont_Value);
  int W = 0;
  if (FShow_Y_Value_Label) {
    W = C->TextWidth(FloatToStrF(FVtic_Y[1], R.Format, R.Precision, FNdigits_Y));
    W = std::max(W, C->TextWidth(FloatToStrF(FVtic_Y[FNTics_Y], R.Format, R.Precision, FNdigits_Y)));
  }
  FXorg = 2 * FMarge + W + FHt_Tic / 2 - Font()->Height();
  if (!R.Legende_Y.empty()) FXorg += FMarge - FFont_Legende.Height();

  const int k = R.Legende_X.empty() ? 0 : 3;
  FYorg = Height() - (k - 1) * FMarge + k * FFont_Legende.Height() - FHt_Tic / 2;
  if (FYorg == Height()) FYorg = Height() - 1;
  FLg_Axe_Y = FYorg - FMarge + FFont_Value.Height() / 2;

  int V = 0;
  if (FShow_X_Value_Label) V = C->TextWidth(FloatToStrF(FVtic_X[FNTics_X], R.Format, R.Precision, FNdigits_X));
  FLg_Axe_X = Width() - FXorg - 2 * FMarge - V / 2;

  for (int n = 1; n <= Nb_Max_Curves; ++n) {
    XY_Curves[n].Plotted = false;
    XY_Curves[n].XY_Pixels[1].Y = -1;
    Curve_Changed(n);
  }
  for (int n = 1; n <= Nb_Max_Cursors; ++n)
    if (Cursors[n].Size > 0) {
      Cursors[n].Ypixel = -1;
      Cursors[n].Plotted = false;
    }
  Compute_Grid();
  // The image may have changed size (and back) without a paint.
  Invalidate_Under();
  Repaint();
}

void TKel_Plot::Compute_Grid() {
  const TXY_Curve& R = Ref();
  const double Range_X = Safe_Range(R.Range_X), Range_Y = Safe_Range(R.Range_Y);
  for (int i = 1; i <= FNTics_Y; ++i)
    FY_Grid[i] = FYorg - 1 - Pixel_Offset((FLg_Axe_Y - 2) * (FVtic_Y[i] - R.Vmin_Y) / Range_Y, Pixel_Limit, 0);
  for (int i = 1; i <= FNTics_X; ++i)
    FX_Grid[i] = Pixel_Offset((FLg_Axe_X - 2) * (FVtic_X[i] - R.Vmin_X) / Range_X, Pixel_Limit, 0) + FXorg + 1;
}

// ---------------------------------------------------------------- painting

void TKel_Plot::Draw_Frame() {
  TCanvas* C = Canvas();
  C->MoveTo(FXorg, FYorg);
  C->LineTo(FXorg, FYorg - FLg_Axe_Y);
  C->LineTo(FXorg + FLg_Axe_X, FYorg - FLg_Axe_Y);
  C->LineTo(FXorg + FLg_Axe_X, FYorg);
  C->LineTo(FXorg, FYorg);
}

void TKel_Plot::Paint() {
  if (!FAllow_Paint) return;
  const TOwn_Drawing Own(this);
  FShow_X_Arrows = FMovable_X_Scale || FActive_X_Arrows;
  FShow_Y_Arrows = FMovable_Y_Scale || FActive_Y_Arrows;

  TCanvas* C = Canvas();
  C->Brush()->SetStyle(bsSolid);
  C->Brush()->SetColor(FColor_Ground);
  C->FillRect(TRect(0, 0, Width(), Height()));
  Solid_Pen(C, FColor_Axe);
  Draw_Frame();

  TXY_Curve& R = Ref();
  const bool X_Legend = !R.Legende_X.empty();
  if (X_Legend) {
    C->Font()->Assign(FFont_Legende);
    const int w = C->TextWidth(R.Legende_X);
    const int ix = FXorg + (FLg_Axe_X - w) / 2;
    const int iy = Height() + FFont_Legende.Height() - FMarge;
    C->TextOut(ix, iy, R.Legende_X);
    FX_Arrow_Area_Left = ix - 20 - 2 * FMarge;
    FX_Arrow_Area_Right = ix + w + 2 * FMarge;
    FY_Arrow_Area_Left = iy + FMarge / 2;
  }

  R.Range_Y = Safe_Range(R.Range_Y);
  R.Range_X = Safe_Range(R.Range_X);
  Compute_Grid();
  C->Font()->Assign(FFont_Value);
  int Widest = 0;
  if (FShow_Y_Value_Label)
    for (int i = 1; i <= FNTics_Y; ++i) {
      const String S = FloatToStrF(FVtic_Y[i], ffFixed, 10, FNdigits_Y);
      const int w = C->TextWidth(S);
      C->TextOut(FXorg - FHt_Tic - w, FY_Grid[i] + FFont_Value.Height(), S);
      Widest = std::max(Widest, w);
    }
  if (FShow_X_Value_Label)
    for (int i = 1; i <= FNTics_X; ++i) {
      const String S = FloatToStrF(FVtic_X[i], ffFixed, 10, FNdigits_X);
      const int w = C->TextWidth(S);
      C->TextOut(FX_Grid[i] - w / 2, FYorg - FFont_Value.Height(), S);
    }

  // The Y arrow boxes exist (and answer the mouse) only beside a Y legend.
  FY_Arrow_Boxes_Valid = !R.Legende_Y.empty();
  if (FY_Arrow_Boxes_Valid) {
    C->Font()->Assign(FFont_Legende);
    const int w = C->TextWidth(R.Legende_Y);
    const int ix = FXorg - FHt_Tic - Widest + FFont_Legende.Height() - 2 * FMarge;
    const int iy = FYorg - (FLg_Axe_Y - w) / 2;
    FX_Arrow_Area_UP = ix - FFont_Legende.Height() / 4;
    FY_Arrow_Area_Down = iy + 2 * FMarge;
    FY_Arrow_Area_Up = iy - w - 20 - 2 * FMarge;
    C->Font()->SetOrientation(900);
    C->TextOut(ix, iy, R.Legende_Y);
    C->Font()->SetOrientation(0);
  }

  // Arrows are drawn beside their legend only.
  if (FShow_X_Arrows && X_Legend) {
    Draw_Arrow_Left(FX_Arrow_Area_Right, FY_Arrow_Area_Left);
    Draw_Arrow_Right(FX_Arrow_Area_Left, FY_Arrow_Area_Left);
  }
  if (FShow_Y_Arrows && FY_Arrow_Boxes_Valid) {
    Draw_Arrow_Up(FX_Arrow_Area_UP, FY_Arrow_Area_Up);
    Draw_Arrow_Down(FX_Arrow_Area_UP, FY_Arrow_Area_Down);
  }
  Plot_Grid();
  // What the curves are drawn over and erased back to. The image holds no curve and
  // no mark now; those plotted come back before it is next shown.
  C->SaveBackground();
  FUnder.Clear();
  FUnder_Valid = C->BackgroundValid();
  bool Shown = false;
  for (int n = 1; n <= Nb_Max_Curves; ++n) {
    FDrawn[n].On = false;
    Shown = Shown || XY_Curves[n].Plotted;
  }
  for (int k = 1; k <= Nb_Max_Cursors; ++k) {
    FDrawn_Marks[k].On = false;
    Shown = Shown || (Cursors[k].Size > 0 && Cursors[k].Plotted);
  }
  if (Shown) DeferDrawing();
}

void TKel_Plot::Plot_Grid() {
  TCanvas* C = Canvas();
  const TOwn_Drawing Own(this);
  Solid_Pen(C, FColor_Axe);
  if (FShow_X_Grid)
    for (int i = 1; i <= FNTics_Y; ++i) {
      C->MoveTo(FXorg + FHt_Tic / 2, FY_Grid[i]);
      C->LineTo(FXorg + FLg_Axe_X - 2, FY_Grid[i]);
    }
  if (FShow_Y_Grid)
    for (int i = 1; i <= FNTics_X; ++i) {
      C->MoveTo(FX_Grid[i], FYorg - FHt_Tic / 2);
      C->LineTo(FX_Grid[i], FYorg - FLg_Axe_Y + FHt_Tic / 2 + 2);
    }
  Draw_Frame();
  FForeign_Drawing = false;
}

void TKel_Plot::Arrow(int Ix, int Iy, const int (*Seg)[4]) {
  const TOwn_Drawing Own(this);
  TCanvas* C = Canvas();
  Solid_Pen(C, FColor_Text);
  for (int i = 0; i < 9; ++i) {
    C->MoveTo(Ix + Seg[i][0], Iy + Seg[i][1]);
    C->LineTo(Ix + Seg[i][2], Iy + Seg[i][3]);
  }
}

void TKel_Plot::Draw_Arrow_Up(int Ix, int Iy) { Arrow(Ix, Iy, Arrow_Up); }
void TKel_Plot::Draw_Arrow_Down(int Ix, int Iy) { Arrow(Ix, Iy, Arrow_Down); }
void TKel_Plot::Draw_Arrow_Left(int Ix, int Iy) { Arrow(Ix, Iy, Arrow_Pointing_Right); }
void TKel_Plot::Draw_Arrow_Right(int Ix, int Iy) { Arrow(Ix, Iy, Arrow_Pointing_Left); }

// ---------------------------------------------------------------- curves

void TKel_Plot::Draw_Polyline(const TXY_Curve& Curve, TColor Color) {
  if (Curve.Nb_Points < 1) return;
  TCanvas* C = Canvas();
  const TOwn_Drawing Own(this);
  Solid_Pen(C, Color);
  Logged_Path(&Curve.XY_Pixels[1], std::min(Curve.Nb_Points, Nb_Max_Points));
}

void TKel_Plot::Invalidate_Under() {
  FUnder_Valid = false;
  FUnder.Clear();
}

// A path drawn with the canvas' pen, noted in the log while it is valid.
void TKel_Plot::Logged_Path(const TPoint* Points, int Count) {
  TCanvas* C = Canvas();
  if (!FUnder_Valid) {
    C->Polyline(Points, Count);
    return;
  }
  FLogging = true;
  const bool Noted = C->PolylineLogged(Points, Count, FUnder);
  FLogging = false;
  if (!Noted) Invalidate_Under();
}

void TKel_Plot::Curve_Changed(int No_Curve) {
  FChanged[No_Curve] = true;
  DeferDrawing();
}

void TKel_Plot::Erase_Drawn_Curve(int No_Curve, bool From_Background) {
  TDrawn_Curve& D = FDrawn[No_Curve];
  if (!D.On) return;
  D.On = false;
  TCanvas* C = Canvas();
  const TOwn_Drawing Own(this);
  const int N = static_cast<int>(D.Pixels.size());
  if (From_Background) {
    C->RestorePolyline(D.Pixels.data(), N);
  } else {
    Solid_Pen(C, FColor_Ground);
    C->Polyline(D.Pixels.data(), N);
  }
}

void TKel_Plot::Draw_Curve_Now(int No_Curve) {
  const TXY_Curve& Curve = XY_Curves[No_Curve];
  Draw_Polyline(Curve, Curve.Color);
  TDrawn_Curve& D = FDrawn[No_Curve];
  D.Pixels.assign(&Curve.XY_Pixels[1], &Curve.XY_Pixels[1] + std::min(Curve.Nb_Points, Nb_Max_Points));
  D.On = true;
}

// The curves and marks changed since the last time: the changed curves and every mark
// are erased; when anything was erased (it may have cut through the others) every
// plotted curve is drawn again, in order, else the new ones; then every plotted mark.
void TKel_Plot::DrawDeferred() {
  // With a valid log every curve and mark is undone at once, leaving the background;
  // each plotted curve and mark is then drawn again.
  bool Erase = false;
  for (int n = 1; n <= Nb_Max_Curves; ++n) Erase = Erase || (FChanged[n] && FDrawn[n].On);
  for (int k = 1; k <= Nb_Max_Cursors; ++k) Erase = Erase || FDrawn_Marks[k].On;
  if (Erase && FUnder_Valid) {
    const TOwn_Drawing Own(this);
    FLogging = true;
    const bool Undone = Canvas()->PutBack(FUnder);
    FLogging = false;
    if (Undone) {
      for (int n = 1; n <= Nb_Max_Curves; ++n) FDrawn[n].On = FChanged[n] = false;
      for (int k = 1; k <= Nb_Max_Cursors; ++k) FDrawn_Marks[k].On = false;
    } else {
      Invalidate_Under();
    }
  }
  const bool From_Background = Canvas()->BackgroundValid();
  bool Erased = false;
  for (int n = 1; n <= Nb_Max_Curves; ++n)
    if (FChanged[n]) {
      FChanged[n] = false;
      Erased = Erased || FDrawn[n].On;
      Erase_Drawn_Curve(n, From_Background);
    }
  for (int k = 1; k <= Nb_Max_Cursors; ++k) {
    Erased = Erased || FDrawn_Marks[k].On;
    Erase_Drawn_Mark(k, From_Background);
  }
  // Never painted at this size, the erase was in the ground colour; or others drew
  // on the plot: the grid is drawn whole.
  if (Erased && (!From_Background || FForeign_Drawing)) Plot_Grid();
  for (int n = 1; n <= Nb_Max_Curves; ++n)
    if (XY_Curves[n].Plotted && Has_Rows(XY_Curves[n]) && (Erased || !FDrawn[n].On)) Draw_Curve_Now(n);
  for (int k = 1; k <= Nb_Max_Cursors; ++k)
    if (Cursors[k].Size > 0 && Cursors[k].Plotted) Draw_Mark_Now(k);
}

void TKel_Plot::Plot_Curve(int No_Curve) {
  if (!Valid_Curve(No_Curve)) return;
  TXY_Curve& Curve = XY_Curves[No_Curve];
  if (!Has_Rows(Curve)) return;
  Curve.Plotted = true;
  Curve_Changed(No_Curve);
}

void TKel_Plot::Erase_Curve(int No_Curve) {
  if (!Valid_Curve(No_Curve)) return;
  TXY_Curve& Curve = XY_Curves[No_Curve];
  if (!Curve.Plotted) return;
  Curve.Plotted = false;
  Curve_Changed(No_Curve);
}

void TKel_Plot::RePlot() {
  for (int n = 1; n <= Nb_Max_Curves; ++n) Plot_Curve(n);
}

void TKel_Plot::Remove_All_Curves() {
  for (int n = 1; n <= Nb_Max_Curves; ++n) {
    Erase_Curve(n);
    XY_Curves[n].XY_Pixels[1] = TPoint(-1, -1);
  }
  FNext_Free_Curve = 1;
}

void TKel_Plot::Duplicate_Plot(int Nr, int No_Curve, TColor Curve_Color) {
  if (!Valid_Curve(Nr) || !Valid_Curve(No_Curve)) return;
  const TXY_Curve& Src = XY_Curves[Nr];
  TXY_Curve& Dst = XY_Curves[No_Curve];
  Dst.Color = Curve_Color;
  Dst.Nb_Points = std::clamp(Src.Nb_Points, 0, Nb_Max_Points);
  if (&Src != &Dst)
    for (int i = 1; i <= Dst.Nb_Points; ++i) Dst.XY_Pixels[i].X = Src.XY_Pixels[i].X;
  Dst.Indice_First = Src.Indice_First;
  Dst.XY_Pixels[1].Y = -1;
  Dst.Plotted = false;
  Curve_Changed(No_Curve);
  ++FNext_Free_Curve;
}

void TKel_Plot::Plot_Initialize(std::span<const double> X_Curve, int Nbpts, int No_Curve, TColor Curve_Color) {
  if (!Valid_Curve(No_Curve)) return;
  TXY_Curve& Curve = XY_Curves[No_Curve];
  if (Curve.Plotted) {
    for (int k = 1; k <= Nb_Max_Cursors; ++k)
      if (Cursors[k].Size > 0 && Cursors[k].On_Curve == No_Curve) Erase_Cursor(k);
    Erase_Curve(No_Curve);
  }
  Curve.Color = Curve_Color;
  TXY_Curve& R = Ref();
  R.Range_X = Safe_Range(R.Range_X);

  const int Count = std::clamp(Nbpts, 0, static_cast<int>(std::min<std::size_t>(X_Curve.size(), Nb_Max_Points)));
  int Appended = 0, First = 0;
  if (Count > 1)
    for (int i = 1; i <= Count; ++i) {
      // A value that is not a number lies nowhere on the axis: skipped like one left of it.
      const int Col = Pixel_Offset(FLg_Axe_X * (X_Curve[i - 1] - R.Vmin_X) / R.Range_X, Pixel_Limit, -1) + FXorg;
      if (Col < FXorg) continue;
      if (Col > FXorg + FLg_Axe_X) break;
      if (First == 0) First = i;
      Curve.XY_Pixels[++Appended].X = Col;
    }
  ++FNext_Free_Curve;
  Curve.Nb_Points = Appended;
  Curve.Indice_First = First;
  Curve.XY_Pixels[1].Y = -1;
  Curve.Plotted = false;
  Curve_Changed(No_Curve);

  for (int k = 1; k <= Nb_Max_Cursors; ++k) {
    TCursor& K = Cursors[k];
    if (K.Size > 0 && K.On_Curve == No_Curve) {
      K.On_Gate = std::min(K.On_Gate, Count);
      Set_Cursor_Centre(K);
    }
  }
}

void TKel_Plot::Update_Curve_And_Cursor(std::span<const double> Y_Curve, int No_Curve) {
  if (!Valid_Curve(No_Curve)) return;
  TXY_Curve& Curve = XY_Curves[No_Curve];
  if (FPersistence) {
    // Accumulating: what was held back is drawn first, then this curve's marks are
    // erased and the grid drawn over the curves piled up so far.
    FlushDeferred();
    for (int k = 1; k <= Nb_Max_Cursors; ++k)
      if (Cursors[k].Size > 0 && Cursors[k].On_Curve == No_Curve && Cursors[k].Plotted) {
        Erase_Drawn_Mark(k, false);
        Cursors[k].Plotted = false;
      }
    Plot_Grid();
  }
  TXY_Curve& R = Ref();
  R.Range_Y = Safe_Range(R.Range_Y);

  // Points whose value is missing from Y_Curve lie on the bottom edge.
  const Row_Mapping Map{static_cast<double>(FLg_Axe_Y), R.Vmin_Y, R.Range_Y, FYorg - FLg_Axe_Y + 1, FYorg};
  const int N = std::clamp(Curve.Nb_Points, 0, Nb_Max_Points);
  const std::int64_t Size = static_cast<std::int64_t>(Y_Curve.size());
  const std::int64_t Offset = static_cast<std::int64_t>(Curve.Indice_First) - 2;  // data index of point i: i + Offset
  // Points First .. Last have data.
  const int First = static_cast<int>(std::clamp<std::int64_t>(-Offset, 1, std::int64_t(N) + 1));
  const int Last = static_cast<int>(std::clamp<std::int64_t>(Size - 1 - Offset, std::int64_t(First) - 1, N));
  TPoint* P = Curve.XY_Pixels.data();
  const int Missing_Row = Map.Clamp(Map.Bottom);
  for (int i = 1; i < First; ++i) P[i].Y = Missing_Row;
  if (Last >= First) Map.Rows(Y_Curve.data() + (First + Offset), Last - First + 1, P + First);
  for (int i = Last + 1; i <= N; ++i) P[i].Y = Missing_Row;
  for (int k = 1; k <= Nb_Max_Cursors; ++k)
    if (Cursors[k].Size > 0 && Cursors[k].On_Curve == No_Curve) Set_Cursor_Centre(Cursors[k]);
  if (FPersistence) {
    // Every profile's curve stays: drawn now, over the others.
    if (Has_Rows(Curve)) {
      Curve.Plotted = true;
      Draw_Curve_Now(No_Curve);
    }
    for (int k = 1; k <= Nb_Max_Cursors; ++k)
      if (Cursors[k].Size > 0 && Cursors[k].Visible) {
        Cursors[k].Plotted = true;
        Draw_Mark_Now(k);
      }
    return;
  }
  // The curve's marks follow it: those hidden are erased with it, the others shown.
  for (int k = 1; k <= Nb_Max_Cursors; ++k)
    if (Cursors[k].Size > 0 && Cursors[k].On_Curve == No_Curve) Cursors[k].Plotted = false;
  Curve.Plotted = false;
  Curve_Changed(No_Curve);
  Plot_Curve(No_Curve);
  for (int k = 1; k <= Nb_Max_Cursors; ++k)
    if (Cursors[k].Size > 0 && Cursors[k].Visible) Plot_Cursor(k);
}

// ---------------------------------------------------------------- cursors

int TKel_Plot::Cursor_Point(const TCursor& K) const {
  if (!Valid_Curve(K.On_Curve)) return 0;
  const TXY_Curve& Curve = XY_Curves[K.On_Curve];
  const int N = std::clamp(Curve.Nb_Points, 0, Nb_Max_Points);
  if (N < 1) return 0;
  // On_Gate is the gate (index in the caller's data); point 1 shows gate Indice_First.
  const std::int64_t First = Curve.Indice_First >= 1 ? Curve.Indice_First : 1;
  return static_cast<int>(std::clamp<std::int64_t>(std::int64_t(K.On_Gate) - First + 1, 1, N));
}

void TKel_Plot::Set_Cursor_Centre(TCursor& K) {
  const int p = Cursor_Point(K);
  if (p == 0) return;
  const TPoint& Pt = XY_Curves[K.On_Curve].XY_Pixels[p];
  K.Xpixel = Pt.X;
  K.Ypixel = Pt.Y;
}

// The two diagonals of a mark of half size S about (X, Y): up to the right, then
// down to the right (each leaves out its end point).
std::array<std::array<TPoint, 2>, 2> TKel_Plot::Mark_Diagonals(int X, int Y, int S) {
  return {{{TPoint(X - S, Y + S), TPoint(X + S, Y - S)}, {TPoint(X + S, Y + S), TPoint(X - S, Y - S)}}};
}

// A mark: two diagonals of half size S about (X, Y).
void TKel_Plot::Draw_Cursor_Mark(const TCursor& K, TColor Color) {
  TCanvas* C = Canvas();
  const TOwn_Drawing Own(this);
  Solid_Pen(C, Color);
  for (const auto& D : Mark_Diagonals(K.Xpixel, K.Ypixel, K.Size)) Logged_Path(D.data(), 2);
  C->MoveTo(K.Xpixel - K.Size, K.Ypixel - K.Size);  // the pen where the second line ends
}

void TKel_Plot::Draw_Mark_Now(int N) {
  const TCursor& K = Cursors[N];
  Draw_Cursor_Mark(K, K.Color);
  FDrawn_Marks[N] = TDrawn_Mark{K.Xpixel, K.Ypixel, K.Size, true};
}

void TKel_Plot::Erase_Drawn_Mark(int N, bool From_Background) {
  TDrawn_Mark& M = FDrawn_Marks[N];
  if (!M.On) return;
  M.On = false;
  TCursor K;
  K.Xpixel = M.X;
  K.Ypixel = M.Y;
  K.Size = M.Size;
  if (!From_Background) {
    Draw_Cursor_Mark(K, FColor_Ground);
    return;
  }
  TCanvas* C = Canvas();
  const TOwn_Drawing Own(this);
  for (const auto& D : Mark_Diagonals(M.X, M.Y, M.Size)) C->RestorePolyline(D.data(), 2);
}

void TKel_Plot::Plot_Cursor(int N) {
  if (!Valid_Cursor(N) || Cursors[N].Size <= 0) return;
  Cursors[N].Plotted = true;
  DeferDrawing();
}

void TKel_Plot::Erase_Cursor(int N) {
  if (!Valid_Cursor(N) || Cursors[N].Size <= 0) return;
  Cursors[N].Plotted = false;
  DeferDrawing();
}

int TKel_Plot::Add_New_Cursor(int No_Curve, int No_Gate, int Size, TColor Color) {
  if (!Valid_Curve(No_Curve)) return 0;
  int n = 0;
  for (int k = 1; k <= Nb_Max_Cursors && n == 0; ++k)
    if (Cursors[k].Size <= 0) n = k;
  if (n == 0) return 0;
  TCursor& K = Cursors[n];
  K.Color = Color;
  K.Size = std::clamp(Size, 1, Max_Cursor_Size);
  K.On_Gate = No_Gate;
  K.On_Curve = No_Curve;
  K.Plotted = false;
  K.Visible = true;
  K.Xpixel = K.Ypixel = -1;
  Set_Cursor_Centre(K);

  int Low = 0, High = 0, Count = 0;
  for (int k = 1; k <= Nb_Max_Cursors; ++k)
    if (Cursors[k].Size > 0) {
      ++Count;
      if (Low == 0) Low = k;
      High = k;
    }
  FNb_Cursors = Count;
  if (Count == 1) Fmbleft_Cursor = n;
  if (Count == 2) {
    Fmbleft_Cursor = Low;
    FmbRight_Cursor = High;
  }
  return n;
}

void TKel_Plot::Rebind_Mouse_Button(int& Binding) {
  if (Binding == 0 || (Valid_Cursor(Binding) && Cursors[Binding].Size > 0)) return;
  int Below = 0, Lowest = 0;
  for (int k = 1; k <= Nb_Max_Cursors; ++k)
    if (Cursors[k].Size > 0) {
      if (Lowest == 0) Lowest = k;
      if (k < Binding) Below = k;
    }
  Binding = Below != 0 ? Below : Lowest;
}

void TKel_Plot::Remove_Cursor(int N) {
  if (!Valid_Cursor(N) || Cursors[N].Size <= 0) return;
  if (Cursors[N].Plotted) Erase_Cursor(N);
  Cursors[N].Size = 0;
  Cursors[N].Plotted = false;
  if (FMouse_Over_Cursor == N) FMouse_Over_Cursor = 0;
  int Count = 0;
  for (int k = 1; k <= Nb_Max_Cursors; ++k)
    if (Cursors[k].Size > 0) ++Count;
  FNb_Cursors = Count;
  if (Count > 0) {
    Rebind_Mouse_Button(Fmbleft_Cursor);
    Rebind_Mouse_Button(FmbRight_Cursor);
  }
}

void TKel_Plot::Move_Cursor_At_Gate(int No_Cursor, int No_Gate) {
  if (!Valid_Cursor(No_Cursor) || Cursors[No_Cursor].Size <= 0) return;
  TCursor& K = Cursors[No_Cursor];
  if (K.Plotted) Erase_Cursor(No_Cursor);
  K.On_Gate = No_Gate;
  Set_Cursor_Centre(K);
  Plot_Cursor(No_Cursor);
}

void TKel_Plot::Place_Cursor_At_Mouse_Depth(int No_Cursor, int X, int Y) {
  if (!Valid_Cursor(No_Cursor) || Cursors[No_Cursor].Size <= 0) return;
  TCursor& K = Cursors[No_Cursor];
  if (!Valid_Curve(K.On_Curve)) return;
  const TXY_Curve& Curve = XY_Curves[K.On_Curve];
  const int N = std::clamp(Curve.Nb_Points, 0, Nb_Max_Points);
  if (N < 1) return;
  if (K.Plotted) Erase_Cursor(No_Cursor);
  const int First = Curve.XY_Pixels[1].X, Last = Curve.XY_Pixels[N].X;
  int p;
  if (X > Last) p = N;
  else if (X > First) p = static_cast<int>(Round(double(N - 1) * (X - First) / double(Last - First))) + 1;
  else p = 1;
  p = std::clamp(p, 1, N);
  K.On_Gate = p + (Curve.Indice_First >= 1 ? Curve.Indice_First - 1 : 0);
  K.Xpixel = Curve.XY_Pixels[p].X;
  K.Ypixel = Curve.XY_Pixels[p].Y;
  Plot_Cursor(No_Cursor);
}

// ---------------------------------------------------------------- mouse

void TKel_Plot::MouseMove(TShiftState Shift, int X, int Y) {
  TXY_Curve& R = Ref();
  if (FSliding_X_Active) {
    const double Lg = FLg_Axe_X > 0 ? FLg_Axe_X : 1;
    const double Delta = (X - FStart) * R.Scale_X_Range / Lg;
    R.Vmin_X = FVmin_Saved - Delta;
    if (R.Vmin_X < R.Scale_X_Min) R.Vmin_X = R.Scale_X_Min;
    if (R.Vmin_X + R.Scale_X_Range > R.Scale_X_Max) R.Vmin_X = R.Scale_X_Max - R.Scale_X_Range;
    Resize();
  } else if (FSliding_Y_Active) {
    const double Lg = FLg_Axe_Y > 0 ? FLg_Axe_Y : 1;
    const double Delta = (FStart - Y) * R.Scale_Y_Range / Lg;
    R.Vmin_Y = FVmin_Saved - Delta;
    if (R.Vmin_Y < R.Scale_Y_Min) R.Vmin_Y = R.Scale_Y_Min;
    if (R.Vmin_Y + R.Scale_Y_Range > R.Scale_Y_Max) R.Vmin_Y = R.Scale_Y_Max - R.Scale_Y_Range;
    Resize();
  } else {
    int Over = 1;
    if (FMovable_X_Scale && Y > FYorg && Y < Height()) Over |= 0x20;
    if (FMovable_Y_Scale && X > 0 && X < FXorg) Over |= 0x40;
    if (FActive_Y_Arrows && FY_Arrow_Boxes_Valid && X > FX_Arrow_Area_UP && X < FX_Arrow_Area_UP + 20) {
      if (Y > FY_Arrow_Area_Up && Y < FY_Arrow_Area_Up + 20) Over |= 2;
      if (Y > FY_Arrow_Area_Down && Y < FY_Arrow_Area_Down + 20) Over |= 4;
    }
    FMouse_Over_Object = Over;
    SetCursor(Over != 1 ? crHandPoint : crArrow);
    if (FMouse_Over_Cursor > 0) Place_Cursor_At_Mouse_Depth(FMouse_Over_Cursor, X, Y);
  }
  TCustomControl::MouseMove(Shift, X, Y);
}

void TKel_Plot::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TXY_Curve& R = Ref();
  if (FDblClick_Executed) {
    FDblClick_Executed = false;
  } else if ((FMouse_Over_Object & 2) && FActive_Y_Arrows) {
    if (On_Arrow_Up_Click) On_Arrow_Up_Click(this);
  } else if ((FMouse_Over_Object & 4) && FActive_Y_Arrows) {
    if (On_Arrow_Down_Click) On_Arrow_Down_Click(this);
  } else if ((FMouse_Over_Object & 0x20) && FMovable_X_Scale) {
    FSliding_X_Active = true;
    FStart = X;
    FVmin_Saved = R.Vmin_X;
  } else if ((FMouse_Over_Object & 0x40) && FMovable_Y_Scale) {
    FSliding_Y_Active = true;
    FStart = Y;
    FVmin_Saved = R.Vmin_Y;
  } else if (FNb_Cursors > 0 && Y > FYorg - FLg_Axe_Y && X < FXorg + FLg_Axe_X && Button != mbMiddle) {
    const int Bound = Button == mbLeft ? Fmbleft_Cursor : FmbRight_Cursor;
    for (int k = 1; k <= Nb_Max_Cursors; ++k) {
      const TCursor& K = Cursors[k];
      if (K.Size <= 0 || !K.Plotted) continue;
      if (X > K.Xpixel - 10 && X < K.Xpixel + 10) {
        if (Y > K.Ypixel - 10 && Y < K.Ypixel + 10) FMouse_Over_Cursor = k;
      } else if (k == Bound) {
        Place_Cursor_At_Mouse_Depth(k, X, Y);
      }
    }
  }
  TCustomControl::MouseDown(Button, Shift, X, Y);
}

void TKel_Plot::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  // A drag always ends with the release; the event follows a drag that began on its band.
  const bool X_Drag = FSliding_X_Active, Y_Drag = FSliding_Y_Active;
  FSliding_X_Active = FSliding_Y_Active = false;
  FMouse_Over_Cursor = 0;
  if (X_Drag && (FMouse_Over_Object & 0x20) && On_X_Scale_Changed) On_X_Scale_Changed(this);
  if (Y_Drag && (FMouse_Over_Object & 0x40) && On_Y_Scale_Changed) On_Y_Scale_Changed(this);
  TCustomControl::MouseUp(Button, Shift, X, Y);
}

void TKel_Plot::DblClick() {
  TXY_Curve& R = Ref();
  if ((FMouse_Over_Object & 0x20) && FMovable_X_Scale) {
    R.Vmin_X = R.Scale_X_Min;
    Resize();
    if (On_X_Scale_DblClick) On_X_Scale_DblClick(this);
    FDblClick_Executed = true;
  }
  if ((FMouse_Over_Object & 0x40) && FMovable_Y_Scale) {
    R.Vmin_Y = -R.Range_Y / 2;
    Resize();
    if (On_Y_Scale_DblClick) On_Y_Scale_DblClick(this);
    FDblClick_Executed = true;
  }
}

void Register_Classes() {
  static std::once_flag Once;
  std::call_once(Once, [] {
    RegisterStandardClasses();
    RegisterControlClass("TKel_Plot", [](TComponent* Owner) -> TControl* { return new TKel_Plot(Owner); });
    TPublish<TKel_Plot>("TKel_Plot", "TCustomControl")
        .Boolean(ORVA_PROP(TKel_Plot, Persistence))
        .Boolean(ORVA_PROP(TKel_Plot, Allow_Paint))
        .Color(ORVA_PROP(TKel_Plot, Color_Ground))
        .Color(ORVA_PROP(TKel_Plot, Color_Axe))
        .Color(ORVA_PROP(TKel_Plot, Color_Text))
        .Integer(ORVA_PROP(TKel_Plot, Marge))
        .Font("Font_Value", [](TKel_Plot& c) { return c.Font_Value(); })
        .Font("Font_Legende", [](TKel_Plot& c) { return c.Font_Legende(); })
        .Boolean(ORVA_PROP(TKel_Plot, Show_X_Value_Label))
        .Boolean(ORVA_PROP(TKel_Plot, Show_Y_Value_Label))
        .Boolean(ORVA_PROP(TKel_Plot, Show_X_Grid))
        .Boolean(ORVA_PROP(TKel_Plot, Show_Y_Grid))
        .Integer(ORVA_PROP(TKel_Plot, Ht_Tic))
        .Integer(ORVA_PROP(TKel_Plot, Nb_Tics_X))
        .Integer(ORVA_PROP(TKel_Plot, Nb_Tics_Y))
        .Integer(ORVA_PROP(TKel_Plot, Ref_Curve))
        .Integer(ORVA_PROP(TKel_Plot, mbLeft_Cursor))
        .Integer(ORVA_PROP(TKel_Plot, mbRight_Cursor))
        .Integer(ORVA_PROP(TKel_Plot, Nb_Cursors))
        .Boolean(ORVA_PROP(TKel_Plot, Movable_X_Scale))
        .Boolean(ORVA_PROP(TKel_Plot, Movable_Y_Scale))
        .Boolean(ORVA_PROP(TKel_Plot, Active_X_Arrows))
        .Boolean(ORVA_PROP(TKel_Plot, Active_Y_Arrows))
        .Event("On_Arrow_Up_Click", &TKel_Plot::On_Arrow_Up_Click)
        .Event("On_Arrow_Down_Click", &TKel_Plot::On_Arrow_Down_Click)
        .Event("On_X_Scale_Changed", &TKel_Plot::On_X_Scale_Changed)
        .Event("On_Y_Scale_Changed", &TKel_Plot::On_Y_Scale_Changed)
        .Event("On_X_Scale_DblClick", &TKel_Plot::On_X_Scale_DblClick)
        .Event("On_Y_Scale_DblClick", &TKel_Plot::On_Y_Scale_DblClick);
  });
}

void Set_Fixed_Scale_Style(TKel_Plot& P, TColor Ground) {
  P.Font_Value()->SetHeight(-20);
  P.SetColor_Ground(Ground);
  P.SetShow_X_Value_Label(true);
  P.SetShow_Y_Value_Label(true);
  P.SetShow_X_Grid(true);
  P.SetShow_Y_Grid(true);
  P.SetRef_Curve(1);
  P.SetActive_X_Arrows(false);
  P.SetActive_Y_Arrows(false);
  P.SetMovable_X_Scale(false);
  P.SetMovable_Y_Scale(false);
}

}  // namespace Kel_Plot
