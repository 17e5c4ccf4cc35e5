// The live velocity vectors: curve numbers, storage factors, the outputs' filters,
// gates without a vector, and the way out of the mode on model 5000.
#include <cmath>

#include "engine/Filters.h"
#include "md_geometry_fixture.h"
#include "state/Parameter.h"

namespace {

using namespace md_test;

class MD_Vectors_Test : public MD_Geometry_Test {
 protected:
  // Gate coefficients that give Vy = f1 and Vz = f2 (2D), Vx..Vz = f1..f3 (3D).
  void Identity_Set_Up(int Gates) {
    for (int g = 1; g <= 1000; ++g) {
      const auto G = static_cast<std::size_t>(g);
      for (auto* A : {&MD_Fact_Vx_Fd1, &MD_Fact_Vx_Fd2, &MD_Fact_Vx_Fd3, &MD_Fact_Vy_Fd1, &MD_Fact_Vy_Fd2,
                      &MD_Fact_Vy_Fd3, &MD_Fact_Vz_Fd1, &MD_Fact_Vz_Fd2, &MD_Fact_Vz_Fd3})
        (*A)[G] = 0;
      const bool Three = Measured_Data >= 60;
      (Three ? MD_Fact_Vx_Fd1 : MD_Fact_Vy_Fd1)[G] = 1;
      (Three ? MD_Fact_Vy_Fd2 : MD_Fact_Vz_Fd2)[G] = 1;
      MD_Fact_Vz_Fd3[G] = Three ? 1 : 0;
      MD_Deter[G] = 1;
    }
    MD_Nb_Gates_Set_Up = Gates;
  }
  void Inputs(const std::vector<double>& F1, const std::vector<double>& F2, const std::vector<double>& F3 = {}) {
    int Ns[4] = {}, Nd[4] = {};
    MD_Compute::Curves_In_VIZ_MD(Ns[1], Ns[2], Ns[3], Nd[1], Nd[2], Nd[3]);
    const std::vector<double>* In[4] = {nullptr, &F1, &F2, &F3};
    for (int k = 1; k <= 3; ++k) {
      if (Ns[k] < 1) continue;
      auto& C = Orva_Curves[static_cast<std::size_t>(Ns[k])];
      C.Y.fill(0);
      for (std::size_t i = 0; i < In[k]->size(); ++i) C.Y[i + 1] = (*In[k])[i];
    }
    for (int k = 1; k <= 3; ++k)
      if (Nd[k] >= 1) Orva_Curves[static_cast<std::size_t>(Nd[k])].Status = Filters::St_New_Data;
  }
  int Out[4] = {};
  double Y(int k, int Gate) { return Orva_Curves[static_cast<std::size_t>(Out[k])].Y[static_cast<std::size_t>(Gate)]; }
  void Compute(int Gates) { MD_Compute::Compute_VIZ_MD(Gates, Out[1], Out[2], Out[3]); }
};

// Ns and Nd by receivers and de-aliasing (bit 0 active, bits 2-3 the method).
TEST_F(MD_Vectors_Test, Curves_In_VIZ_MD_Table) {
  struct TRow {
    Integer Mpx, Alias;
    int Ns1, Ns2, Ns3, Nd1, Nd2, Nd3;
  };
  const TRow Rows[] = {{4, 0, 1, 2, -7, 3, 4, -7},  {12, 0, 1, 2, 3, 4, 5, 6},   {4, 1, 2, 5, -7, 7, 8, -7},
                       {12, 1, 2, 5, 8, 10, 11, 12}, {4, 5, 2, 4, -7, 5, 6, -7},  {12, 9, 2, 4, 6, 8, 9, 10}};
  for (const TRow& R : Rows) {
    Mpx_Mode = R.Mpx;
    Aliasing_Ctrl_1 = R.Alias;
    int Ns1 = -7, Ns2 = -7, Ns3 = -7, Nd1 = -7, Nd2 = -7, Nd3 = -7;
    MD_Compute::Curves_In_VIZ_MD(Ns1, Ns2, Ns3, Nd1, Nd2, Nd3);
    EXPECT_EQ((std::vector<int>{R.Ns1, R.Ns2, R.Ns3, R.Nd1, R.Nd2, R.Nd3}),
              (std::vector<int>{Ns1, Ns2, Ns3, Nd1, Nd2, Nd3}))
        << R.Mpx << " " << R.Alias;
  }
}

// A largest velocity of exactly 1000 mm/s is stored in 0.1 mm/s (factor 10); above
// it in mm/s (factor 1). Mode 63 stores angles: its entries 2 and 3 are 0.
TEST_F(MD_Vectors_Test, Storage_Factors) {
  Measured_Data = 42;
  Identity_Set_Up(3);
  Inputs({1000, -20, 5}, {-1000.5, 0, 0});
  Compute(3);
  EXPECT_EQ(10, Velocity_Record_Factor[1]);
  EXPECT_EQ(1, Velocity_Record_Factor[2]);
  EXPECT_EQ(Out[1], No_Curve_Vector_Plot_Vx);
  EXPECT_EQ(Out[2], No_Curve_Vector_Plot_Vy);
  Mpx_Mode = 12;
  Measured_Data = 63;
  Identity_Set_Up(2);
  Velocity_Record_Factor = {7, 7, 7, 7};
  Inputs({600, 0}, {800, 0}, {0, 0});  // |V| = 1000
  Compute(2);
  EXPECT_DOUBLE_EQ(1000, Y(1, 1));
  EXPECT_EQ(10, Velocity_Record_Factor[1]);
  EXPECT_EQ(0, Velocity_Record_Factor[2]);
  EXPECT_EQ(0, Velocity_Record_Factor[3]);
  // No horizontal component: azimuth +90 for Vy >= 0, elevation 0.
  EXPECT_DOUBLE_EQ(90, Y(2, 2));
  EXPECT_DOUBLE_EQ(0, Y(3, 2));
}

// The outputs run their own time filter and leave the decoder's new-data bit clear;
// a curve without a filter is not filtered but its bit is cleared all the same.
TEST_F(MD_Vectors_Test, Output_Filters_Run_Once) {
  Measured_Data = 42;
  Identity_Set_Up(2);
  Filters::Remove_MA_MED_Filters();
  ASSERT_EQ(0, Filters::MA_Filter_Initialize(1, 2048, 2, 0));
  Inputs({100, 100}, {50, 50});
  int Ns[4] = {}, Nd[4] = {};
  MD_Compute::Curves_In_VIZ_MD(Ns[1], Ns[2], Ns[3], Nd[1], Nd[2], Nd[3]);
  auto& C1 = Orva_Curves[static_cast<std::size_t>(Nd[1])];
  auto& C2 = Orva_Curves[static_cast<std::size_t>(Nd[2])];
  C1.Status = Filters::St_New_Data | Filters::St_MA | (1u << Filters::St_Instance_Shift);
  C2.Status = Filters::St_New_Data;
  Compute(2);
  Inputs({300, 300}, {70, 70});
  C1.Status = Filters::St_New_Data | Filters::St_MA | (1u << Filters::St_Instance_Shift);
  Compute(2);
  EXPECT_DOUBLE_EQ(200, C1.Y[1]);  // mean of 100 and 300
  EXPECT_DOUBLE_EQ(70, C2.Y[1]);
  EXPECT_EQ(0u, C1.Status & Filters::St_New_Data);
  EXPECT_EQ(0u, C2.Status & Filters::St_New_Data);
  Filters::Remove_MA_MED_Filters();
}

// Gates beyond the set-up, gates marked without a vector and values that are not
// finite all come out as 0.
TEST_F(MD_Vectors_Test, Gates_Without_A_Vector_Give_0) {
  Measured_Data = 42;
  Identity_Set_Up(2);
  MD_Deter[2] = 0;
  MD_Fact_Vy_Fd1[1] = INFINITY;
  Inputs({5, 6, 7}, {8, 9, 10});
  Compute(3);
  for (int g = 1; g <= 3; ++g) {
    EXPECT_EQ(0, Y(1, g)) << g;
    EXPECT_EQ(0, Y(2, g)) << g;
  }
}

// A zero determinant stops the set-up (-10) and leaves no earlier coefficients in the
// gates it did not reach. Derived by hand: with the start depth at 0 mm the first
// gate's time of flight is that of the path emitter -> depth 0 -> receiver, 0 + De =
// 20 mm (De = 20 mm, receivers on the surface z = 0). The equal-time ellipse
// |P| + |P - R_i| = 20 mm = |R_i| is then the segment from the emitter to receiver i,
// all of it at z = 0: every measuring volume has P_i.z = 0, so every row
// a_i = 2 P_i - R_i has C_i = 2 x 0 - 0 = 0. In 2D the determinant B1 C2 - B2 C1 is 0;
// in 3D the column of the C_i is 0 and so is the determinant. Gate 1 fails: no gate
// is set up, and every gate of the earlier (45-degree) set-up is cleared, so the
// reconstruction writes 0 even for a caller that ignores the result.
TEST_F(MD_Vectors_Test, Zero_Determinant_Clears_Every_Gate_Not_Set_Up) {
  for (const Integer Mode : {4, 12}) {
    Mpx_Mode = Mode;
    Measured_Data = Mode == 4 ? 42 : 62;
    MD_Depth_From = 2000;
    ASSERT_EQ(0, MD_Compute::Init_VIZ_MD_Mode()) << Mode;
    ASSERT_EQ(100, MD_Nb_Gates_Set_Up) << Mode;
    ASSERT_NE(0, MD_Deter[1]) << Mode;
    ASSERT_NE(0, MD_Deter[100]) << Mode;
    // 2D gate 1 of the 45-degree crossing: Vy_Fd1 = C2 / K = 300 (see test_md_geometry).
    if (Mode == 4) { ASSERT_NEAR(300, MD_Fact_Vy_Fd1[1], 1e-6); }

    MD_Depth_From = 0;
    EXPECT_EQ(MD_Compute::MD_Zero_Determinant, MD_Compute::Init_VIZ_MD_Mode()) << Mode;
    EXPECT_EQ(0, MD_Nb_Gates_Set_Up) << Mode;
    EXPECT_EQ(0, MD_Depths[1]) << Mode;
    for (int g = 1; g <= 1000; ++g) {
      const auto G = static_cast<std::size_t>(g);
      ASSERT_EQ(0, MD_Deter[G]) << Mode << " gate " << g;
      for (auto* A : {&MD_Fact_Vx_Fd1, &MD_Fact_Vx_Fd2, &MD_Fact_Vx_Fd3, &MD_Fact_Vy_Fd1, &MD_Fact_Vy_Fd2,
                      &MD_Fact_Vy_Fd3, &MD_Fact_Vz_Fd1, &MD_Fact_Vz_Fd2, &MD_Fact_Vz_Fd3})
        ASSERT_EQ(0, (*A)[G]) << Mode << " gate " << g;
    }
    MD_Nb_Gates_Set_Up = 100;  // a caller that went on all the same
    const std::vector<double> F(100, 250.0);
    Inputs(F, F, F);
    Compute(100);
    for (int k = 1; k <= (Mode == 4 ? 2 : 3); ++k)
      for (int g = 1; g <= 100; ++g) ASSERT_EQ(0, Y(k, g)) << Mode << " output " << k << " gate " << g;
  }
}

TEST_F(MD_Vectors_Test, Exit_On_Model_5000) {
  Nb_Max_Channels = 16;
  Parameter::Size_Channel_Tables();
  Measured_Data = 0;
  Sound_Speed = 1480;
  Current_Channel = 7;
  Parameter::Write_Para_Fct(Channels_Para_Fct, 7);
  Sound_Speed = 1500;
  Current_Channel = 5;
  Parameter::Write_Para_Fct(Channels_Para_Fct, 5);
  // The channel before the mode comes back with its group and block.
  Current_Channel_Before_VIZ_MD = 7;
  Mpx_Mode = 0x1E | 0x10000;
  Measured_Data = 62;
  Channel_Mod_Fct = 1;
  MD_Compute::KEL5000_Exit_VIZ_MD();
  EXPECT_EQ(7, Current_Channel);
  EXPECT_EQ(2, Current_Group);
  EXPECT_EQ(1480, Sound_Speed);
  EXPECT_EQ(0x10010, Mpx_Mode);
  EXPECT_EQ(0, Measured_Data);
  EXPECT_EQ(2, Channel_Mod_Fct);
  // Without one the current channel stays; only its group is derived again.
  Current_Channel_Before_VIZ_MD = 0;
  Current_Channel = 5;
  Current_Group = 4;
  MD_Compute::KEL5000_Exit_VIZ_MD();
  EXPECT_EQ(5, Current_Channel);
  EXPECT_EQ(2, Current_Group);
  EXPECT_EQ(1500, Sound_Speed);
}

}  // namespace
