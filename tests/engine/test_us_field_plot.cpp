// Beam-field tool on the plots: the lateral profile growing point by point, the
// -6 dB arrow, and the links the acquisition loop and the plot set-up call.
#include <memory>

#include "test_graph_support.h"
#include "test_us_field_fixture.h"

using namespace Orva_Data;
using namespace Us_Field;

class Us_Field_Plot_Test : public Us_Field_Test {
 protected:
  void SetUp() override {
    Us_Field_Test::SetUp();
    for (int i = 1; i <= 2; ++i) {
      Plots[i] = std::make_unique<TKel_Plot>(nullptr);
      Plots[i]->SetParent(Graph_Test_Host());
      Plots[i]->Font()->SetHeight(-11);
      Plots[i]->SetBounds(0, 0, 400, 300);
      Profil_Plot[i] = Plots[i].get();
    }
  }
  void TearDown() override {
    Profil_Plot.fill(nullptr);
    Us_Field_Test::TearDown();
  }
  // Reference scale of plot i.
  static void Scale(TKel_Plot* P, double Vmin_X, double Range_X) {
    auto& R = P->XY_Curves[P->Ref_Curve()];
    R.Vmin_X = Vmin_X;
    R.Range_X = Range_X;
    R.Vmin_Y = 0;
    R.Range_Y = 1;
    P->Resize();
  }
  std::unique_ptr<TKel_Plot> Plots[3];
};

// As the plot set-up leaves plot 2 in slice measurement: the slice's positions
// declared, no point drawn yet. Each press adds one point.
TEST_F(Us_Field_Plot_Test, The_Lateral_Profile_Grows_By_One_Point_Per_Press) {
  Scan_Of(3);
  USF_Slice_Depth = 30;
  Usf_Ini_Measure();
  ASSERT_EQ(Usf_Add_Slice(), 0);
  TKel_Plot* P2 = Profil_Plot[2];
  Scale(P2, -1, 2);
  P2->Plot_Initialize(std::span<const double>(Usf_Xpos).subspan(1, 3), 3, 1, 0x00FF00);
  P2->XY_Curves[1].Nb_Points = 0;
  const double Amps[] = {200, 400, 100};
  for (int c = 1; c <= 3; ++c) {
    Usf_Amp[c] = Amps[c - 1];
    Usf_Add_Point();
    EXPECT_EQ(P2->XY_Curves[1].Nb_Points, c);
  }
  // Relative to the largest (400): point 2 is on the top row, point 1 halfway.
  const auto& Px = P2->XY_Curves[1].XY_Pixels;
  EXPECT_LT(Px[2].Y, Px[1].Y);
  EXPECT_LT(Px[1].Y, Px[3].Y);
  EXPECT_EQ(Usf_Mode, 2);
}

// The arrow's shaft runs at half height from 10 pixels right of the left edge to 10
// pixels left of the right edge, in blue ($FF0000); a width of 0 draws nothing.
TEST_F(Us_Field_Plot_Test, The_Minus_6_dB_Width_Is_Drawn_As_An_Arrow) {
  TKel_Plot* P1 = Profil_Plot[1];
  Scale(P1, -3, 6);
  Depth_6dB_N = -1;
  Depth_6dB_P = 2;
  const int Lg = P1->Lg_Axe_X();
  // Columns of -1 and 2 mm on -3 .. 3 mm: a third and five sixths of the axis.
  const int xN = P1->Xorg() + static_cast<int>(Round(2.0 * Lg / 6)), xP = P1->Xorg() + static_cast<int>(Round(5.0 * Lg / 6));
  const int y = P1->Yorg() - static_cast<int>(Round(P1->Lg_Axe_Y() * 0.5));
  const int Mid = (xN + xP) / 2;
  const TColor Before = P1->Canvas()->Pixel(Mid, y), Inside = P1->Canvas()->Pixel(xN + 5, y + 1);
  ASSERT_NE(Before, TColor(0xFF0000));

  Width_6dB = 0;
  Usf_Show_Width_6dB();
  EXPECT_EQ(P1->Canvas()->Pixel(Mid, y), Before);

  Width_6dB = 300;
  Usf_Show_Width_6dB();
  EXPECT_EQ(P1->Canvas()->Pixel(Mid, y), TColor(0xFF0000));
  EXPECT_EQ(P1->Canvas()->Pixel(xN + 10, y), TColor(0xFF0000));
  EXPECT_EQ(P1->Canvas()->Pixel(xN + 5, y + 1), Inside);  // inside the arrow head
}

TEST_F(Us_Field_Plot_Test, Install_Services_Links_The_Tool_Into_The_Engine) {
  Install_Services();
  // The loop's live amplitude: the largest echo (A/D units) scaled to uV, never negative.
  Scan_Of(3);
  USF_Slice_Depth = 30;
  Usf_Ini_Measure();
  ASSERT_EQ(Usf_Add_Slice(), 0);
  ASSERT_GT(Usf_Cst_AD_uv, 0);
  Engine_Services::Acq_Links.Usf_Point_Amplitude(100);
  EXPECT_DOUBLE_EQ(Usf_Amp[1], 100 * Usf_Cst_AD_uv);
  Engine_Services::Acq_Links.Usf_Point_Amplitude(-5);
  EXPECT_EQ(Usf_Amp[1], 0);
  EXPECT_EQ(Usf_Remove_Slice_if_Exist(-30), 1);

  // The plot set-up's divergence and attenuation, the loop's drawing of them.
  std::int64_t At = 0;
  for (int k = 1; k <= 3; ++k) At = Put_Slice(At, 10 * k, 100 * k, {k * 100, k * 200});
  Scale(Profil_Plot[1], 0, 1);
  Engine_Services::Links.Usf_Compute_Attenuation();
  EXPECT_EQ(Usf_Nb_Coupes, 3);
  EXPECT_NEAR(Usf_Xpos[1], 20 * std::log10(3.0), 1e-9);  // peaks 200, 400, 600
  const auto& R = Profil_Plot[1]->XY_Curves[Profil_Plot[1]->Ref_Curve()];
  EXPECT_NEAR(R.Range_X, 20 * std::log10(3.0), 1e-9);
  EXPECT_DOUBLE_EQ(R.Vmin_Y, 10);
  EXPECT_DOUBLE_EQ(R.Range_Y, 20);
  Engine_Services::Links.Usf_Compute_Div();
  EXPECT_DOUBLE_EQ(R.Range_X, 3.0);  // 0.01 x the widest, 300
  EXPECT_DOUBLE_EQ(R.Vmin_X, -1.5);
  EXPECT_DOUBLE_EQ(R.Range_Y, 30);
  Engine_Services::Acq_Links.Usf_Draw_Slices(3);  // draws without fault
}
