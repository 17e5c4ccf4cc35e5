// Vector plot: layout, arrow heads, erasing by redrawing, bad values and axis dragging.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "pack/vector_plot.h"

TWinControl* Plot_Test_Host();
QImage Plot_Test_Text_Cell(const TFont& Font, TColor Ground, const String& Text);

namespace {

// 400 x 400, margin 5: label character height 400 div 40 = 10, axis top 2 x 5 + 2 x 10 = 30,
// undragged axis 400 - 60 = 340, Xorg 5 + (400 - 10) div 2 = 200, head 340 div 60 = 5 long
// and 2 wide.
std::unique_ptr<TVector_Plot> Make_Vectors(int W = 400, int H = 400) {
  auto P = std::make_unique<TVector_Plot>(nullptr);
  P->SetParent(Plot_Test_Host());
  P->SetBounds(0, 0, W, H);
  P->SetColor_Axe(clGray);
  P->Resize();
  return P;
}

struct Arrow {
  double Depth, Vx, Vy;
  TPoint Start, Tip, Wing1, Wing2;
};

// Heads by the rule: C = dx / L, S = -dy / L (C = 1, S = 0 when shorter than the head);
// wing 1 = tip + (-nearest(5C) + nearest(2S), nearest(5S) + nearest(2C)),
// wing 2 = tip + (-nearest(5C) - nearest(2S), nearest(5S) - nearest(2C)).
const std::vector<Arrow> Arrows = {
    {55, 20, 0, {200, 80}, {220, 80}, {215, 82}, {215, 78}},       // right
    {105, 0, 30, {200, 130}, {200, 160}, {198, 155}, {202, 155}},  // down: S = -1
    {155, 30, -40, {200, 180}, {230, 140}, {229, 145}, {225, 143}},  // C 0.6, S 0.8
    {205, 0, 0, {200, 230}, {200, 230}, {195, 232}, {195, 228}},   // zero: head to the right
    {255, -3, 0, {200, 280}, {197, 280}, {192, 282}, {192, 278}},  // shorter than the head
};

void Load(TVector_Plot& P, const std::vector<Arrow>& A) {
  P.SetNb_Vectors(static_cast<int>(A.size()));
  for (std::size_t i = 0; i < A.size(); ++i) {
    P.Info_Vectors[i + 1].Depth = A[i].Depth;
    P.Info_Vectors[i + 1].Vx = A[i].Vx;
    P.Info_Vectors[i + 1].Vy = A[i].Vy;
  }
}

TEST(VectorPlot, LayoutOfA400PixelControl) {
  auto P = Make_Vectors();
  EXPECT_EQ(P->Font_Label()->Height(), -10);
  EXPECT_EQ(P->Axe_Y_Dep(), 30);
  EXPECT_EQ(P->Range_Axe_Y(), 340);
  EXPECT_EQ(P->Xorg(), 200);
  EXPECT_EQ(P->Yorg(), 30);
  EXPECT_EQ(P->Lg_Axe_Y(), 340);
  EXPECT_EQ(P->Lg_Axe_X(), 195);
  EXPECT_EQ(P->Arrow_Length(), 5);
  EXPECT_EQ(P->Arrow_Width(), 2);
  EXPECT_TRUE(P->No_Vectors_Displayed());
  // Depth axis with its end ticks of 400 div 50 = 8 pixels each side.
  EXPECT_EQ(P->Canvas()->Pixel(200, 200), clGray);
  EXPECT_EQ(P->Canvas()->Pixel(192, 30), clGray);
  EXPECT_EQ(P->Canvas()->Pixel(207, 370), clGray);
}

TEST(VectorPlot, DepthLabelsAboveAndBelowTheAxis) {
  auto P = Make_Vectors();
  TFont F;
  F.Assign(*P->Font_Label());
  F.SetColor(clGray);
  // "From 5.0 mm" centred on Xorg, its top two character heights above the axis top;
  // "To 100.0 mm" one character height below the axis end.
  const QImage From = Plot_Test_Text_Cell(F, P->Color_Ground(), "From 5.0 mm");
  const QImage To = Plot_Test_Text_Cell(F, P->Color_Ground(), "To 100.0 mm");
  EXPECT_EQ(P->Image().copy(200 - From.width() / 2, 30 - 20, From.width(), From.height()), From);
  EXPECT_EQ(P->Image().copy(200 - To.width() / 2, 370 + 10, To.width(), To.height()), To);
}

TEST(VectorPlot, ArrowsFollowTheHeadRules) {
  auto P = Make_Vectors();
  Load(*P, Arrows);
  P->Update_Vectors();
  EXPECT_FALSE(P->No_Vectors_Displayed());
  TBitmap Ref;
  Ref.SetSize(400, 400);
  TCanvas* C = Ref.Canvas();
  C->Brush()->SetColor(clBlack);
  C->FillRect(TRect(0, 0, 400, 400));
  C->Pen()->SetColor(P->Color_Vector());
  for (std::size_t i = 0; i < Arrows.size(); ++i) {
    const Arrow& A = Arrows[i];
    const auto& V = P->Info_Vectors[i + 1];
    EXPECT_EQ(TPoint(V.Ixd, V.Iyd), A.Start) << i;
    EXPECT_EQ(TPoint(V.Ixf, V.Iyf), A.Tip) << i;
    C->MoveTo(A.Start.X, A.Start.Y);
    C->LineTo(A.Tip.X, A.Tip.Y);
    C->LineTo(A.Wing1.X, A.Wing1.Y);
    C->LineTo(A.Wing2.X, A.Wing2.Y);
    C->LineTo(A.Tip.X, A.Tip.Y);
  }
  int Inked = 0;
  for (int y = 0; y < 400; ++y)
    for (int x = 0; x < 400; ++x) {
      const bool Expected = C->Pixel(x, y) == P->Color_Vector();
      Inked += Expected;
      ASSERT_EQ(P->Canvas()->Pixel(x, y) == P->Color_Vector(), Expected) << x << "," << y;
    }
  EXPECT_GT(Inked, 100);
}

TEST(VectorPlot, RedrawingLeavesOneSetOfArrowsAndTheAxis) {
  auto P = Make_Vectors();
  Load(*P, Arrows);
  P->Update_Vectors();
  const QImage Once = P->Image().copy();
  P->Update_Vectors();
  EXPECT_EQ(P->Image(), Once);

  // Other arrows in between: erased, and the axis under them drawn again.
  std::vector<Arrow> Other = Arrows;
  for (auto& A : Other) A.Vx = -A.Vx + 7;
  Load(*P, Other);
  P->Update_Vectors();
  EXPECT_NE(P->Image(), Once);
  Load(*P, Arrows);
  P->Update_Vectors();
  EXPECT_EQ(P->Image(), Once);
}

TEST(VectorPlot, BadValuesAndCountsAreHeld) {
  auto P = Make_Vectors();
  P->SetNb_Vectors(5000);
  EXPECT_EQ(P->Nb_Vectors(), vector_plot::Nb_Max_Vectors);
  P->SetNb_Vectors(0);
  EXPECT_EQ(P->Nb_Vectors(), 1);
  P->SetNb_Vectors(-3);
  EXPECT_EQ(P->Nb_Vectors(), 1);

  const double NaN = std::numeric_limits<double>::quiet_NaN();
  P->SetNb_Vectors(3);
  P->Info_Vectors[1] = {NaN, NaN, NaN};
  P->Info_Vectors[2] = {100, 1e300, -1e300};
  P->Info_Vectors[3] = {std::numeric_limits<double>::infinity(), 5, 5};
  P->Update_Vectors();
  EXPECT_EQ(P->Info_Vectors[1].Ixf, 200);
  EXPECT_EQ(P->Info_Vectors[1].Iyd, 30);
  // Held, then ended on the frame up and to the right.
  EXPECT_GT(P->Info_Vectors[2].Ixf, 200);
  EXPECT_LE(P->Info_Vectors[2].Ixf, 398);
  EXPECT_LT(P->Info_Vectors[2].Iyf, P->Info_Vectors[2].Iyd);
  EXPECT_GE(P->Info_Vectors[2].Iyf, 1);
  P->Update_Vectors();

  // A control too small for a head (length 0): a zero vector is drawn safely.
  auto Small = Make_Vectors(100, 50);
  EXPECT_EQ(Small->Arrow_Length(), 0);
  Small->SetNb_Vectors(1);
  Small->Info_Vectors[1] = {5, 0, 0};
  Small->Update_Vectors();
  EXPECT_EQ(Small->Info_Vectors[1].Ixf, Small->Info_Vectors[1].Ixd);
}

TEST(VectorPlot, DraggingTheEndsShortensTheAxis) {
  auto P = Make_Vectors();
  int Top = 0, Bottom = 0;
  P->On_Top_Up_Click = [&](TObject*) { ++Top; };
  P->On_Bottom_Up_Click = [&](TObject*) { ++Bottom; };
  P->MouseMove(0, 205, 35);
  EXPECT_EQ(P->Mouse_Over_Object(), 1);
  P->MouseDown(mbLeft, 0, 205, 35);
  P->MouseMove(ssLeft, 205, 80);  // 50 below the undragged top
  EXPECT_EQ(P->Slided_Top_Ofs(), 50);
  EXPECT_EQ(P->Yorg(), 80);
  EXPECT_EQ(P->Lg_Axe_Y(), 290);
  P->MouseUp(mbLeft, 0, 205, 80);
  P->MouseUp(mbLeft, 0, 205, 80);
  EXPECT_EQ(Top, 1);

  P->MouseMove(0, 195, 365);
  EXPECT_EQ(P->Mouse_Over_Object(), 2);
  P->MouseDown(mbRight, 0, 195, 365);
  P->MouseMove(ssRight, 195, 300);  // 30 + 340 - 300 = 70
  EXPECT_EQ(P->Slided_Bottom_Ofs(), 70);
  EXPECT_EQ(P->Lg_Axe_Y(), 220);
  P->MouseMove(ssRight, 195, 500);  // below the undragged end: offset 0
  EXPECT_EQ(P->Slided_Bottom_Ofs(), 0);
  P->MouseUp(mbRight, 0, 195, 500);
  EXPECT_EQ(Bottom, 1);
  EXPECT_EQ(Top, 1);
}

}  // namespace

