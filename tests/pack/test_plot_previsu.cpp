// Preview plot: frame, mapping with each curve's own ranges, erasing and repainting.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "pack/Ny_previsu_plot.h"

TWinControl* Plot_Test_Host();

namespace {

std::unique_ptr<TPrevisu_Plot> Make_Previsu(int W, int H) {
  auto P = std::make_unique<TPrevisu_Plot>(nullptr);
  P->SetParent(Plot_Test_Host());
  P->SetBounds(0, 0, W, H);
  P->Resize();
  P->Repaint();
  return P;
}

int Count(TPrevisu_Plot& P, TColor C) {
  int n = 0;
  for (int y = 0; y < P.Height(); ++y)
    for (int x = 0; x < P.Width(); ++x) n += P.Canvas()->Pixel(x, y) == C;
  return n;
}

TEST(PrevisuPlot, FrameOfTheDefaultSize) {
  auto P = std::make_unique<TPrevisu_Plot>(nullptr);
  P->SetParent(Plot_Test_Host());
  EXPECT_EQ(P->Width(), 75);
  EXPECT_EQ(P->Height(), 35);
  P->Repaint();
  // From (2, 33) to (73, 2), white on black.
  EXPECT_EQ(P->Xorg(), 2);
  EXPECT_EQ(P->Yorg(), 33);
  EXPECT_EQ(P->Lg_Axe_X(), 71);
  EXPECT_EQ(P->Lg_Axe_Y(), 31);
  for (TPoint C : {TPoint(2, 33), TPoint(2, 2), TPoint(73, 2), TPoint(73, 33), TPoint(40, 2), TPoint(2, 20)})
    EXPECT_EQ(P->Canvas()->Pixel(C.X, C.Y), clWhite) << C.X << "," << C.Y;
  EXPECT_EQ(P->Canvas()->Pixel(1, 1), clBlack);
  EXPECT_EQ(P->Canvas()->Pixel(40, 20), clBlack);
  EXPECT_EQ(Count(*P, clWhite), 2 * 71 + 2 * 31);
}

TEST(PrevisuPlot, EachCurveUsesItsOwnRanges) {
  auto P = Make_Previsu(75, 35);
  auto& C1 = P->XY_Curves[1];
  C1.Vmin_X = 0, C1.Vmax_X = 71;  // column = x + 2
  C1.Vmin_Y = 0, C1.Vmax_Y = 31;  // row = 33 - y
  auto& C2 = P->XY_Curves[2];
  C2.Vmin_X = 0, C2.Vmax_X = 142;  // column = nearest(x / 2) + 2
  C2.Vmin_Y = -31, C2.Vmax_Y = 31;  // row = 33 - nearest((y + 31) / 2)
  const double X[] = {0, 10, 71, 100};
  const double Y[] = {0, 5, 31, -10};
  P->Plot(X, Y, 4, 1, clRed);
  const TPoint Expected1[] = {{2, 33}, {12, 28}, {73, 2}, {102, 43}};  // outside the ranges: outside the frame
  for (int i = 1; i <= 4; ++i) EXPECT_EQ(P->XY_Curves[1].XY_Pixels[i], Expected1[i - 1]);
  const double X2[] = {1, 3, 5};
  const double Y2[] = {-30, 0, 3};
  P->Plot(X2, Y2, 3, 2, clLime);
  // Columns: 0.5 -> 0, 1.5 -> 2, 2.5 -> 2; rows: 0.5 -> 0, 15.5 -> 16, 17.
  const TPoint Expected2[] = {{2, 33}, {4, 17}, {4, 16}};
  for (int i = 1; i <= 3; ++i) EXPECT_EQ(P->XY_Curves[2].XY_Pixels[i], Expected2[i - 1]);
  EXPECT_EQ(P->Canvas()->Pixel(12, 28), clRed);
  EXPECT_EQ(P->XY_Curves[1].Color, clRed);
}

TEST(PrevisuPlot, CurvesWithinTheirRangesStayInsideTheFrame) {
  auto P = Make_Previsu(200, 100);
  std::vector<double> X, Y;
  for (int i = 0; i < 2048; ++i) {
    X.push_back(i);
    Y.push_back(std::sin(i / 100.0));
  }
  for (int n = 1; n <= 10; ++n) {
    auto& C = P->XY_Curves[n];
    C.Vmin_X = 0, C.Vmax_X = 2047;
    C.Vmin_Y = -1 - n * 0.1, C.Vmax_Y = 1 + n * 0.1;
    P->Plot(X, Y, 2048, n, clYellow);
  }
  int Inked = 0;
  for (int y = 0; y < 100; ++y)
    for (int x = 0; x < 200; ++x)
      if (P->Canvas()->Pixel(x, y) == clYellow) {
        ++Inked;
        EXPECT_TRUE(x >= 2 && x <= 198 && y >= 2 && y <= 98) << x << "," << y;
      }
  EXPECT_GT(Inked, 1000);
}

TEST(PrevisuPlot, PlottingAgainErasesAndCleanEmpties) {
  auto P = Make_Previsu(120, 60);
  const QImage Empty = P->Image().copy();
  auto& C = P->XY_Curves[3];
  C.Vmin_X = 0, C.Vmax_X = 10, C.Vmin_Y = 0, C.Vmax_Y = 10;
  const double X[] = {1, 5, 9};
  const double A[] = {2, 8, 2}, B[] = {7, 3, 7};
  P->Plot(X, A, 3, 3, clRed);
  P->Plot(X, B, 3, 3, clRed);
  auto Fresh = Make_Previsu(120, 60);
  Fresh->XY_Curves[3].Vmin_X = 0, Fresh->XY_Curves[3].Vmax_X = 10;
  Fresh->XY_Curves[3].Vmin_Y = 0, Fresh->XY_Curves[3].Vmax_Y = 10;
  Fresh->Plot(X, B, 3, 3, clRed);
  EXPECT_EQ(P->Image(), Fresh->Image());  // only the second version on the screen

  // A repaint draws every curve again.
  P->Repaint();
  EXPECT_EQ(P->Image(), Fresh->Image());
  // Nbpts 0 erases and empties the curve.
  P->Plot(X, B, 0, 3, clRed);
  EXPECT_EQ(P->XY_Curves[3].Nb_Points, 0);
  EXPECT_EQ(P->Image(), Empty);
  // After Clean the next paint shows the frame only.
  Fresh->Clean();
  Fresh->Repaint();
  EXPECT_EQ(Fresh->Image(), Empty);
}

TEST(PrevisuPlot, BadInputIsHeld) {
  auto P = Make_Previsu(75, 35);
  const double NaN = std::numeric_limits<double>::quiet_NaN();
  auto& C = P->XY_Curves[1];
  C.Vmin_X = 5, C.Vmax_X = 5;  // an empty range is taken as 1
  const double X[] = {5, 6, NaN, 1e300};
  const double Y[] = {1, NaN, -1e300, 2};
  P->Plot(X, Y, 4, 1, clRed);
  EXPECT_EQ(P->XY_Curves[1].XY_Pixels[1], TPoint(2, 33));
  EXPECT_EQ(P->XY_Curves[1].XY_Pixels[2], TPoint(73, 33));  // Y not a number: on the frame's edge
  EXPECT_EQ(P->XY_Curves[1].XY_Pixels[3].X, 2);
  EXPECT_EQ(P->XY_Curves[1].XY_Pixels[3].Y, 33 + 62);  // held two frame heights from the corner
  EXPECT_EQ(P->XY_Curves[1].XY_Pixels[4].X, 2 + 142);
  P->Plot(X, Y, 4000, 1, clRed);  // more than the arrays hold
  EXPECT_EQ(P->XY_Curves[1].Nb_Points, 4);
  P->Plot(X, Y, 4, 11, clRed);  // no such curve
  P->Plot(X, Y, 4, 0, clRed);
}

}  // namespace
