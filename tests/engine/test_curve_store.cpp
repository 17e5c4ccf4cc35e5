// Display curve store: clearing, declaring, the Status word, values and redraw.
#include <cmath>
#include <limits>

#include "test_graph_support.h"

using namespace Kel_Init_Graph;
using namespace Orva_Data;

namespace {

using Curve_Store = Graph_Test;

std::vector<double> Ramp(int N, double Step = 1.0) {
  std::vector<double> V(N);
  for (int i = 0; i < N; ++i) V[i] = Step * (i + 1);
  return V;
}

TEST_F(Curve_Store, Clear_Resets_Channel_Status_And_Index_Tables) {
  for (int Nf = 1; Nf <= 20; ++Nf) {
    Orva_Curves[Nf].Channel = 3;
    Orva_Curves[Nf].Status = 0xFFFFFFFF;
    Orva_Curves[Nf].Y[5] = 7.5;
  }
  First_Orva_Curve.fill(4);
  Nb_Curves_For_Channel.fill(2);
  Clear_Orva_Curves();
  for (int Nf = 1; Nf <= 20; ++Nf) {
    EXPECT_EQ(Orva_Curves[Nf].Channel, 0);
    EXPECT_EQ(Orva_Curves[Nf].Status, 0u);
    EXPECT_EQ(Orva_Curves[Nf].Y[5], 7.5);  // only the values change between set-ups
  }
  for (int Ch = 1; Ch <= 16; ++Ch) {
    EXPECT_EQ(First_Orva_Curve[Ch], 0);
    EXPECT_EQ(Nb_Curves_For_Channel[Ch], 0);
  }
}

TEST_F(Curve_Store, Declare_Fills_The_Record_And_Its_Plot_Curve) {
  // Plot 1 over depths 5 .. 23 mm (the ten gates of the fixture).
  Ref(1).Vmin_X = 5;
  Ref(1).Range_X = 18;
  Plot(1)->Resize();
  Orva_Curves[4].Status = 1u << 2;  // bits already set stay set
  const int First_Free = Plot(1)->Next_Free_Curve();
  EXPECT_EQ(Declare_Orva_Curve(4, 2, 10, Plot(1), 0x00FF00, std::span<const double>(Depths).subspan(1, 10)), 4);
  const TOrva_Curves& C = Orva_Curves[4];
  EXPECT_EQ(C.Channel, 2);
  EXPECT_EQ(C.Nb_Values, 10);
  EXPECT_EQ(C.Kel_Plot, Plot(1));
  EXPECT_EQ(C.No_Curve_Kel_Plot, First_Free);
  EXPECT_EQ(C.Color, 0x00FF00);
  EXPECT_EQ(C.Status, (1u << 2) | 3u);
  EXPECT_EQ(Plot(1)->Next_Free_Curve(), First_Free + 1);
  const auto& Pc = Plot(1)->XY_Curves[First_Free];
  EXPECT_EQ(Pc.Nb_Points, 10);  // every gate lies on the axis
  EXPECT_EQ(Pc.Indice_First, 1);
  EXPECT_EQ(Pc.Color, 0x00FF00);
  EXPECT_EQ(Pc.XY_Pixels[1].X, Plot(1)->Xorg());
  EXPECT_EQ(Pc.XY_Pixels[10].X, Plot(1)->Xorg() + Plot(1)->Lg_Axe_X());
}

TEST_F(Curve_Store, Declare_Is_Clamped_To_The_Store) {
  const std::vector<double> X = Ramp(5000);
  // Records 0 and 21 do not exist: nothing is written.
  EXPECT_EQ(Declare_Orva_Curve(0, 1, 10, nullptr, 1, X), 0);
  EXPECT_EQ(Declare_Orva_Curve(21, 1, 10, nullptr, 1, X), 0);
  for (int Nf = 1; Nf <= 20; ++Nf) EXPECT_EQ(Orva_Curves[Nf].Status, 0u);
  // More values than a record holds, or than X values given: cut.
  EXPECT_EQ(Declare_Orva_Curve(20, 1, 5000, nullptr, 1, X), 20);
  EXPECT_EQ(Orva_Curves[20].Nb_Values, 2048);
  EXPECT_EQ(Declare_Orva_Curve(1, 1, 100, nullptr, 1, std::span<const double>(X).first(30)), 1);
  EXPECT_EQ(Orva_Curves[1].Nb_Values, 30);
  EXPECT_EQ(Declare_Orva_Curve(2, 1, -4, nullptr, 1, X), 2);
  EXPECT_EQ(Orva_Curves[2].Nb_Values, 0);
  // A record set up with a count beyond the table (as a damaged file may leave it)
  // still writes and shows at most 2048 values.
  Orva_Curves[3].Nb_Values = 100000;
  EXPECT_EQ(Write_Orva_Curve(3, X), 2048);
  EXPECT_EQ(Orva_Curve_Values(3).size(), 2048u);
  EXPECT_EQ(Write_Orva_Curve(21, X), 0);
  EXPECT_TRUE(Orva_Curve_Values(0).empty());
}

TEST_F(Curve_Store, Status_Bits) {
  // Redrawn only with bits 0 (in use) and 1 (displayed) both set.
  const struct {
    std::uint32_t Status;
    bool Redraw;
  } Cases[] = {{0, false}, {1, false}, {2, false}, {3, true}, {7, true}, {0xFFFFFFFC, false}};
  for (const auto& K : Cases) {
    Orva_Curves[5].Status = K.Status;
    EXPECT_EQ(Orva_Curve_To_Redraw(5), K.Redraw) << K.Status;
  }
  EXPECT_FALSE(Orva_Curve_To_Redraw(21));

  Orva_Curves[5].Status = 3;
  Orva_Curves[5].Nb_Values = 4;
  EXPECT_EQ(Write_Orva_Curve(5, Ramp(10)), 4);  // new data for the time filters: bit 2
  EXPECT_EQ(Orva_Curves[5].Status, 7u);
  EXPECT_TRUE(Orva_Curve_New_Data(5));
  EXPECT_EQ(Orva_Curves[5].Y[4], 4.0);
  EXPECT_EQ(Orva_Curves[5].Y[5], 0.0);
  EXPECT_TRUE(Orva_Curve_To_Redraw(5));
  EXPECT_FALSE(Orva_Curve_New_Data(6));
  Set_Orva_Curve_New_Data(6);
  EXPECT_EQ(Orva_Curves[6].Status, 4u);
  Set_Orva_Curve_New_Data(21);  // no such record: nothing
}

TEST_F(Curve_Store, Channel_Bookkeeping) {
  EXPECT_EQ(Set_Channel_Curves(1, 1, 3), 3);
  EXPECT_EQ(Set_Channel_Curves(2, 4, 3), 3);
  EXPECT_EQ(First_Orva_Curve[2], 4);
  EXPECT_EQ(Nb_Curves_For_Channel[2], 3);
  // The records of a channel stay within 1..20.
  EXPECT_EQ(Set_Channel_Curves(16, 19, 5), 2);
  EXPECT_EQ(Nb_Curves_For_Channel[16], 2);
  EXPECT_EQ(Set_Channel_Curves(3, 0, 4), 0);  // no curve
  EXPECT_EQ(Set_Channel_Curves(0, 1, 1), -1);
  EXPECT_EQ(Set_Channel_Curves(17, 1, 1), -1);
  EXPECT_EQ(Set_Channel_Curves(4, 21, 1), -1);
  EXPECT_EQ(First_Orva_Curve[4], 0);
}

TEST_F(Curve_Store, Redraw_Draws_Displayed_Records_Only_And_Keeps_Rows_On_The_Axis) {
  TKel_Plot* P = Plot(1);
  Ref(1).Vmin_X = 5;
  Ref(1).Range_X = 18;
  Ref(1).Vmin_Y = 0;
  Ref(1).Range_Y = 0;  // a zero range (as a data file may hold) is taken as 1
  P->Resize();
  const auto X = std::span<const double>(Depths).subspan(1, 10);
  Declare_Orva_Curve(1, 1, 10, P, 0x0000FF, X);
  Declare_Orva_Curve(2, 1, 10, P, 0x00FF00, X);
  Orva_Curves[2].Status &= ~St_Displayed;  // in use, not displayed
  const double Inf = std::numeric_limits<double>::infinity();
  const std::vector<double> Y = {0.5, std::nan(""), Inf, -Inf, 1e300, -1e300, 0, 1, 0.25, 0.75};
  Write_Orva_Curve(1, Y);
  Write_Orva_Curve(2, Y);
  Redraw_Orva_Curves();

  const auto& C1 = P->XY_Curves[Orva_Curves[1].No_Curve_Kel_Plot];
  const auto& C2 = P->XY_Curves[Orva_Curves[2].No_Curve_Kel_Plot];
  EXPECT_TRUE(C1.Plotted);
  EXPECT_FALSE(C2.Plotted);
  EXPECT_EQ(C2.XY_Pixels[1].Y, -1);  // rows never computed
  const int Top = P->Yorg() - P->Lg_Axe_Y() + 1, Bottom = P->Yorg();
  // Row = Yorg - nearest(Lg_Axe_Y x y / 1), held within the axis.
  EXPECT_EQ(C1.XY_Pixels[1].Y, P->Yorg() - static_cast<int>(std::nearbyint(P->Lg_Axe_Y() * 0.5)));
  EXPECT_EQ(C1.XY_Pixels[3].Y, Top);      // +infinity: top edge
  EXPECT_EQ(C1.XY_Pixels[4].Y, Bottom);   // -infinity: bottom edge
  EXPECT_EQ(C1.XY_Pixels[5].Y, Top);      // huge
  EXPECT_EQ(C1.XY_Pixels[6].Y, Bottom);
  for (int i = 1; i <= 10; ++i) {
    EXPECT_GE(C1.XY_Pixels[i].Y, Top);
    EXPECT_LE(C1.XY_Pixels[i].Y, Bottom);
  }
  // The curve is on the plot: the pixel of gate 9 has the record's colour.
  EXPECT_EQ(P->Canvas()->Pixel(C1.XY_Pixels[9].X, C1.XY_Pixels[9].Y), 0x0000FF);
}

}  // namespace
