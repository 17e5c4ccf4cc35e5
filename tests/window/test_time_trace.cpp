// The sweeping time trace of plot 2 (Affi_Kel.Plot_Ft_Line): one point per column,
// values held on the scale, the wrap that opens a new sweep, the previous sweep
// wiped just ahead of the new one, and the playback rules.
#include <gtest/gtest.h>

#include <QApplication>
#include <cmath>
#include <cstdlib>

#include "window_test_app.h"
#include "engine/Kel_Init_Graph.h"
#include "pack/Kel_Plot.h"
#include "state/Orva_Data.h"
#include "window/Affi_Kel.h"

using namespace Orva_Data;
namespace G = Kel_Init_Graph;

namespace {

constexpr TColor Red = 0x0000FF;

class TimeTrace : public ::testing::Test {
 protected:
  void SetUp() override {
    Window_Test_App();
    Plot = new TKel_Plot(nullptr);
    Plot->SetBounds(0, 0, 600, 400);
    auto& R = Plot->XY_Curves[static_cast<std::size_t>(Plot->Ref_Curve())];
    R.Vmin_Y = -100;
    R.Range_Y = 200;
    Plot->Resize();
    Saved_Plot = Profil_Plot[2];
    Profil_Plot[2] = Plot;
    G::Reserve_Ft_Buffers(1, Plot->Lg_Axe_X());
    Ptr_Mem_Pro = nullptr;  // time of the record: 0 ms; the sweep origin moves instead
    Measured_Data = 33;
    Aliasing_Ctrl_1 = 0;
    Cine_Mode = false;
    FT_Time_Scale = 1000;
    Ft_Nb_Draw = Ft_Nb_Erase = 0;
    Xt_Ofs = 0;
    Orva_Curves[1].Nb_Values = 10;
    Orva_Curves[1].Color = Red;
    Orva_Cursors[1].Orva_Curve = 1;
  }
  void TearDown() override {
    G::Release_Ft_Buffers(1);
    Profil_Plot[2] = Saved_Plot;
    Orva_Cursors[1].Orva_Curve = -1;
    delete Plot;
  }
  // A point of the trace at the fraction F of the time axis with value V at gate 5.
  void Point(double F, double V) {
    Orva_Curves[1].Y[5] = V;
    Xt_Ofs = -F * FT_Time_Scale;
    Affi_Kel::Plot_Ft_Line(2, 1, 5);
  }
  int Row(double V) const { return Plot->Yorg() - int(std::nearbyint(Plot->Lg_Axe_Y() * (V + 100) / 200)); }
  int Column(double F) const { return Plot->Xorg() + int(std::nearbyint(Plot->Lg_Axe_X() * F)); }
  TColor Pixel(int X, int Y) { return Plot->Canvas()->Pixel(X, Y); }

  TKel_Plot* Plot = nullptr;
  TKel_Plot* Saved_Plot = nullptr;
};

}  // namespace

TEST_F(TimeTrace, FirstSweepDrawsOnePointPerColumn) {
  Point(0.0, 50);
  EXPECT_EQ(Ft_Nb_Draw, 1);  // the first point is only kept
  Point(0.5, 50);
  EXPECT_EQ(Ft_Nb_Draw, 2);
  EXPECT_EQ(Pixel(Column(0.25), Row(50)), Red);
  Point(0.5, 80);  // same column: dropped
  EXPECT_EQ(Ft_Nb_Draw, 2);
}

TEST_F(TimeTrace, ValuesBeyondTheScaleStayOnItsEdges) {
  Point(0.0, 50);
  Point(0.5, 1000);
  int X = 0, Y = 0;
  ASSERT_TRUE(G::Ft_Read_Point(1, Ptr_Draw[1], X, Y));
  EXPECT_EQ(X, Column(0.5));
  EXPECT_EQ(Y, Plot->Yorg() - Plot->Lg_Axe_Y());
  Point(0.75, -1000);
  ASSERT_TRUE(G::Ft_Read_Point(1, Ptr_Draw[1], X, Y));
  EXPECT_EQ(Y, Plot->Yorg());
}

TEST_F(TimeTrace, PastTheEndANewSweepWipesThePreviousOneAhead) {
  Point(0.0, 50);
  Point(0.5, 50);
  Point(0.75, 50);
  Point(2.0, -100);  // past the right end: new sweep at the record's time
  EXPECT_EQ(Ft_Nb_Draw, 1);
  EXPECT_EQ(Ft_Nb_Erase, 2);  // the three points drawn make two old segments
  EXPECT_EQ(Xt_Ofs, 0.0);
  EXPECT_EQ(Pixel(Column(0.25), Row(50)), Red);  // still there until the new sweep reaches it
  Point(0.6, -100);
  EXPECT_EQ(Ft_Nb_Erase, 1);  // the old segment up to column 0.5 is wiped
  EXPECT_EQ(Pixel(Column(0.25), Row(50)), Plot->Color_Ground());
  EXPECT_EQ(Pixel(Column(0.625), Row(50)), Red);  // the rest waits
  EXPECT_EQ(Pixel(Column(0.3), Plot->Yorg()), Red);  // the new sweep along the bottom
}

TEST_F(TimeTrace, PlaybackNeitherWrapsNorGoesBeyondTheBlock) {
  Cine_Mode = true;
  const auto Saved_Blocks = Block_Info;
  const Integer Saved_Block = No_Block;
  Block_Info.assign(2, TBlock_Info{});
  Block_Info[1].Nb_Profiles = 3;
  No_Block = 1;
  Point(0.0, 50);
  Point(2.0, 50);  // past the end: dropped
  EXPECT_EQ(Ft_Nb_Draw, 1);
  Point(0.5, 50);
  Point(0.5, 50);  // the same column: counted, not drawn
  EXPECT_EQ(Ft_Nb_Draw, 3);
  Point(0.75, 50);  // the block's three profiles are traced
  EXPECT_EQ(Ft_Nb_Draw, 3);
  Block_Info = Saved_Blocks;
  No_Block = Saved_Block;
}

