// Profile plot: nice ticks, layout, mapping of values to pixels, drawing and erasing.
#include <gtest/gtest.h>

#include "test_pictures.h"

#include <QImage>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <random>
#include <vector>

#include "pack/Kel_Plot.h"
#include "test_ny_support.h"

// Controls paint only while they are on the (offscreen) screen: every plot of these
// tests sits on one shown host.
TWinControl* Plot_Test_Host() {
  Ny_Test_App();
  static TCustomControl* Host = [] {
    auto* H = new TCustomControl(nullptr);
    H->SetBounds(0, 0, 1300, 700);
    Ny_Show(*H);
    return H;
  }();
  return Host;
}

// A plot of W x H with the window font of the operator window (height -11).
std::unique_ptr<TKel_Plot> Plot_Test_Make(int W, int H) {
  auto P = std::make_unique<TKel_Plot>(nullptr);
  P->SetParent(Plot_Test_Host());
  P->Font()->SetHeight(-11);
  P->SetBounds(0, 0, W, H);
  return P;
}

// The 600 x 400 plot of the mapping tests, labels off, default legends:
//   Xorg  = 2 x 5 + 0 + 10 div 2 + 11 = 26, plus 5 + 20 for the Y legend = 51
//   Yorg  = 400 - 2 x 5 + 3 x (-20) - 10 div 2 = 325
//   Lg_Y  = 325 - 5 + (-20) div 2 = 310;  Lg_X = 600 - 51 - 2 x 5 - 0 = 539
std::unique_ptr<TKel_Plot> Plot_Test_Mapping_Plot() {
  auto P = Plot_Test_Make(600, 400);
  P->SetShow_X_Value_Label(false);
  P->SetShow_Y_Value_Label(false);
  auto& R = P->XY_Curves[1];
  R.Vmin_X = 0;
  R.Range_X = 1078;  // column = nearest(x / 2) + 51
  R.Vmin_Y = 0;
  R.Range_Y = 620;  // row = 325 - nearest(y / 2)
  P->Resize();
  return P;
}

// Text written in Font on a ground of colour Ground by a separate canvas: the cell
// that a control's TextOut must leave.
QImage Plot_Test_Text_Cell(const TFont& Font, TColor Ground, const String& Text) {
  TBitmap B;
  B.SetSize(200, 40);
  TCanvas* C = B.Canvas();
  C->Font()->Assign(Font);
  C->Brush()->SetColor(Ground);
  C->FillRect(TRect(0, 0, 200, 40));
  C->TextOut(0, 0, Text);
  return B.Image().copy(0, 0, C->TextWidth(Text), C->TextHeight(Text));
}