// Vectors longer than the plot end on its frame along their own direction, their
// heads drawn; the depth labels stay readable over an arrow that reaches them.
TEST(VectorPlot, LongArrowsEndOnTheFrameAndLabelsStayOnTop) {
  auto P = Make_Vectors();
  // Depth 5..100 mm over 340 pixels from y 30: depth 55 at y 30 + 50 * K_Depth.
  // Far left (tip beyond x 1), far right and down-left past the bottom, and one at the
  // last depth pointing down over the "To" label.
  const std::vector<Arrow> Long = {
      {55, -5000, 0, {}, {}, {}, {}}, {105, 5000, 0, {}, {}, {}, {}}, {155, -300, 2000, {}, {}, {}, {}},
      {100, 0, 25, {}, {}, {}, {}}};
  Load(*P, Long);
  P->Update_Vectors();
  for (std::size_t i = 0; i < 3; ++i) {
    const auto& V = P->Info_Vectors[i + 1];
    SCOPED_TRACE(i);
    EXPECT_GE(V.Ixf, 1);
    EXPECT_LE(V.Ixf, 398);
    EXPECT_GE(V.Iyf, 1);
    EXPECT_LE(V.Iyf, 398);
    // The direction kept: the tip on the line from the start through the full vector.
    const double Dx = Long[i].Vx * P->K_Vx(), Dy = Long[i].Vy * P->K_Vy();
    EXPECT_NEAR((V.Ixf - V.Ixd) * Dy - (V.Iyf - V.Iyd) * Dx, 0.0, std::hypot(Dx, Dy) * 1.5);
    // Its head: vector pixels a head's length back from the tip, off the shaft.
    int Head = 0;
    for (int y = V.Iyf - 6; y <= V.Iyf + 6; ++y)
      for (int x = V.Ixf - 6; x <= V.Ixf + 6; ++x)
        if (x >= 0 && y >= 0 && x < 400 && y < 400 && P->Canvas()->Pixel(x, y) == P->Color_Vector()) ++Head;
    EXPECT_GE(Head, 8);
  }
  TFont F;
  F.Assign(*P->Font_Label());
  F.SetColor(clGray);
  const QImage To = Plot_Test_Text_Cell(F, P->Color_Ground(), "To 100.0 mm");
  EXPECT_EQ(P->Image().copy(200 - To.width() / 2, 370 + 10, To.width(), To.height()), To);
}
