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