namespace {

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double Inf = std::numeric_limits<double>::infinity();

auto Make_Plot(int W, int H) { return Plot_Test_Make(W, H); }
auto Mapping_Plot() { return Plot_Test_Mapping_Plot(); }

int Count_In_Row(TKel_Plot& P, int Row, TColor C) {
  int n = 0;
  for (int x = 0; x < P.Width(); ++x)
    if (P.Canvas()->Pixel(x, Row) == C) ++n;
  return n;
}

// ---- nice tick step

struct TicCase {
  double Range;
  int Ntic;
  double Step;
};

TEST(KelPlotTicks, ValeurTicGivesNiceSteps) {
  const TicCase Cases[] = {
      {100, 5, 20},    {1, 4, 0.2},  // Delta 0.25: nearest(2.5) is 2
      {0.9, 3, 0.2},                 // m = 3 gives 2
      {4, 1, 3},       {0.7, 1, 0.5}, {1000, 8, 100}, {0, 5, 1}, {-100, 5, 20},
      {0.1, 1, 0.1},  // L = -1 exactly: E = -2, m = 10
  };
  for (const auto& c : Cases)
    EXPECT_DOUBLE_EQ(TKel_Plot::Valeur_Tic(c.Range, c.Ntic), c.Step) << c.Range << " / " << c.Ntic;
}

TEST(KelPlotTicks, ValeurTicSurvivesBadInput) {
  EXPECT_DOUBLE_EQ(TKel_Plot::Valeur_Tic(100, 0), 100);  // no tick count: one interval
  EXPECT_DOUBLE_EQ(TKel_Plot::Valeur_Tic(NaN, 5), 1);
  EXPECT_DOUBLE_EQ(TKel_Plot::Valeur_Tic(Inf, 5), 1);
}

struct TickTable {
  double Vmin, Range;
  int Nb_Tics;
  std::vector<double> Ticks;
  int Decimals;
};

TEST(KelPlotTicks, TicksAndDecimalsFollowTheReferenceScale) {
  const TickTable Cases[] = {
      {80, 100, 5, {80, 100, 120, 140, 160, 180}, 0},
      {-1, 2, 4, {-1, -0.5, 0, 0.5, 1}, 1},
      {0, 1, 4, {0, 0.2, 0.4, 0.6, 0.8, 1.0}, 1},
      {-3, 7, 5, {-3, -2, -1, 0, 1, 2, 3, 4}, 0},      // step 1 (Delta 1.4)
      {0.05, 0.1, 5, {0.06, 0.08, 0.1, 0.12, 0.14}, 2},  // first multiple of 0.02 not below 0.05
  };
  for (const auto& c : Cases) {
    auto P = Make_Plot(400, 300);
    P->XY_Curves[1].Vmin_Y = c.Vmin;
    P->XY_Curves[1].Range_Y = c.Range;
    P->SetNb_Tics_Y(c.Nb_Tics);
    P->Resize();
    ASSERT_EQ(P->NTics_Y(), static_cast<int>(c.Ticks.size())) << c.Vmin << " " << c.Range;
    for (int i = 1; i <= P->NTics_Y(); ++i) EXPECT_NEAR(P->Vtic_Y(i), c.Ticks[i - 1], 1e-12);
    EXPECT_EQ(P->Ndigits_Y(), c.Decimals);
  }
}

TEST(KelPlotTicks, TickLoopsAreBoundedWhateverTheScale) {
  struct Bad {
    double Vmin, Range;
    int Nb_Tics;
  };
  const Bad Cases[] = {{0, 100, 50}, {1e300, 1, 5}, {NaN, 10, 5}, {0, Inf, 5}, {0, NaN, 5}, {0, 0, 5}, {0, 10, 0}};
  for (const auto& c : Cases) {
    auto P = Make_Plot(400, 300);
    P->XY_Curves[1].Vmin_X = c.Vmin;
    P->XY_Curves[1].Range_X = c.Range;
    P->SetNb_Tics_X(c.Nb_Tics);
    P->Resize();
    EXPECT_GE(P->NTics_X(), 1);
    EXPECT_LE(P->NTics_X(), Kel_Plot::Nb_Max_Grid_Tics);
    EXPECT_LE(P->Ndigits_X(), 10);
  }
}

// ---- layout

TEST(KelPlotLayout, OriginAndLengthsWithoutLabels) {
  struct Case {
    int W, H;
    bool Leg_X, Leg_Y;
    int Xorg, Yorg, Lg_X, Lg_Y;
  };
  // Xorg = 10 + 5 + 11 (+ 5 + 20 with a Y legend); Yorg = H - 75 with an X legend,
  // else H + 5 - 5 = H, which becomes H - 1; Lg_Y = Yorg - 15; Lg_X = W - Xorg - 10.
  const Case Cases[] = {
      {600, 400, true, true, 51, 325, 539, 310},
      {600, 400, false, false, 26, 399, 564, 384},
      {300, 200, true, false, 26, 125, 264, 110},
      {300, 200, false, true, 51, 199, 239, 184},
  };
  for (const auto& c : Cases) {
    auto P = Make_Plot(c.W, c.H);
    P->SetShow_X_Value_Label(false);
    P->SetShow_Y_Value_Label(false);
    P->XY_Curves[1].Legende_X = c.Leg_X ? "Depth [mm]" : "";
    P->XY_Curves[1].Legende_Y = c.Leg_Y ? "Velocity" : "";
    P->Resize();
    EXPECT_EQ(P->Xorg(), c.Xorg);
    EXPECT_EQ(P->Yorg(), c.Yorg);
    EXPECT_EQ(P->Lg_Axe_X(), c.Lg_X);
    EXPECT_EQ(P->Lg_Axe_Y(), c.Lg_Y);
  }
}

TEST(KelPlotLayout, LabelsAndFontsWidenTheMargins) {
  auto P = Make_Plot(700, 450);
  auto& R = P->XY_Curves[1];
  R.Vmin_X = 80;
  R.Range_X = 100;  // last X tick 180
  R.Vmin_Y = -1;
  R.Range_Y = 2;  // Y ticks -1.0 .. 1.0
  P->SetNb_Tics_Y(4);
  TFont Big;
  Big.SetHeight(-16);
  P->SetFont_Legende(Big);
  P->SetMarge(7);
  P->SetHt_Tic(8);
  P->Resize();
  // Widths measured in the value font (-20) with fixed format, 4 digits, the axis' decimals.
  const int W = std::max(P->Font_Value()->TextWidth("-1.0"), P->Font_Value()->TextWidth("1.0"));
  const int V = P->Font_Value()->TextWidth("180");
  const int Xorg = 2 * 7 + W + 8 / 2 + 11 + 7 + 16;
  const int Yorg = 450 - 2 * 7 + 3 * (-16) - 8 / 2;
  EXPECT_EQ(P->Xorg(), Xorg);
  EXPECT_EQ(P->Yorg(), Yorg);
  EXPECT_EQ(P->Lg_Axe_Y(), Yorg - 7 - 10);
  EXPECT_EQ(P->Lg_Axe_X(), 700 - Xorg - 14 - V / 2);
  EXPECT_EQ(P->Font_Legende()->Height(), -16);
  EXPECT_EQ(P->Font_Legende()->Color(), P->Color_Text());
}

// The mapping plot with the ticks -1, -0.5 .. 1 on Y and 80, 100 .. 180 on X.
std::unique_ptr<TKel_Plot> Ticked_Plot(bool Labels) {
  auto P = Mapping_Plot();
  P->SetShow_Y_Value_Label(Labels);
  P->SetShow_X_Value_Label(Labels);
  auto& R = P->XY_Curves[1];
  R.Vmin_Y = -1;
  R.Range_Y = 2;
  R.Vmin_X = 80;
  R.Range_X = 100;
  P->SetNb_Tics_Y(4);
  P->Resize();
  return P;
}

TEST(KelPlotLayout, GridRowsAndColumnsAreInsetByOnePixel) {
  auto P = Ticked_Plot(false);
  // Row = 325 - 1 - nearest(308 x (v + 1) / 2): -1 -> 324, -0.5 -> 247, 0 -> 170, 0.5 -> 93, 1 -> 16.
  const int Rows[] = {324, 247, 170, 93, 16};
  for (int i = 1; i <= 5; ++i) EXPECT_EQ(P->Y_Grid(i), Rows[i - 1]);
  // Column = nearest(537 x (v - 80) / 100) + 52: 80 -> 52, 100 -> 159 (107.4), 180 -> 589.
  EXPECT_EQ(P->X_Grid(1), 52);
  EXPECT_EQ(P->X_Grid(2), 159);
  EXPECT_EQ(P->X_Grid(6), 589);
  // The grid line of row 247 runs from Xorg + 5 to Xorg + Lg_X - 2 (exclusive), in Color_Axe.
  EXPECT_EQ(P->Canvas()->Pixel(51 + 5, 247), P->Color_Axe());
  EXPECT_EQ(P->Canvas()->Pixel(51 + 539 - 3, 247), P->Color_Axe());
  EXPECT_EQ(P->Canvas()->Pixel(51 + 539 - 2, 247), P->Color_Ground());
  // The frame's corners.
  EXPECT_EQ(P->Canvas()->Pixel(51, 325), P->Color_Axe());
  EXPECT_EQ(P->Canvas()->Pixel(590, 15), P->Color_Axe());
}

TEST(KelPlotLayout, TickLabelsBesideTheirGridLines) {
  auto P = Ticked_Plot(true);
  // Fixed notation, the axis' decimals: "0.5" right-aligned at Xorg - Ht_Tic, its top
  // one character height (20) above its grid row; "100" centred on its grid column,
  // its top 20 below the X axis.
  const QImage Y_Label = Plot_Test_Text_Cell(*P->Font_Value(), P->Color_Ground(), "0.5");
  const QImage X_Label = Plot_Test_Text_Cell(*P->Font_Value(), P->Color_Ground(), "100");
  EXPECT_EQ(P->Image().copy(P->Xorg() - 10 - Y_Label.width(), P->Y_Grid(4) - 20, Y_Label.width(), Y_Label.height()),
            Y_Label);
  EXPECT_EQ(P->Image().copy(P->X_Grid(2) - X_Label.width() / 2, P->Yorg() + 20, X_Label.width(), X_Label.height()),
            X_Label);
}

TEST(KelPlotLayout, PaintDrawsNothingWhenNotAllowed) {
  auto P = Make_Plot(300, 200);
  P->Canvas()->Brush()->SetColor(clRed);
  P->Canvas()->FillRect(TRect(0, 0, 300, 200));
  P->SetAllow_Paint(false);
  P->Resize();
  EXPECT_EQ(Count_In_Row(*P, 100, clRed), 300);
}

// ---- arrow buttons

TEST(KelPlotArrows, ArrowButtonsFollowTheirPixelTables) {
  // Segments of each arrow (from - to, end points left out), relative to the box corner.
  using Seg = std::array<int, 4>;
  const std::vector<Seg> Up = {{7, 6, 7, 7},    {8, 5, 8, 7},   {9, 4, 9, 7},   {10, 3, 10, 18}, {11, 2, 11, 18},
                               {12, 3, 12, 18}, {13, 4, 13, 7}, {14, 5, 14, 7}, {15, 6, 15, 7}};
  const std::vector<Seg> Down = {{7, 13, 7, 14},  {8, 13, 8, 15},   {9, 13, 9, 16},   {10, 3, 10, 17}, {11, 3, 11, 18},
                                 {12, 3, 12, 17}, {13, 13, 13, 16}, {14, 13, 14, 15}, {15, 13, 15, 14}};
  const std::vector<Seg> Right = {{13, 7, 14, 7},   {13, 8, 15, 8},   {13, 9, 16, 9},
                                  {3, 10, 17, 10},  {3, 11, 18, 11},  {3, 12, 17, 12},
                                  {13, 13, 16, 13}, {13, 14, 15, 14}, {13, 15, 14, 15}};
  const std::vector<Seg> Left = {{6, 7, 7, 7},   {5, 8, 7, 8},   {4, 9, 7, 9},   {3, 10, 17, 10}, {2, 11, 17, 11},
                                 {3, 12, 17, 12}, {4, 13, 7, 13}, {5, 14, 7, 14}, {6, 15, 7, 15}};
  struct Case {
    void (TKel_Plot::*Draw)(int, int);
    const std::vector<Seg>* Segs;
  };
  const Case Cases[] = {{&TKel_Plot::Draw_Arrow_Up, &Up},
                        {&TKel_Plot::Draw_Arrow_Down, &Down},
                        {&TKel_Plot::Draw_Arrow_Left, &Right},
                        {&TKel_Plot::Draw_Arrow_Right, &Left}};
  for (const auto& c : Cases) {
    auto P = Make_Plot(100, 100);
    P->SetColor_Text(clRed);
    P->Canvas()->Brush()->SetColor(clWhite);
    P->Canvas()->FillRect(TRect(0, 0, 100, 100));
    ((*P).*c.Draw)(30, 40);
    bool Expected[20][20] = {};
    for (const auto& s : *c.Segs)  // every segment is horizontal or vertical
      for (int x = s[0], y = s[1]; x != s[2] || y != s[3]; x += (s[2] > x), y += (s[3] > y)) Expected[x][y] = true;
    for (int x = 0; x < 20; ++x)
      for (int y = 0; y < 20; ++y)
        EXPECT_EQ(P->Canvas()->Pixel(30 + x, 40 + y) == clRed, Expected[x][y]) << x << "," << y;
  }
}

TEST(KelPlotArrows, YArrowsBesideTheLegendAnswerTheMouse) {
  auto P = Mapping_Plot();
  P->SetActive_Y_Arrows(true);
  P->SetColor_Text(clBlue);
  P->Resize();
  ASSERT_TRUE(P->Show_Y_Arrows());
  // Legend column ix = 51 - 10 - 0 + (-20) - 10 = 11; box column ix - (-20) div 4 = 16.
  const int w = P->Font_Legende()->TextWidth("Legende Y");
  const int iy = 325 - (310 - w) / 2;
  EXPECT_EQ(P->Y_Arrow_Up_Box(), TPoint(16, iy - w - 20 - 10));
  EXPECT_EQ(P->Y_Arrow_Down_Box(), TPoint(16, iy + 10));
  EXPECT_EQ(P->Canvas()->Pixel(16 + 11, iy + 10 + 10), clBlue);  // the down arrow's shaft
  int Up = 0, Down = 0;
  P->On_Arrow_Up_Click = [&](TObject*) { ++Up; };
  P->On_Arrow_Down_Click = [&](TObject*) { ++Down; };
  P->MouseMove(0, 16 + 10, iy + 10 + 10);
  P->MouseDown(mbLeft, 0, 16 + 10, iy + 10 + 10);
  P->MouseUp(mbLeft, 0, 16 + 10, iy + 10 + 10);
  P->MouseMove(0, 16 + 10, iy - w - 20);
  P->MouseDown(mbRight, 0, 16 + 10, iy - w - 20);
  EXPECT_EQ(Down, 1);
  EXPECT_EQ(Up, 1);
}

// ---- mapping and drawing

TEST(KelPlotCurves, ColumnsSkipTheLeftAndStopAtTheRight) {
  auto P = Mapping_Plot();
  // nearest(x / 2) + 51: -2 -> 50 (left: skipped), -1 -> 51 (-0.5 rounds to 0),
  // 1 -> 51, 3 -> 53, 5 -> 53 (halves to even), 1078 -> 590 (end), 1079 -> 591 (stop).
  const double X[] = {-2, -1, 0, 1, 2, 3, 5, 1078, 1079, 1080};
  P->Plot_Initialize(X, 10, P->Next_Free_Curve(), clRed);
  const auto& C = P->XY_Curves[1];
  EXPECT_EQ(C.Nb_Points, 7);
  EXPECT_EQ(C.Indice_First, 2);
  const int Cols[] = {51, 51, 51, 52, 53, 53, 590};
  for (int i = 1; i <= 7; ++i) EXPECT_EQ(C.XY_Pixels[i].X, Cols[i - 1]);
  EXPECT_EQ(C.XY_Pixels[1].Y, -1);
  EXPECT_EQ(C.Color, clRed);
  EXPECT_EQ(P->Next_Free_Curve(), 2);

  // 0 or 1 point: no points, and the next curve still gets a new number.
  P->Plot_Initialize(X, 1, 2, clRed);
  EXPECT_EQ(P->XY_Curves[2].Nb_Points, 0);
  EXPECT_EQ(P->XY_Curves[2].Indice_First, 0);
  EXPECT_EQ(P->Next_Free_Curve(), 3);
}

TEST(KelPlotCurves, RowsAreRoundedAndClampedToTheAxis) {
  auto P = Mapping_Plot();
  const double X[] = {-1, 0, 2, 4, 6, 8, 10, 12, 14};  // Indice_First 1, columns 51 .. 58
  P->Plot_Initialize(X, 9, 1, clRed);
  // Row = 325 - nearest(y / 2), within 325 - 310 + 1 = 16 .. 325.
  const double Y[] = {-1, 1, 3, 5, 618, 1000, NaN, Inf, -Inf};
  const int Rows[] = {325, 325, 323, 323, 16, 16, 325, 16, 325};
  P->Update_Curve_And_Cursor(Y, 1);
  for (int i = 1; i <= 9; ++i) EXPECT_EQ(P->XY_Curves[1].XY_Pixels[i].Y, Rows[i - 1]) << i;
  EXPECT_TRUE(P->XY_Curves[1].Plotted);
  EXPECT_EQ(P->Canvas()->Pixel(55, 16), clRed);  // from point 5 (618) to point 6 (1000) on the top row
}

TEST(KelPlotCurves, MissingDataAndHugeCountsStayInsideTheTables) {
  auto P = Mapping_Plot();
  std::vector<double> X(5000);
  for (std::size_t i = 0; i < X.size(); ++i) X[i] = static_cast<double>(i) / 5;
  P->Plot_Initialize(X, 5000, 1, clRed);  // asks for more than 2048 points
  EXPECT_EQ(P->XY_Curves[1].Nb_Points, Kel_Plot::Nb_Max_Points);
  P->Plot_Initialize(std::span<const double>(X.data(), 10), 4000, 2, clRed);  // more than the data holds
  EXPECT_EQ(P->XY_Curves[2].Nb_Points, 10);
  const double Y[] = {100, 100, 100};  // shorter than the curve: the rest lies on the bottom edge
  P->Update_Curve_And_Cursor(Y, 2);
  EXPECT_EQ(P->XY_Curves[2].XY_Pixels[3].Y, 275);
  EXPECT_EQ(P->XY_Curves[2].XY_Pixels[4].Y, 325);
  P->Update_Curve_And_Cursor(Y, 17);  // no such curve: nothing happens
  P->Plot_Initialize(X, 10, 0, clRed);
  EXPECT_EQ(P->Next_Free_Curve(), 3);
}

TEST(KelPlotCurves, ZeroRangesAreTakenAsOne) {
  auto P = Mapping_Plot();
  P->XY_Curves[1].Range_X = 0;  // as read from a data file
  P->XY_Curves[1].Range_Y = 0;
  P->Resize();
  const double X[] = {0, 0.5, 1};  // column = nearest(539 x) + 51
  P->Plot_Initialize(X, 3, 1, clRed);
  EXPECT_EQ(P->XY_Curves[1].Range_X, 1);
  EXPECT_EQ(P->XY_Curves[1].XY_Pixels[2].X, 51 + 270);  // 269.5 rounds to 270
  const double Y[] = {0, 0.5, 1};  // row = 325 - nearest(310 y)
  P->Update_Curve_And_Cursor(Y, 1);
  EXPECT_EQ(P->XY_Curves[1].Range_Y, 1);
  EXPECT_EQ(P->XY_Curves[1].XY_Pixels[2].Y, 325 - 155);
}

// Values whose offset, 310 x y / Range in double arithmetic, is exactly k + 1/2 round
// to the even neighbour, on every row of the axis: row = 325 - k for k even, 324 - k
// for k odd. With Range 0.1 (not a power of two) many of those offsets come out a unit
// in the last place above the half when the division is taken as a product with
// 1 / Range, which would round them up. The values are built from the half: a = (k +
// 1/2) x Range and y = a / 310, kept when 310 x y gives a back and a / Range gives the
// half back, both exactly.
TEST(KelPlotCurves, OffsetsOnAHalfRoundToEvenOnEveryRow) {
  for (const double Range : {0.1, 0.3, 6.2, 620.0}) {
    auto P = Mapping_Plot();
    P->XY_Curves[1].Range_Y = Range;
    P->Resize();
    std::vector<double> X, Y;
    std::vector<int> Rows;
    for (int k = 0; k < 309; ++k) {
      const double Half = k + 0.5, a = Half * Range, y = a / 310;
      if (310 * y != a || a / Range != Half) continue;
      X.push_back(2.0 * static_cast<double>(X.size()));  // columns 51, 52, ...
      Y.push_back(y);
      Rows.push_back(k % 2 == 0 ? 325 - k : 324 - k);
    }
    ASSERT_GT(Rows.size(), 50u) << Range;
    const int N = static_cast<int>(Rows.size());
    P->Plot_Initialize(X, N, 1, clRed);
    ASSERT_EQ(P->XY_Curves[1].Nb_Points, N);
    P->Update_Curve_And_Cursor(Y, 1);
    for (int i = 1; i <= N; ++i)
      EXPECT_EQ(P->XY_Curves[1].XY_Pixels[i].Y, Rows[static_cast<std::size_t>(i - 1)]) << Range << " " << Y[i - 1];
  }
}

// Any value, on any scale: row = 325 - nearest(310 x (y - Vmin) / Range) with halves
// to even (lrint in the default rounding mode), within 16 .. 325; not a number on the
// bottom edge. Values spread over the axis and beyond it, on halves of the offset,
// and the infinities, for scales upwards and downwards, tiny and huge.
TEST(KelPlotCurves, RowsFollowTheMappingForAnyValueAndScale) {
  struct Scale {
    double Vmin, Range;
  };
  std::mt19937_64 Rng(4242);
  for (const Scale S : {Scale{0, 620}, Scale{-300, 600}, Scale{12.5, -0.75}, Scale{1e6, 3}, Scale{-1e-3, 1e-290},
                        Scale{0, 3e300}, Scale{-7, 1e-3}}) {
    auto P = Mapping_Plot();
    P->XY_Curves[1].Vmin_Y = S.Vmin;
    P->XY_Curves[1].Range_Y = S.Range;
    P->Resize();
    std::vector<double> X(500);
    for (std::size_t i = 0; i < X.size(); ++i) X[i] = 2.0 * static_cast<double>(i);
    P->Plot_Initialize(X, 500, 1, clRed);
    auto Expected = [&S](double y) {
      const double d = 310 * (y - S.Vmin) / S.Range;
      if (std::isnan(d)) return 325;
      const long n = std::lrint(std::clamp(d, -2.0, 312.0));
      return std::clamp(325 - static_cast<int>(n), 16, 325);
    };
    std::uniform_real_distribution<double> Over(-0.2, 1.2);
    std::uniform_int_distribution<int> Row(-2, 312);
    for (int Round = 0; Round < 20; ++Round) {
      std::vector<double> Y(500);
      for (std::size_t i = 0; i < Y.size(); ++i) {
        switch (i % 5) {
          case 0: Y[i] = S.Vmin + Over(Rng) * S.Range; break;
          case 1: Y[i] = S.Vmin + (Row(Rng) + 0.5) * S.Range / 310; break;  // on or next to a half
          case 2: Y[i] = S.Vmin + Row(Rng) * S.Range / 310; break;          // on or next to a whole pixel
          case 3: Y[i] = std::nextafter(S.Vmin + (Row(Rng) + 0.5) * S.Range / 310, Rng() % 2 ? Inf : -Inf); break;
          default: Y[i] = (Rng() % 3 == 0) ? NaN : (Rng() % 2 ? Inf : -Inf); break;
        }
      }
      P->Update_Curve_And_Cursor(Y, 1);
      for (int i = 1; i <= 500; ++i)
        ASSERT_EQ(P->XY_Curves[1].XY_Pixels[i].Y, Expected(Y[static_cast<std::size_t>(i - 1)]))
            << S.Vmin << " " << S.Range << " y " << Y[static_cast<std::size_t>(i - 1)];
    }
  }
}

// Curves at y = 100 (row 275) and y = 300 (row 175) over the whole axis.
struct TwoDataSets {
  std::vector<double> X, Low, High;
  TwoDataSets() {
    for (int i = 0; i <= 539; ++i) {
      X.push_back(2.0 * i);
      Low.push_back(100);
      High.push_back(300);
    }
  }
};

TEST(KelPlotCurves, PersistenceKeepsOrErasesThePreviousCurve) {
  const TwoDataSets D;
  for (bool Persist : {false, true}) {
    auto P = Mapping_Plot();
    P->SetShow_X_Grid(false);
    P->SetShow_Y_Grid(false);
    P->SetPersistence(Persist);
    P->Plot_Initialize(D.X, static_cast<int>(D.X.size()), 1, clRed);
    P->Update_Curve_And_Cursor(D.Low, 1);
    P->Update_Curve_And_Cursor(D.High, 1);
    // The polylines cover columns 51 .. 589; the frame redrawn by the second update
    // covers column 51 of the first one.
    EXPECT_EQ(Count_In_Row(*P, 275, clRed), Persist ? 538 : 0) << Persist;
    EXPECT_EQ(Count_In_Row(*P, 175, clRed), 539);
  }
}

TEST(KelPlotCurves, EraseByRedrawLeavesTheBackgroundIntact) {
  const TwoDataSets D;
  auto P = Mapping_Plot();
  auto& R = P->XY_Curves[1];
  R.Vmin_Y = 0;
  R.Range_Y = 620;
  P->SetShow_X_Value_Label(true);
  P->SetShow_Y_Value_Label(true);
  P->Resize();
  const QImage Empty = P->Image().copy();
  P->Plot_Initialize(D.X, static_cast<int>(D.X.size()), 1, clRed);
  std::vector<double> Wave(D.X.size());
  for (std::size_t i = 0; i < Wave.size(); ++i) Wave[i] = 310 + 400 * std::sin(i / 20.0);  // crosses grid and frame
  P->Update_Curve_And_Cursor(Wave, 1);
  P->Update_Curve_And_Cursor(D.High, 1);
  EXPECT_NE(P->Image(), Empty);

  // The same last data drawn on a fresh plot: bit for bit the same image.
  auto Fresh = Mapping_Plot();
  Fresh->SetShow_X_Value_Label(true);
  Fresh->SetShow_Y_Value_Label(true);
  Fresh->Resize();
  Fresh->Plot_Initialize(D.X, static_cast<int>(D.X.size()), 1, clRed);
  Fresh->Update_Curve_And_Cursor(D.High, 1);
  EXPECT_EQ(P->Image(), Fresh->Image());

  // Erasing the curve and redrawing the grid gives back the empty plot.
  P->Erase_Curve(1);
  P->Plot_Grid();
  EXPECT_FALSE(P->XY_Curves[1].Plotted);
  EXPECT_EQ(P->Image(), Empty);
}

TEST(KelPlotCurves, GridCoveredByOthersComesBackWithTheNextUpdate) {
  const TwoDataSets D;
  auto P = Mapping_Plot();
  P->Plot_Initialize(D.X, static_cast<int>(D.X.size()), 1, clRed);
  P->Update_Curve_And_Cursor(D.High, 1);
  const QImage Drawn = P->Image().copy();
  // A time trace wiping its old sweep in the background colour across the grid.
  TCanvas* C = P->Canvas();
  C->Pen()->SetColor(P->Color_Ground());
  C->MoveTo(40, 20);
  C->LineTo(560, 330);
  P->Update_Curve_And_Cursor(D.High, 1);
  EXPECT_EQ(P->Image(), Drawn);
}

TEST(KelPlotCurves, RemoveAllCurvesErasesAndRestartsTheNumbering) {
  const TwoDataSets D;
  auto P = Mapping_Plot();
  const QImage Empty = P->Image().copy();
  P->Plot_Initialize(D.X, static_cast<int>(D.X.size()), P->Next_Free_Curve(), clRed);
  P->Plot_Initialize(D.X, static_cast<int>(D.X.size()), P->Next_Free_Curve(), clBlue);
  P->Update_Curve_And_Cursor(D.Low, 1);
  P->Update_Curve_And_Cursor(D.High, 2);
  P->Remove_All_Curves();
  P->Plot_Grid();
  EXPECT_EQ(P->Image(), Empty);
  EXPECT_EQ(P->Next_Free_Curve(), 1);
  for (int n = 1; n <= 2; ++n) {
    EXPECT_FALSE(P->XY_Curves[n].Plotted);
    EXPECT_EQ(P->XY_Curves[n].XY_Pixels[1], TPoint(-1, -1));
    EXPECT_EQ(P->XY_Curves[n].Nb_Points, 540);
  }
}

TEST(KelPlotCurves, CurvesUseTheReferenceCurvesScales) {
  auto P = Mapping_Plot();
  P->XY_Curves[2].Vmin_Y = 1000;  // scales of other curves are not used
  P->XY_Curves[2].Range_Y = 1;
  const double X[] = {0, 2, 4};
  const double Y[] = {10, 20, 30};
  P->Plot_Initialize(X, 3, 2, clRed);
  P->Update_Curve_And_Cursor(Y, 2);
  EXPECT_EQ(P->XY_Curves[2].XY_Pixels[1].Y, 320);
  EXPECT_EQ(P->XY_Curves[2].XY_Pixels[3].Y, 310);
  // A resize forgets the rows: nothing is redrawn until the next update.
  P->Resize();
  EXPECT_FALSE(P->XY_Curves[2].Plotted);
  EXPECT_EQ(P->XY_Curves[2].XY_Pixels[1].Y, -1);
  P->Plot_Curve(2);
  EXPECT_FALSE(P->XY_Curves[2].Plotted);
}

TEST(KelPlotCurves, DuplicatePlotCopiesTheColumns) {
  auto P = Mapping_Plot();
  const double X[] = {-2, 0, 2, 4};
  P->Plot_Initialize(X, 4, 1, clRed);
  P->Duplicate_Plot(1, 5, clBlue);
  const auto& D = P->XY_Curves[5];
  EXPECT_EQ(D.Nb_Points, 3);
  EXPECT_EQ(D.Indice_First, 2);
  EXPECT_EQ(D.XY_Pixels[3].X, 53);
  EXPECT_EQ(D.XY_Pixels[1].Y, -1);
  EXPECT_EQ(D.Color, clBlue);
  EXPECT_EQ(P->Next_Free_Curve(), 3);
}

// A profile plot as the operator window shows it, written as orva_plot.png for a look by eye.
TEST(KelPlotPicture, TwoCurvesFourCursorsAndLegends) {
  auto P = Make_Plot(800, 500);
  P->SetColor_Ground(0x202020);
  P->SetColor_Axe(0x808080);
  P->SetColor_Text(clWhite);
  TFont F;
  F.SetHeight(-14);
  P->SetFont_Value(F);
  P->SetFont_Legende(F);
  P->SetMovable_Y_Scale(true);
  P->SetActive_Y_Arrows(true);
  P->SetMovable_X_Scale(true);
  auto& R = P->XY_Curves[1];
  R.Legende_X = "Depth [mm]";
  R.Legende_Y = "Velocity [mm/s]";
  R.Vmin_X = 0;
  R.Range_X = 200;
  R.Vmin_Y = -300;
  R.Range_Y = 600;
  P->SetNb_Tics_Y(6);
  P->Resize();
  std::vector<double> X, V1, V2;
  for (int i = 0; i < 1000; ++i) {
    X.push_back(i * 0.2);
    V1.push_back(250 * std::sin(i / 80.0));
    V2.push_back(180 * std::cos(i / 55.0) - 40);
  }
  P->Plot_Initialize(X, 1000, P->Next_Free_Curve(), clYellow);
  P->Plot_Initialize(X, 1000, P->Next_Free_Curve(), clAqua);
  EXPECT_EQ(P->Add_New_Cursor(1, 200, 8, clRed), 1);
  EXPECT_EQ(P->Add_New_Cursor(1, 600, 8, clLime), 2);
  EXPECT_EQ(P->Add_New_Cursor(2, 350, 8, clFuchsia), 3);
  EXPECT_EQ(P->Add_New_Cursor(2, 850, 8, 0x0080FF), 4);
  P->Update_Curve_And_Cursor(V1, 1);
  P->Update_Curve_And_Cursor(V2, 2);
  for (int k = 1; k <= 4; ++k) EXPECT_TRUE(P->Cursors[k].Plotted);
  // The cross of cursor 1 starts at (X - 8, Y + 8).
  EXPECT_EQ(P->Canvas()->Pixel(P->Cursors[1].Xpixel - 8, P->Cursors[1].Ypixel + 8), clRed);
  ASSERT_TRUE(Save_Picture_For_A_Look(P->Image(), "orva_plot.png"));
}

}  // namespace