TEST_F(TimeTrace, ATraceWithoutPointListsIsSkipped) {
  Orva_Curves[1].Y[5] = 50;
  Affi_Kel::Plot_Ft_Line(2, 2, 5);
  EXPECT_EQ(Ft_Nb_Draw, 0);
}

// The steps of one call on a small plot, each row one profile: where it lands on the
// time axis (fraction F of FT_Time_Scale after the sweep origin in force before the
// call), and the counters after it.
TEST_F(TimeTrace, StepsOfASweepLive) {
  struct TStep {
    double F;
    int Nb_Draw, Nb_Erase;
    bool New_Sweep;
  };
  // Xt_Ofs starts at 0: the first profile lands past the end and opens the first
  // sweep at its own time (no old segment); then one point per column; a profile on
  // the last point's column or left of it (right after the wrap) is dropped; past the
  // end the next sweep keeps the previous one's segments to wipe, ahead of itself down
  // to the last one, which goes with the next wrap.
  const TStep Steps[] = {{5.0, 1, 0, true},   {0.25, 2, 0, false}, {0.25, 2, 0, false}, {0.5, 3, 0, false},
                         {1.5, 1, 2, true},   {0.0, 1, 2, false},  {0.3, 2, 1, false},  {0.6, 3, 1, false}};
  Xt_Ofs = 0;
  double Origin = 0;  // the sweep origin in profile time
  for (const TStep& S : Steps) {
    SCOPED_TRACE(S.F);
    const double Xt = Origin + S.F * FT_Time_Scale;
    Orva_Curves[1].Y[5] = 50;
    Xt_Ofs = -(Xt - Origin);  // the record's time is 0: the origin moves instead
    const double Before = Xt_Ofs;
    Affi_Kel::Plot_Ft_Line(2, 1, 5);
    if (S.New_Sweep) {
      EXPECT_EQ(Xt_Ofs, 0.0);  // the sweep restarts at the record's time
      Origin = Xt;
    } else {
      EXPECT_EQ(Xt_Ofs, Before);
    }
    EXPECT_EQ(Ft_Nb_Draw, S.Nb_Draw);
    EXPECT_EQ(Ft_Nb_Erase, S.Nb_Erase);
    // Every stored point lies inside the list of 4 x Lg_Axe_X bytes.
    EXPECT_TRUE(G::Ft_Point_In_Buffers(1, Ptr_Draw[1]));
  }
}

// A wipe redraws the old segments in the background colour: the plot is restored bit
// for bit where the previous sweep was.
TEST_F(TimeTrace, WipingRestoresTheBackgroundExactly) {
  const QImage Before = (*Plot->Canvas()->Target()).copy();
  Point(0.0, 50);
  Point(0.2, -80);
  Point(0.4, 90);
  Point(0.6, -20);
  Point(2.0, 0);  // new sweep, old segments kept until the new one reaches them
  EXPECT_NE((*Plot->Canvas()->Target()), Before);
  Point(3.0, 0);  // past the end again: the rest of the old sweep is wiped
  // Only the new sweep's first point is stored; nothing of the first sweep is left.
  int Differing = 0;
  const QImage After = (*Plot->Canvas()->Target());
  for (int y = 0; y < After.height(); ++y)
    for (int x = 0; x < After.width(); ++x) Differing += After.pixel(x, y) != Before.pixel(x, y);
  EXPECT_EQ(Differing, 0);
}

// The V(t) trace follows the record its cursor sits on (the corrected profile,
// curve 2, when de-aliasing shows it).
TEST_F(TimeTrace, FollowsTheCursorsRecord) {
  Aliasing_Ctrl_1 = 1;
  Orva_Curves[2].Nb_Values = 10;
  Orva_Curves[2].Color = Red;
  Orva_Cursors[1].Orva_Curve = 2;
  Orva_Curves[1].Y[5] = -50;
  Orva_Curves[2].Y[5] = 50;
  Xt_Ofs = 0;
  Affi_Kel::Plot_Ft_Line(2, 1, 5);
  Xt_Ofs = -0.5 * FT_Time_Scale;
  Affi_Kel::Plot_Ft_Line(2, 1, 5);
  int X = 0, Y = 0;
  ASSERT_TRUE(G::Ft_Read_Point(1, Ptr_Draw[1], X, Y));
  EXPECT_EQ(Y, Row(50));
}

// A zero time scale or Y range counts as 1: no division by zero, the point stays on
// the plot.
TEST_F(TimeTrace, ZeroScalesCountAsOne) {
  FT_Time_Scale = 0;
  Plot->XY_Curves[static_cast<std::size_t>(Plot->Ref_Curve())].Range_Y = 0;
  Orva_Curves[1].Y[5] = 0.5;
  Xt_Ofs = 0;
  Affi_Kel::Plot_Ft_Line(2, 1, 5);
  Xt_Ofs = -0.25;
  Affi_Kel::Plot_Ft_Line(2, 1, 5);
  int X = 0, Y = 0;
  ASSERT_TRUE(G::Ft_Read_Point(1, Ptr_Draw[1], X, Y));
  EXPECT_GE(X, Plot->Xorg());
  EXPECT_LE(X, Plot->Xorg() + Plot->Lg_Axe_X());
  EXPECT_GE(Y, Plot->Yorg() - Plot->Lg_Axe_Y());
  EXPECT_LE(Y, Plot->Yorg());
}
