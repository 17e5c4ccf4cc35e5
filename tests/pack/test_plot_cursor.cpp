// Profile plot: cursor slots, cursor dragging with the mouse buttons, scale dragging
// and the double-click reset.
#include <gtest/gtest.h>

#include <QImage>

#include <algorithm>
#include <memory>
#include <vector>

#include "pack/Kel_Plot.h"

std::unique_ptr<TKel_Plot> Plot_Test_Make(int W, int H);
std::unique_ptr<TKel_Plot> Plot_Test_Mapping_Plot();

namespace {

// The 600 x 400 mapping plot (Xorg 51, Yorg 325, Lg_X 539, Lg_Y 310; column =
// nearest(x / 2) + 51, row = 325 - nearest(y / 2)) with curve 1 of Count points at
// x = 0, 2, 4 ...: point p on column 50 + p. Y of gate j = Slope x j.
struct CursorPlot {
  std::unique_ptr<TKel_Plot> P = Plot_Test_Mapping_Plot();
  std::vector<double> X;
  explicit CursorPlot(int Count = 540, double First_X = 0) {
    for (int i = 0; i < Count; ++i) X.push_back(First_X + 2.0 * i);
    P->Plot_Initialize(X, Count, 1, clRed);
  }
  void Update(double Slope) {
    std::vector<double> Y;
    for (std::size_t j = 1; j <= X.size(); ++j) Y.push_back(Slope * static_cast<double>(j));
    P->Update_Curve_And_Cursor(Y, 1);
  }
  void Click(TMouseButton B, int X_, int Y_) {
    P->MouseMove(0, X_, Y_);
    P->MouseDown(B, 0, X_, Y_);
    P->MouseUp(B, 0, X_, Y_);
  }
};

TEST(KelPlotCursors, AddTakesTheFirstFreeSlotAndRefusesAFifth) {
  CursorPlot C;
  for (int k = 1; k <= 4; ++k) EXPECT_EQ(C.P->Add_New_Cursor(1, 10 * k, 8, clBlue), k);
  EXPECT_EQ(C.P->Add_New_Cursor(1, 50, 8, clBlue), 0);
  EXPECT_EQ(C.P->Nb_Cursors(), 4);
  EXPECT_EQ(C.P->mbLeft_Cursor(), 1);
  EXPECT_EQ(C.P->mbRight_Cursor(), 2);

  C.P->Remove_Cursor(2);
  EXPECT_EQ(C.P->Nb_Cursors(), 3);
  EXPECT_EQ(C.P->Cursors[2].Size, 0);
  // The free slot is taken; cursors 3 and 4 keep their places.
  EXPECT_EQ(C.P->Add_New_Cursor(1, 77, 8, clLime), 2);
  EXPECT_EQ(C.P->Cursors[2].On_Gate, 77);
  EXPECT_EQ(C.P->Cursors[3].On_Gate, 30);
  EXPECT_EQ(C.P->Cursors[4].On_Gate, 40);
  EXPECT_EQ(C.P->Cursors[3].Color, clBlue);
  EXPECT_EQ(C.P->Nb_Cursors(), 4);

  C.P->Remove_Cursor(2);
  C.P->Remove_Cursor(2);  // already free: nothing
  EXPECT_EQ(C.P->Nb_Cursors(), 3);
  EXPECT_EQ(C.P->Add_New_Cursor(17, 1, 8, clLime), 0);  // no such curve
}

TEST(KelPlotCursors, RemovingACursorKeepsTheButtonsOnCursorsInUse) {
  struct Case {
    std::vector<int> In_Use;
    int Left, Right, Removed;
    int Left_After, Right_After;
  };
  const Case Cases[] = {
      {{1, 2}, 1, 2, 2, 1, 1},           // lowered to the remaining count
      {{1, 2, 3}, 3, 2, 3, 2, 2},        // the highest one goes: lowered to 2
      {{1, 2, 3}, 1, 3, 1, 2, 3},        // nothing below: the lowest in use
      {{1, 2, 3, 4}, 2, 4, 3, 2, 4},     // bindings on other cursors stay
      {{1}, 1, 0, 1, 1, 0},              // no cursor left: bindings untouched
  };
  for (const auto& c : Cases) {
    CursorPlot C;
    for (int k = 1; k <= 4; ++k) C.P->Add_New_Cursor(1, k, 8, clBlue);
    for (int k = 4; k >= 1; --k)
      if (std::find(c.In_Use.begin(), c.In_Use.end(), k) == c.In_Use.end()) C.P->Remove_Cursor(k);
    C.P->SetmbLeft_Cursor(c.Left);
    C.P->SetmbRight_Cursor(c.Right);
    C.P->Remove_Cursor(c.Removed);
    EXPECT_EQ(C.P->mbLeft_Cursor(), c.Left_After) << c.Removed;
    EXPECT_EQ(C.P->mbRight_Cursor(), c.Right_After) << c.Removed;
  }
}

TEST(KelPlotCursors, MarksFollowTheCurveAndAreErasedBeforeEachUpdate) {
  CursorPlot C;
  ASSERT_EQ(C.P->Add_New_Cursor(1, 100, 8, clBlue), 1);  // point 100: column 150
  EXPECT_FALSE(C.P->Cursors[1].Plotted);                  // drawn by the next update
  C.Update(1);                                            // gate 100 at y 100: row 275
  EXPECT_EQ(C.P->Cursors[1].Xpixel, 150);
  EXPECT_EQ(C.P->Cursors[1].Ypixel, 275);
  EXPECT_TRUE(C.P->Cursors[1].Plotted);
  EXPECT_EQ(C.P->Canvas()->Pixel(150 - 8, 275 + 8), clBlue);
  C.Update(2);  // y 200: row 225
  EXPECT_EQ(C.P->Cursors[1].Ypixel, 225);
  EXPECT_EQ(C.P->Canvas()->Pixel(150 - 8, 225 + 8), clBlue);
  EXPECT_EQ(C.P->Canvas()->Pixel(150 - 8, 275 + 8), C.P->Color_Ground());

  C.P->Move_Cursor_At_Gate(1, 20);
  EXPECT_EQ(C.P->Cursors[1].Xpixel, 70);
  EXPECT_EQ(C.P->Cursors[1].Ypixel, 325 - 20);
  C.P->Remove_Cursor(1);
  // The mark is gone; the curve it lay on (along one of its diagonals) is whole.
  EXPECT_EQ(C.P->Canvas()->Pixel(70 + 8, 305 + 8), C.P->Color_Ground());
  EXPECT_EQ(C.P->Canvas()->Pixel(70 - 8, 305 - 8), C.P->Color_Ground());
  EXPECT_EQ(C.P->Canvas()->Pixel(70 - 8, 305 + 8), C.P->XY_Curves[1].Color);
  EXPECT_EQ(C.P->Canvas()->Pixel(70 + 8, 305 - 8), C.P->XY_Curves[1].Color);
}

// The window sets a drawn curve up again (new scale, new depths) without removing it
// first: its polyline and the marks on it must go, the grid must stay whole, and the
// curve takes the next number.
TEST(KelPlotCursors, InitialisingADrawnCurveAgainErasesItAndItsMarks) {
  CursorPlot C;  // grid shown (the default)
  const QImage Empty = C.P->Image().copy();
  C.P->Add_New_Cursor(1, 100, 8, clBlue);
  C.Update(1);
  ASSERT_TRUE(C.P->XY_Curves[1].Plotted);
  ASSERT_TRUE(C.P->Cursors[1].Plotted);
  const int Next = C.P->Next_Free_Curve();

  // The first 300 depths only: point p is still on column 50 + p.
  C.P->Plot_Initialize(C.X, 300, 1, clLime);
  EXPECT_EQ(C.P->Image(), Empty);
  EXPECT_FALSE(C.P->XY_Curves[1].Plotted);
  EXPECT_FALSE(C.P->Cursors[1].Plotted);
  EXPECT_EQ(C.P->XY_Curves[1].Nb_Points, 300);
  EXPECT_EQ(C.P->XY_Curves[1].Color, clLime);
  EXPECT_EQ(C.P->Next_Free_Curve(), Next + 1);
  EXPECT_EQ(C.P->Cursors[1].On_Gate, 100);
  EXPECT_EQ(C.P->Cursors[1].Xpixel, 150);

  // Fewer points than the cursor's gate: the cursor goes to the last point, 50
  // (column 100), and comes back with the next update in the curve's new colour.
  C.P->Plot_Initialize(C.X, 50, 1, clLime);
  EXPECT_EQ(C.P->Cursors[1].On_Gate, 50);
  EXPECT_EQ(C.P->Cursors[1].Xpixel, 100);
  C.X.resize(50);
  C.Update(1);  // gate 50 at y 50: row 325 - 25 = 300
  EXPECT_EQ(C.P->Canvas()->Pixel(100 - 8, 300 + 8), clBlue);
  EXPECT_EQ(C.P->Canvas()->Pixel(C.P->XY_Curves[1].XY_Pixels[10].X, C.P->XY_Curves[1].XY_Pixels[10].Y), clLime);
}

TEST(KelPlotCursors, MovedMarksLeaveTheGridWholeAfterTheNextUpdate) {
  CursorPlot C;
  C.P->Add_New_Cursor(1, 100, 30, clBlue);  // a large mark that crosses grid lines
  C.Update(1);
  for (int Gate : {101, 102, 150, 203, 260, 300}) C.P->Move_Cursor_At_Gate(1, Gate);
  C.Update(1);
  CursorPlot Fresh;
  Fresh.P->Add_New_Cursor(1, 300, 30, clBlue);
  Fresh.Update(1);
  EXPECT_EQ(C.P->Image(), Fresh.P->Image());
}

TEST(KelPlotCursors, GateIsTheIndexInTheDataWhenTheAxisStartsLater) {
  CursorPlot C(540, -4);  // -4 and -2 lie left of the axis: Indice_First 3
  ASSERT_EQ(C.P->XY_Curves[1].Indice_First, 3);
  C.P->Add_New_Cursor(1, 10, 8, clBlue);
  C.Update(2);  // gate 10: y 20, row 315; it is point 8, column 58
  EXPECT_EQ(C.P->Cursors[1].Xpixel, 58);
  EXPECT_EQ(C.P->Cursors[1].Ypixel, 315);
  C.P->Place_Cursor_At_Mouse_Depth(1, 100, 0);  // point nearest(537 x 49 / 537) + 1 = 50
  EXPECT_EQ(C.P->Cursors[1].On_Gate, 52);
}

TEST(KelPlotCursors, MouseButtonsPlaceGrabAndDragTheirCursors) {
  CursorPlot C;
  C.P->Add_New_Cursor(1, 100, 8, clBlue);  // left button, column 150
  C.P->Add_New_Cursor(1, 300, 8, clLime);  // right button, column 350
  C.Update(1);
  const auto& K1 = C.P->Cursors[1];
  const auto& K2 = C.P->Cursors[2];

  C.Click(mbLeft, 165, 275);  // 15 pixels beside: the cursor jumps to point 115
  EXPECT_EQ(K1.On_Gate, 115);
  EXPECT_EQ(K1.Xpixel, 165);
  EXPECT_EQ(K2.On_Gate, 300);

  C.P->MouseMove(0, 170, 260);
  C.P->MouseDown(mbLeft, 0, 170, 260);  // 5 beside, 7 above: grabbed, not moved
  EXPECT_EQ(C.P->Mouse_Over_Cursor(), 1);
  EXPECT_EQ(K1.On_Gate, 115);
  C.P->MouseMove(ssLeft, 200, 100);  // dragged to column 200, whatever the height
  EXPECT_EQ(K1.On_Gate, 150);
  C.P->MouseUp(mbLeft, 0, 200, 100);
  EXPECT_EQ(C.P->Mouse_Over_Cursor(), 0);
  C.P->MouseMove(0, 250, 100);  // released: no longer follows
  EXPECT_EQ(K1.On_Gate, 150);

  C.Click(mbLeft, 200, 200);  // its column (mark at row 250), 50 above: nothing
  EXPECT_EQ(K1.On_Gate, 150);
  EXPECT_EQ(C.P->Mouse_Over_Cursor(), 0);

  C.Click(mbRight, 400, 275);  // the right button moves cursor 2 only
  EXPECT_EQ(K2.On_Gate, 350);
  EXPECT_EQ(K1.On_Gate, 150);
  C.Click(mbMiddle, 450, 275);
  EXPECT_EQ(K2.On_Gate, 350);
  C.Click(mbLeft, 450, 10);  // above the plot area: nothing
  EXPECT_EQ(K1.On_Gate, 150);
}

TEST(KelPlotCursors, ClicksBeyondTheCurveTakeItsEnds) {
  CursorPlot C(251);  // columns 51 .. 301
  C.P->Add_New_Cursor(1, 100, 8, clBlue);
  C.Update(1);
  C.Click(mbLeft, 400, 300);  // right of the last point
  EXPECT_EQ(C.P->Cursors[1].On_Gate, 251);
  EXPECT_EQ(C.P->Cursors[1].Xpixel, 301);
  C.Click(mbLeft, 20, 300);  // left of the first point
  EXPECT_EQ(C.P->Cursors[1].On_Gate, 1);
  EXPECT_EQ(C.P->Cursors[1].Xpixel, 51);
}

// ---- scale dragging

// 361 x 400 with labels off: Xorg 51, Lg_X 361 - 51 - 10 = 300, Yorg 325, Lg_Y 310.
std::unique_ptr<TKel_Plot> Scale_Plot() {
  auto P = Plot_Test_Make(361, 400);
  P->SetShow_X_Value_Label(false);
  P->SetShow_Y_Value_Label(false);
  P->SetMovable_X_Scale(true);
  P->SetMovable_Y_Scale(true);
  auto& R = P->XY_Curves[1];
  R.Vmin_X = 200;
  R.Range_X = 100;
  R.Scale_X_Range = 100;
  R.Scale_X_Min = 0;
  R.Scale_X_Max = 1000;
  R.Vmin_Y = 0;
  R.Range_Y = 200;
  R.Scale_Y_Range = 310;
  R.Scale_Y_Min = -1000;
  R.Scale_Y_Max = 1000;
  P->Resize();
  return P;
}

TEST(KelPlotScales, DraggingTheXBandShiftsTheMinimumWithinItsLimits) {
  auto P = Scale_Plot();
  ASSERT_EQ(P->Lg_Axe_X(), 300);
  int Changed = 0;
  P->On_X_Scale_Changed = [&](TObject*) { ++Changed; };
  P->MouseMove(0, 100, 350);  // below the X axis
  EXPECT_EQ(P->Mouse_Over_Object(), 1 | 0x20);
  P->MouseDown(mbLeft, 0, 100, 350);
  EXPECT_TRUE(P->Sliding_X_Active());
  P->MouseMove(ssLeft, 130, 350);  // 30 px x 100 / 300 = 10
  EXPECT_DOUBLE_EQ(P->XY_Curves[1].Vmin_X, 190);
  P->MouseMove(ssLeft, 1000, 350);  // would be -90: held at Scale_X_Min
  EXPECT_DOUBLE_EQ(P->XY_Curves[1].Vmin_X, 0);
  P->MouseMove(ssLeft, -2300, 350);  // would be 1000: held at Scale_X_Max - Scale_X_Range
  EXPECT_DOUBLE_EQ(P->XY_Curves[1].Vmin_X, 900);
  EXPECT_EQ(Changed, 0);
  P->MouseUp(mbLeft, 0, -2300, 350);
  P->MouseUp(mbLeft, 0, -2300, 350);
  EXPECT_EQ(Changed, 1);
  EXPECT_FALSE(P->Sliding_X_Active());
  // A plain click on the band fires it too.
  P->MouseMove(0, 100, 350);
  P->MouseDown(mbLeft, 0, 100, 350);
  P->MouseUp(mbLeft, 0, 100, 350);
  EXPECT_EQ(Changed, 2);
}

TEST(KelPlotScales, DraggingTheYBandLeavesTheNewMinimumInTheReferenceCurve) {
  auto P = Scale_Plot();
  double Seen = 0;
  int Changed = 0;
  P->On_Y_Scale_Changed = [&](TObject* S) {
    ++Changed;
    Seen = static_cast<TKel_Plot*>(S)->XY_Curves[1].Vmin_Y;
  };
  P->MouseMove(0, 20, 200);  // left of the Y axis
  EXPECT_EQ(P->Mouse_Over_Object(), 1 | 0x40);
  P->MouseDown(mbLeft, 0, 20, 200);
  P->MouseMove(ssLeft, 20, 180);  // 20 px up x 310 / 310
  P->MouseUp(mbLeft, 0, 20, 180);
  EXPECT_EQ(Changed, 1);
  EXPECT_DOUBLE_EQ(Seen, -20);
  EXPECT_EQ(P->Lg_Axe_Y(), 310);
}

TEST(KelPlotScales, DoubleClickResetsTheYScaleAndSwallowsTheSecondPress) {
  auto P = Scale_Plot();
  int Changed = 0, Dbl = 0;
  P->On_Y_Scale_Changed = [&](TObject*) { ++Changed; };
  P->On_Y_Scale_DblClick = [&](TObject*) { ++Dbl; };
  P->XY_Curves[1].Range_Y = 200;  // a velocity plot of 200 mm/s
  P->MouseMove(0, 20, 200);
  P->MouseDown(mbLeft, 0, 20, 200);  // first press: starts a drag
  P->MouseUp(mbLeft, 0, 20, 200);
  P->DblClick();
  EXPECT_DOUBLE_EQ(P->XY_Curves[1].Vmin_Y, -100);
  P->MouseDown(mbLeft, ssLeft | ssDouble, 20, 200);  // second press: ignored
  EXPECT_FALSE(P->Sliding_Y_Active());
  P->MouseUp(mbLeft, 0, 20, 200);
  EXPECT_EQ(Dbl, 1);
  EXPECT_EQ(Changed, 1);
  P->MouseDown(mbLeft, 0, 20, 200);  // the guard lasts one press
  EXPECT_TRUE(P->Sliding_Y_Active());
}

TEST(KelPlotScales, DoubleClickOnTheXBandGoesBackToItsMinimum) {
  auto P = Scale_Plot();
  int Dbl = 0;
  P->On_X_Scale_DblClick = [&](TObject*) { ++Dbl; };
  P->MouseMove(0, 100, 350);
  P->DblClick();
  EXPECT_DOUBLE_EQ(P->XY_Curves[1].Vmin_X, 0);
  EXPECT_EQ(Dbl, 1);
  P->SetMovable_X_Scale(false);  // a fixed scale ignores double clicks
  P->XY_Curves[1].Vmin_X = 200;
  P->DblClick();
  EXPECT_DOUBLE_EQ(P->XY_Curves[1].Vmin_X, 200);
}

}  // namespace
