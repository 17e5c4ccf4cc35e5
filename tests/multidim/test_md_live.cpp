// Live two- and three-receiver profiles: a stored record with known codes per
// receiver is decoded, the vectors rebuilt with the set-up of the 45-degree crossing
// (test_md_geometry.cpp) and written back into its reserved sections.
#include <cmath>
#include <numbers>

#include "../engine/test_profile_read_fixture.h"
#include "multidim/MD_Compute.h"
#include "multidim/MD_Geometry.h"

namespace {

using namespace Read_Test;
using namespace Orva_Data;

class MD_Live : public Profile_Read {
 protected:
  void SetUp() override {
    Profile_Read::SetUp();
    Freq_Emi = 4000;
    MD_Compute::Build_Default_Probe_Table();
    MD_Compute::Install_Geometry_Services();
    Kel_Model = 5000;
    Freq_AD = 6250;
    Sound_Speed = 1500;
    Tr_Data_Emi_Indice = 9;
    Tr_Data_Rec_Indice = 10;
    MD_Doppler_Angle = 45;
    MD_Dist_EmiRec = 200;
    MD_Dec_Tr1 = MD_Dec_Tr2 = MD_Dec_Tr3 = 0;
    MD_Depth_From = 2000;
    Skip_Gate = 6;
    Nb_Gates_max = 1000;
    Nprf = 32;
    Nstb = 2;
    MD_Execution_Mode = -1;
    MD_Scale_Angle_Tr1 = MD_Scale_Angle_Tr2 = MD_Scale_Angle_Tr3 = 3141;
    Aliasing_Ctrl_1 = 0;
  }
  void Build_Sections(const std::vector<std::pair<int, Bytes>>& S) {
    switch (S.size()) {
      case 4: return Build({S[0], S[1], S[2], S[3]});
      case 6: return Build({S[0], S[1], S[2], S[3], S[4], S[5]});
      case 9: return Build({S[0], S[1], S[2], S[3], S[4], S[5], S[6], S[7], S[8]});
      default: FAIL() << S.size() << " sections";
    }
  }
  int Type_Of(int Section) const { return Rec[static_cast<std::size_t>(Offsets[static_cast<std::size_t>(Section)] + 2)]; }
  int Value_Of(int Section, int i) const {
    const int O = Offsets[static_cast<std::size_t>(Section)];
    return static_cast<std::int16_t>(Profile_Record::Get_U16(Rec.data() + O + 3 + 2 * i));
  }
};

// Gate 1 lies at the crossing: 2D Vy = 300 (f1 - f2) / 1600, Vz = 150 (f1 + f2) / 1600;
// 3D Vx = 9000 (f3 - f1) / (24000 sqrt3), Vy = (3000 f1 - 6000 f2 + 3000 f3) / 24000,
// Vz = (f1 + f2 + f3) / 16 (coefficients and determinants derived there). A code c
// is c x 3141000 / (1000 x 256 pi) Hz. Velocities below 1000 mm/s are stored in
// 0.1 mm/s (type 16).
TEST_F(MD_Live, Vectors_Rebuilt_And_Stored) {
  const double Hz = 3141000.0 / (1000 * 256 * std::numbers::pi);
  const double f1 = 50 * Hz, f2 = -30 * Hz, f3 = 100 * Hz;
  // Two receivers.
  Mpx_Mode = 4;
  Measured_Data = 42;
  Nb_Gates = 1;
  Prf_Periode_us = 1000;
  ASSERT_EQ(0, MD_Compute::Init_VIZ_MD_Mode());
  Build({{7, {50}}, {8, {static_cast<std::uint8_t>(-30)}}, {17, {0, 0}}, {17, {0, 0}}});
  Run_Applic::Fill_Orva_Curve(Rec.data(), 1);
  const double Vy2 = 300 * (f1 - f2) / 1600, Vz2 = 150 * (f1 + f2) / 1600;
  EXPECT_NEAR(Vy2, Y(3, 1), 1e-6);
  EXPECT_NEAR(Vz2, Y(4, 1), 1e-6);
  EXPECT_EQ(16, Type_Of(2));
  EXPECT_EQ(16, Type_Of(3));
  EXPECT_EQ(std::lround(Vy2 * 10), Value_Of(2, 0));
  EXPECT_EQ(std::lround(Vz2 * 10), Value_Of(3, 0));
  // Three receivers.
  Mpx_Mode = 12;
  Measured_Data = 62;
  Prf_Periode_us = 1000;
  ASSERT_EQ(0, MD_Compute::Init_VIZ_MD_Mode());
  Build({{7, {50}}, {8, {static_cast<std::uint8_t>(-30)}}, {9, {100}}, {17, {0, 0}}, {17, {0, 0}}, {17, {0, 0}}});
  Run_Applic::Fill_Orva_Curve(Rec.data(), 1);
  const double Vx3 = 9000 * (f3 - f1) / (24000 * std::numbers::sqrt3);
  const double Vy3 = (3000 * f1 - 6000 * f2 + 3000 * f3) / 24000, Vz3 = (f1 + f2 + f3) / 16;
  EXPECT_NEAR(Vx3, Y(4, 1), 1e-6);
  EXPECT_NEAR(Vy3, Y(5, 1), 1e-6);
  EXPECT_NEAR(Vz3, Y(6, 1), 1e-6);
  for (int s = 3; s <= 5; ++s) EXPECT_EQ(16, Type_Of(s));
  EXPECT_EQ(std::lround(Vx3 * 10), Value_Of(3, 0));
  EXPECT_EQ(std::lround(Vz3 * 10), Value_Of(5, 0));
  EXPECT_EQ(Y(4, 1), Orva_Curves[static_cast<std::size_t>(No_Curve_Vector_Plot_Vx)].Y[1]);
}

// The same vectors with each de-aliasing method: the receivers' corrected curves
// (dual PRF: the reference codes agree with the raw ones, 4 times coarser, so nothing
// folds; jump: no jump within 99 % of the span) feed the rebuild, whose outputs and
// sections follow the curve numbering of the method.
TEST_F(MD_Live, Every_De_Aliasing_Row) {
  const double Hz = 3141000.0 / (1000 * 256 * std::numbers::pi);
  const double f1 = 40 * Hz, f2 = -20 * Hz, f3 = 60 * Hz;
  const std::uint8_t c2 = static_cast<std::uint8_t>(-20), r2 = static_cast<std::uint8_t>(-5);
  struct TRow {
    const char* Name;
    Integer Alias;
  };
  const TRow Rows[] = {{"none", 40 << 8}, {"dual PRF", 1 | (40 << 8)}, {"jump", 5 | (40 << 8)}};
  for (const TRow& R : Rows) {
    for (const bool Three : {false, true}) {
      SCOPED_TRACE(testing::Message() << R.Name << (Three ? " 3D" : " 2D"));
      Aliasing_Ctrl_1 = R.Alias;
      Aliasing_Ctrl_2 = 99 << 16;
      Mpx_Mode = Three ? 12 : 4;
      Measured_Data = Three ? 62 : 42;
      Nb_Gates = 1;
      Prf_Periode_us = 1000;
      ASSERT_EQ(0, MD_Compute::Init_VIZ_MD_Mode());
      const bool Dual = (R.Alias & 13) == 1;
      std::vector<std::pair<int, Bytes>> S;
      const std::uint8_t Codes[3] = {40, c2, 60}, Refs[3] = {10, r2, 15};
      for (int i = 0; i < (Three ? 3 : 2); ++i) {
        S.push_back({7 + i, {Codes[i]}});
        if (Dual) S.push_back({21 + i, {Refs[i]}});
      }
      for (int i = 0; i < (Three ? 3 : 2); ++i) S.push_back({17, {0, 0}});
      Build_Sections(S);
      Run_Applic::Fill_Orva_Curve(Rec.data(), 1);
      int Ns[4] = {}, Nd[4] = {};
      MD_Compute::Curves_In_VIZ_MD(Ns[1], Ns[2], Ns[3], Nd[1], Nd[2], Nd[3]);
      const int First_Out = static_cast<int>(S.size()) - (Three ? 3 : 2);
      if (!Three) {
        EXPECT_NEAR(300 * (f1 - f2) / 1600, Y(Nd[1], 1), 1e-6);
        EXPECT_NEAR(150 * (f1 + f2) / 1600, Y(Nd[2], 1), 1e-6);
        EXPECT_EQ(std::lround(Y(Nd[1], 1) * 10), Value_Of(First_Out, 0));
      } else {
        EXPECT_NEAR(9000 * (f3 - f1) / (24000 * std::numbers::sqrt3), Y(Nd[1], 1), 1e-6);
        EXPECT_NEAR((3000 * f1 - 6000 * f2 + 3000 * f3) / 24000, Y(Nd[2], 1), 1e-6);
        EXPECT_NEAR((f1 + f2 + f3) / 16, Y(Nd[3], 1), 1e-6);
        EXPECT_EQ(std::lround(Y(Nd[3], 1) * 10), Value_Of(First_Out + 2, 0));
      }
      EXPECT_EQ(16, Type_Of(First_Out));
    }
  }
}

// Above 1000 mm/s the components are stored in mm/s (type 17): the scale of
// receiver 1 made 20 times finer turns its codes into 20 times the frequency.
TEST_F(MD_Live, Fast_Vectors_Stored_In_mm_per_s) {
  Mpx_Mode = 4;
  Measured_Data = 42;
  Nb_Gates = 1;
  Prf_Periode_us = 1000;
  ASSERT_EQ(0, MD_Compute::Init_VIZ_MD_Mode());
  Coded_Value_To_Frequency_For_Tr1 *= 20;
  Build({{7, {127}}, {8, {0}}, {17, {0, 0}}, {17, {0, 0}}});
  Run_Applic::Fill_Orva_Curve(Rec.data(), 1);
  ASSERT_GT(std::fabs(Y(3, 1)), 1000);
  EXPECT_EQ(17, Type_Of(2));
  EXPECT_EQ(std::lround(Y(3, 1)), Value_Of(2, 0));
}

}  // namespace
