// The geometry set-up of the multi-dimensional modes, checked against values derived
// by hand, and the measuring-volume search against the plain scan.
#include <cmath>
#include <numbers>

#include "tests/kept_values.h"
#include "md_geometry_fixture.h"
#include "multidim/simul_md.h"
#include "state/Parameter.h"

namespace {

using namespace md_test;
using MD_Compute::Init_VIZ_MD_Mode;
constexpr double Pi = std::numbers::pi;
constexpr double Sqrt3 = 1.7320508075688772;

// ---- the 45-degree crossing ----
//
// Model 5000, angle typed 45 (MD_Doppler_Angle 45), De = 20 mm, shifts 0, start
// depth 20 mm, c = 1500 m/s, 4000 kHz probes, Skip_Gate 6, 100 gates, PRF 1000 us.
//  - Hc = De tan 45 = 20 mm: the receivers' axes cross the emitter's at 20 mm, the
//    start depth, so gate 1 (time of flight = start time) lies at the crossing.
//  - Dist_To_Time = 1e6 / 1500 = 666.667 ns/mm. Path to 20 mm and back to a
//    receiver: 20 + sqrt(20^2 + 20^2) = 20 (1 + sqrt 2) mm; start time
//    T0 = 20 (1 + sqrt 2) x 1e6 / 1500 = 32189.52 ns.
//  - First-gate index: round((300 + T0) x 6250e-6) = round(203.06) = 203.
//  - Gate step 7 x 1e6 / 6250 = 1120 ns; MD_T_Vol_Min = T0 + 1120 (after gate 1),
//    MD_T_Vol_Max = T0 + 100 x 1120 (after gate 100).
//  - MD_Tir_Periode_Min_us = round((300 + 100 x 1120 + T0) / 1000 + 5)
//    = round(149.49) = 149; the period (1000 on model 5000) is kept.
//  - Hz per code: 3141 x 1000 / (1000 x 256 pi) = 3.9055.
//  2D, gate 1: P1 = P2 = (0, 0, 20); R1 = (0, -20, 0), R2 = (0, 20, 0);
//    rows a_i = 2 P_i - R_i: a1 = (0, 20, 40), a2 = (0, -20, 40);
//    K = f / (c |P|) = 4000 / (1500 x 20) = 2/15 per mm^2;
//    Vy_Fd1 = C2 / K = 300, Vy_Fd2 = -C1 / K = -300, Vz_Fd1 = -B2 / K = 150,
//    Vz_Fd2 = B1 / K = 150; determinant B1 C2 - B2 C1 = 800 + 800 = 1600.
//  3D, gate 1: R1 = (10 sqrt3, -10, 0), R2 = (0, 20, 0), R3 = (-10 sqrt3, -10, 0);
//    a1 = (-10 sqrt3, 10, 40), a2 = (0, -20, 40), a3 = (10 sqrt3, 10, 40);
//    Vx_Fd1 = (B2 C3 - B3 C2) / K = (-800 - 400) / K = -9000, Vx_Fd2 = (400 - 400) / K = 0,
//    Vx_Fd3 = (400 + 800) / K = 9000;
//    Vy_Fd1 = (A3 C2 - A2 C3) / K = 400 sqrt3 / K = 3000 sqrt3, Vy_Fd2 = -800 sqrt3 / K
//    = -6000 sqrt3, Vy_Fd3 = 3000 sqrt3;
//    Vz_Fd1 = (A2 B3 - A3 B2) / K = 200 sqrt3 / K = 1500 sqrt3, and the same for 2, 3;
//    determinant = -10 sqrt3 (-1200) - 10 (-400 sqrt3) + 40 (200 sqrt3) = 24000 sqrt3.
constexpr double T0 = 20 * (1 + std::numbers::sqrt2) * 1e6 / 1500;
constexpr double K = 4000.0 / (1500 * 20);

TEST_F(MD_Geometry_Test, Crossing_45_Degrees_2D) {
  ASSERT_EQ(0, Init_VIZ_MD_Mode());
  EXPECT_EQ(300, Retard_analog_ns);
  EXPECT_DOUBLE_EQ(5.0, Temps_Mort_Entre_Tir_us);
  EXPECT_EQ(4000, Freq_Emi);
  EXPECT_NEAR(20.0, Hc, 1e-12);
  EXPECT_NEAR(T0, MD_Temps_Vol_Start_ns_Tr1, 1e-6);
  EXPECT_NEAR(T0, MD_Temps_Vol_Start_ns_Tr2, 1e-6);
  EXPECT_EQ(203, MD_Indice_First_Gate_Tr1);
  EXPECT_EQ(203, MD_Indice_First_Gate_Tr2);
  EXPECT_EQ(1120, Resolution_ns);
  EXPECT_DOUBLE_EQ(0.84, Resolution_mm);
  EXPECT_NEAR(20.0, MD_Depths[1], 1e-6);
  EXPECT_NEAR(300, MD_Fact_Vy_Fd1[1], 1e-4);
  EXPECT_NEAR(-300, MD_Fact_Vy_Fd2[1], 1e-4);
  EXPECT_NEAR(150, MD_Fact_Vz_Fd1[1], 1e-4);
  EXPECT_NEAR(150, MD_Fact_Vz_Fd2[1], 1e-4);
  EXPECT_NEAR(1.0 / 1600, MD_Deter[1], 1e-12);
  EXPECT_NEAR(T0 + 1120, MD_T_Vol_Min_ns, 1e-6);
  EXPECT_NEAR(T0 + 100 * 1120, MD_T_Vol_Max_ns, 1e-6);
  EXPECT_EQ(149, MD_Tir_Periode_Min_us);
  EXPECT_EQ(1000, Prf_Periode_us);
  EXPECT_EQ(1000, Tir_Periode_us);
  EXPECT_NEAR(3141000.0 / (1000 * 256 * Pi), Coded_Value_To_Frequency_For_Tr1, 1e-12);
  EXPECT_NEAR(3.9055, Coded_Value_To_Frequency_For_Tr2, 1e-4);
  EXPECT_EQ(100, MD_Nb_Gates_Set_Up);
  // Deeper gates lie deeper, each about one gate spacing further.
  EXPECT_GT(MD_Depths[100], MD_Depths[99]);
  EXPECT_EQ(static_cast<Integer>(std::nearbyint(100 * MD_Depths[100])), MD_Depth_To);
  EXPECT_TRUE(Messages.empty());
}

TEST_F(MD_Geometry_Test, Crossing_45_Degrees_3D) {
  Mpx_Mode = 12;
  Measured_Data = 60;
  ASSERT_EQ(0, Init_VIZ_MD_Mode());
  EXPECT_NEAR(10 * Sqrt3, R1_Kx, 1e-12);
  EXPECT_NEAR(-10, R1_Ky, 1e-12);
  EXPECT_NEAR(0, R2_Kx, 1e-12);
  EXPECT_NEAR(20, R2_Ky, 1e-12);
  EXPECT_NEAR(-10 * Sqrt3, R3_Kx, 1e-12);
  EXPECT_NEAR(-10, R3_Ky, 1e-12);
  EXPECT_NEAR(0, R3_Kz, 1e-12);
  EXPECT_NEAR(1.0 / 800, R1_CC2, 1e-15);  // 1 / (300 + 100 + 400)
  EXPECT_NEAR(-9000, MD_Fact_Vx_Fd1[1], 1e-3);
  EXPECT_NEAR(0, MD_Fact_Vx_Fd2[1], 1e-3);
  EXPECT_NEAR(9000, MD_Fact_Vx_Fd3[1], 1e-3);
  EXPECT_NEAR(3000 * Sqrt3, MD_Fact_Vy_Fd1[1], 1e-3);
  EXPECT_NEAR(-6000 * Sqrt3, MD_Fact_Vy_Fd2[1], 1e-3);
  EXPECT_NEAR(3000 * Sqrt3, MD_Fact_Vy_Fd3[1], 1e-3);
  for (const auto* F : {&MD_Fact_Vz_Fd1, &MD_Fact_Vz_Fd2, &MD_Fact_Vz_Fd3}) EXPECT_NEAR(1500 * Sqrt3, (*F)[1], 1e-3);
  EXPECT_NEAR(1 / (24000 * Sqrt3), MD_Deter[1], 1e-15);
  EXPECT_NEAR(T0, MD_Temps_Vol_Start_ns_Tr3, 1e-6);
  EXPECT_EQ(203, MD_Indice_First_Gate_Tr3);
}

// Frequencies a velocity gives at gate 1 (f_i = K a_i . V) are rebuilt into it, in
// every quadrant, for the components and for modulus and angles.
TEST_F(MD_Geometry_Test, Frequencies_Give_The_Vector_Back) {
  struct TCase {
    double Vx, Vy, Vz;
  };
  const TCase Cases[] = {{0, 300, 200}, {0, -300, 200}, {0, -300, -200}, {0, 300, -200}, {0, -250, 0}};
  for (const bool Three : {false, true}) {
    Mpx_Mode = Three ? 12 : 4;
    ASSERT_EQ(0, Init_VIZ_MD_Mode());
    const double R[4][3] = {{},
                            {Three ? 10 * Sqrt3 : 0, Three ? -10.0 : -20.0, 0},
                            {0, 20, 0},
                            {-10 * Sqrt3, -10, 0}};
    for (TCase C : Cases) {
      if (Three) C.Vx = 120;
      for (const int Md : Three ? std::vector<int>{62, 63} : std::vector<int>{42, 43}) {
        Measured_Data = Md;
        int Ns[4] = {}, Nd[4] = {};
        MD_Compute::Curves_In_VIZ_MD(Ns[1], Ns[2], Ns[3], Nd[1], Nd[2], Nd[3]);
        for (int i = 1; i <= (Three ? 3 : 2); ++i) {
          const double a[3] = {-R[i][0], -R[i][1], 40};  // 2 P - R with P = (0, 0, 20)
          Orva_Curves[static_cast<std::size_t>(Ns[i])].Y[1] = K * (a[0] * C.Vx + a[1] * C.Vy + a[2] * C.Vz);
        }
        int Out[4] = {};
        MD_Compute::Compute_VIZ_MD(1, Out[1], Out[2], Out[3]);
        auto Y = [&](int k) { return Orva_Curves[static_cast<std::size_t>(Out[k])].Y[1]; };
        SCOPED_TRACE(testing::Message() << "mode " << Md << " V " << C.Vx << " " << C.Vy << " " << C.Vz);
        if (Md == 42) {
          EXPECT_NEAR(C.Vy, Y(1), 1e-6);
          EXPECT_NEAR(C.Vz, Y(2), 1e-6);
        } else if (Md == 43) {
          EXPECT_NEAR(std::hypot(C.Vy, C.Vz), Y(1), 1e-6);
          EXPECT_NEAR(MD_Compute::Angle_Of(C.Vy, C.Vz), Y(2), 1e-6);
        } else if (Md == 62) {
          EXPECT_NEAR(C.Vx, Y(1), 1e-6);
          EXPECT_NEAR(C.Vy, Y(2), 1e-6);
          EXPECT_NEAR(C.Vz, Y(3), 1e-6);
        } else {
          const double H = std::hypot(C.Vx, C.Vy);
          EXPECT_NEAR(std::sqrt(H * H + C.Vz * C.Vz), Y(1), 1e-6);
          EXPECT_NEAR(MD_Compute::Angle_Of(C.Vx, C.Vy), Y(2), 1e-6);
          EXPECT_NEAR(180 / Pi * std::atan(C.Vz / H), Y(3), 1e-6);
        }
      }
    }
  }
}

// The angle of (p, q): arctangent moved into p's half plane, +-90 on the q axis.
TEST(MD_Angle, Quadrants) {
  EXPECT_DOUBLE_EQ(45, MD_Compute::Angle_Of(1, 1));
  EXPECT_DOUBLE_EQ(135, MD_Compute::Angle_Of(-1, 1));
  EXPECT_DOUBLE_EQ(-135, MD_Compute::Angle_Of(-1, -1));
  EXPECT_DOUBLE_EQ(-45, MD_Compute::Angle_Of(1, -1));
  EXPECT_DOUBLE_EQ(-180, MD_Compute::Angle_Of(-1, 0));
  EXPECT_DOUBLE_EQ(90, MD_Compute::Angle_Of(0, 0));
  EXPECT_DOUBLE_EQ(-90, MD_Compute::Angle_Of(0, -2));
}

// ---- delays, frequency, refusals ----

TEST_F(MD_Geometry_Test, Analog_Delay_By_Model_And_Filter) {
  struct TCase {
    int Model, Filter, Delay;
    double Dead;
  };
  const TCase Cases[] = {{3000, 0, 10500, 7}, {3000, 1, 6300, 7}, {3010, 2, 3500, 7}, {3010, 3, 2800, 7},
                         {3000, 4, 2100, 7},  {3000, 5, 1800, 7}, {3000, 6, 77, 7},    {4000, 2, 1200, 10},
                         {5000, 0, 300, 5}};
  for (const TCase& C : Cases) {
    Kel_Model = C.Model;
    No_Flt_ispPAC = C.Filter;
    Retard_analog_ns = 77;  // another filter number leaves it
    Temps_Mort_Entre_Tir_us = 7;
    Init_VIZ_MD_Mode();
    EXPECT_EQ(C.Delay, Retard_analog_ns) << C.Model << " " << C.Filter;
    EXPECT_DOUBLE_EQ(C.Dead, Temps_Mort_Entre_Tir_us) << C.Model;
  }
}

// Model 4000 divides 200000 kHz: 200000 / 4000 = 50, brought up to the multiple of
// 4 (remainder 2): 52, so 200000 div 52 = 3846 kHz.
TEST_F(MD_Geometry_Test, Model_4000_Frequency_Fit) {
  Kel_Model = 4000;
  Init_VIZ_MD_Mode();
  EXPECT_EQ(3846, Freq_Emi);
}

TEST_F(MD_Geometry_Test, Different_Frequencies_Refused_Before_Any_Geometry) {
  Tr_Data_Rec_Indice = 6;  // 2000 kHz
  De = -1;
  EXPECT_EQ(MD_Compute::MD_Freq_Differ, Init_VIZ_MD_Mode());
  EXPECT_EQ(-1, De);
  EXPECT_TRUE(Messages.empty());
  // An "Ideal" emitter takes the receivers' frequency.
  Tr_Data_Emi_Indice = 17;
  EXPECT_EQ(0, Init_VIZ_MD_Mode());
  EXPECT_EQ(2000, Freq_Emi);
}

// ---- the emission period ----

TEST_F(MD_Geometry_Test, Short_Period_Raised_On_Other_Models) {
  Kel_Model = 4000;
  Nb_Gates = 10;
  Prf_Periode_us = 100;  // 2D: 50 us per emission, below 64
  Init_VIZ_MD_Mode();
  EXPECT_EQ(128, Prf_Periode_us);
  EXPECT_EQ(64, Tir_Periode_us);
  Mpx_Mode = 12;
  Prf_Periode_us = 150;  // 3D: 50 us
  Init_VIZ_MD_Mode();
  EXPECT_EQ(192, Prf_Periode_us);
  EXPECT_EQ(64, Tir_Periode_us);
}

// 100 gates need 149 us per emission (derivation above); a 100 us period is
// enlarged once to 2 x 149, and the second pass keeps it.
TEST_F(MD_Geometry_Test, One_Enlargement_For_The_Last_Gate) {
  Prf_Periode_us = 100;
  ASSERT_EQ(0, Init_VIZ_MD_Mode());
  EXPECT_EQ(149, MD_Tir_Periode_Min_us);
  EXPECT_EQ(298, Prf_Periode_us);
  EXPECT_EQ(298, Tir_Periode_us);
  EXPECT_NEAR(3141000.0 / (298 * 256 * Pi), Coded_Value_To_Frequency_For_Tr1, 1e-12);
}

// A geometry whose last gate needs more than the longest period the instrument emits
// is held at that period: with the longest period made 120 us, the 149 us the 100
// gates need (derivation above) give 2 x 120 = 240 us, not 2 x 149.
TEST_F(MD_Geometry_Test, Enlargement_Held_At_The_Longest_Period) {
  const TKept_Values Kept(Prf_Periode_Max_us);
  Prf_Periode_Max_us = 120;
  Prf_Periode_us = 100;
  ASSERT_EQ(0, Init_VIZ_MD_Mode());
  EXPECT_EQ(149, MD_Tir_Periode_Min_us);
  EXPECT_EQ(240, Prf_Periode_us);
}

// Dual PRF, ratio 20 (r = 2.0), 100 us: second period trunc(100 + 100 / 2) = 150 us;
// in 2D the simulation emits three times 100 / 2 = 50 us, then 150 - 50 = 100 us.
TEST_F(MD_Geometry_Test, Dual_Prf_Intervals) {
  MD_Execution_Mode = 0;
  Aliasing_Ctrl_1 = (20 << 8) | 2;  // switched on, method 0
  Prf_Periode_us = 100;
  MD_Simul_Depth_To = 3000;  // 20 to 30 mm: the last gate well within 100 us
  ASSERT_EQ(0, Init_VIZ_MD_Mode());
  EXPECT_EQ(100, Prf_Periode_us);
  EXPECT_EQ(1, Aliasing_Ctrl_1 & 1);
  EXPECT_EQ(150, Prf_Periode_us_Dealiazed);
  ASSERT_EQ(4, Dt_Prf_Indice_Max);
  EXPECT_NEAR(50e-6, Dt_Prf[1], 1e-15);
  EXPECT_NEAR(50e-6, Dt_Prf[2], 1e-15);
  EXPECT_NEAR(50e-6, Dt_Prf[3], 1e-15);
  EXPECT_NEAR(100e-6, Dt_Prf[4], 1e-15);
  EXPECT_NEAR(3141000.0 / (50 * 256 * Pi), Coded_Value_To_Frequency_Dealiazed_TR1, 1e-12);
  // (Nprf + 2 + Nstb) div 2 = 18 pairs of 100 + 150 us.
  EXPECT_EQ(18 * 250, Approx_TBP_us);
}

TEST_F(MD_Geometry_Test, Dual_Prf_Ratio_0_Switches_It_Off) {
  Aliasing_Ctrl_1 = 3;
  ASSERT_EQ(0, Init_VIZ_MD_Mode());
  EXPECT_EQ(0, Aliasing_Ctrl_1 & 1);
  EXPECT_EQ(1000 * (32 + 2 + 2), Approx_TBP_us);
  EXPECT_EQ(1u, Log.size());
}

// ---- simulation ----

TEST_F(MD_Geometry_Test, Empty_Simulated_Range_Warns) {
  MD_Execution_Mode = 0;
  MD_Simul_Depth_To = MD_Depth_From;
  EXPECT_EQ(MD_Compute::MD_Range_Empty, Init_VIZ_MD_Mode());
  ASSERT_EQ(1u, Messages.size());
  EXPECT_EQ("WARNING|The simulation range is not compatible |(From above To)", Messages[0]);
  EXPECT_EQ("Btn_Simul_MD_VField_Accept-", Shown.back());
}

// Single probe, period 20 us: (20 - 5 - 0) x 1500 div 20 = 1125, so the range ends
// at 11.25 mm, before the 20 mm start: no gate.
TEST_F(MD_Geometry_Test, Single_Probe_Without_A_Gate_Warns) {
  MD_Execution_Mode = 0;
  Mpx_Mode = static_cast<Integer>(0x80400000u);
  Prf_Periode_us = 20;
  EXPECT_EQ(MD_Compute::MD_No_Gate, Init_VIZ_MD_Mode());
  EXPECT_EQ(1125, MD_Depth_To);
  ASSERT_EQ(1u, Messages.size());
  EXPECT_EQ("WARNING|The PRF value does do not allow to|reach to strating depth", Messages[0]);
}

// Single-probe simulation on the default parameters (model 5000, PRB10 at 4000 kHz,
// 20 to 100 mm, 1000 us, 100 emissions, source at (500, 500, 60) mm, 300 mm/s):
//  - reachable depth (1000 - 5 - 300 div 1000) x 1500 div 20 = 74625 >= 10000: the
//    range ends at 100 mm;
//  - times 20 x 2 / 1.5 = 26666.7 ns and 133333.3 ns: span / 100 x 6.25 = 6.67, so
//    Skip_Gate 7, 8 x 1e6 / 6250 = 1280 ns, 1500 x 8 / 12500 = 0.96 mm a gate;
//  - gate g at 20 + 0.96 (g - 1) mm: 84 gates up to 99.68 mm (gate 85 is beyond 100);
//  - burst round(1280 x 4000e-6) = round(5.12) = 5 cycles;
//  - emitter radius at 100 mm 1.35 + 70 tan 1.42 deg = 3.0852 mm, sigma^2 = R^2 / ln 2;
//    half width round(sqrt(ln 1e4 x sigma^2)) = round(11.246) = 11 mm;
//  - the polar angles at 20 and 100 mm are pi - atan(12.5) and atan(12.5): equal
//    speeds give Cp1 = 0 and Cp2 = 300 mm/s; at (0, 0, 20) and (0, 0, 100) the field
//    is 300 x (-500, -+40) / sqrt(500^2 + 40^2): |Vz| 23.924, |Vy| 299.045 mm/s;
//  - profile 0.1 s: z box 20 - 2.3924 .. 100 + 2.3924, y box -11 .. 29.9045 + 11;
//    particles round(1000 x 0.001 x 84.7847 x 51.9045) = round(4400.70) = 4401.
TEST_F(MD_Geometry_Test, Single_Probe_Simulation_On_Defaults) {
  Parameter::Set_Default_Parameters_Fct();
  Kel_Model = 5000;
  Freq_AD = 6250;
  Mpx_Mode = static_cast<Integer>(0x80410010u);
  MD_Execution_Mode = 0;
  ASSERT_EQ(0, Init_VIZ_MD_Mode());
  EXPECT_EQ(10000, MD_Depth_To);
  EXPECT_EQ(9, Tr_Data_Rec_Indice);  // the emitter receives
  EXPECT_EQ(169, MD_Indice_First_Gate_Tr1);  // round((300 + 26666.7) x 6.25e-3) = round(168.54)
  EXPECT_EQ(7, Skip_Gate);
  EXPECT_EQ(1280, Resolution_ns);
  EXPECT_DOUBLE_EQ(0.96, Resolution_mm);
  EXPECT_EQ(84, Nb_Gates);
  EXPECT_NEAR(99.68, MD_Depths[84], 1e-9);
  EXPECT_EQ(5, Simul_Burst_Length);
  EXPECT_EQ(11, Simul_Half_Width);
  EXPECT_NEAR(0, Cp1, 1e-12);
  EXPECT_NEAR(300, Cp2, 1e-9);
  EXPECT_EQ(1000, Tir_Periode_us);
  EXPECT_EQ(1, Dt_Prf_Indice_Max);
  EXPECT_NEAR(1e-3, Dt_Prf[1], 1e-15);
  EXPECT_EQ(4401, Sim_Nb_Part);
  EXPECT_EQ(746, MD_PRF_Depth);  // round((995 x 1000 - 300) x 1500 / 2e6) = round(746.03)
  EXPECT_TRUE(Messages.empty());
}

// ---- checked inputs ----

TEST_F(MD_Geometry_Test, Refused_Inputs_Are_Brought_Back) {
  Tr_Data_Emi_Indice = 40;
  Tr_Data_Rec_Indice = 25;  // a free slot
  MD_Dist_EmiRec = 0;
  MD_Doppler_Angle = 95;
  Nb_Gates = 5000;
  Init_VIZ_MD_Mode();
  EXPECT_EQ(9, Tr_Data_Emi_Indice);
  EXPECT_EQ(10, Tr_Data_Rec_Indice);
  EXPECT_EQ(1, MD_Dist_EmiRec);
  EXPECT_EQ(89, MD_Doppler_Angle);
  EXPECT_EQ(1000, Nb_Gates);
  EXPECT_EQ(5u, Log.size());
  for (int g = 1; g <= MD_Nb_Gates_Set_Up; ++g) ASSERT_TRUE(std::isfinite(MD_Deter[static_cast<std::size_t>(g)]));
}

// ---- the measuring-volume search ----

// The search and the plain scan of every point, for one receiver's shift (0.1 mm) and
// time of flight (ns), find the same centre and half-sensitivity point to the last bit.
static void Expect_Search_Equals_Plain_Scan(Integer Dec, double T) {
  MD_Compute::MD_Find_Pos_Of_Energy_Max_Plain(Dec, T);
  const double Y = Yemax, Z = Zemax, Y6 = Yemax_6dB, Z6 = Zemax_6dB;
  MD_Compute::MD_Find_Pos_Of_Energy_Max(Dec, T);
  EXPECT_EQ(Y, Yemax);
  EXPECT_EQ(Z, Zemax);
  EXPECT_EQ(Y6, Yemax_6dB);
  EXPECT_EQ(Z6, Zemax_6dB);
}

// The work of the search alone, for one receiver's shift and time of flight.
static MD_Compute::TSearch_Work Work_Of_The_Search(Integer Dec, double T) {
  MD_Compute::Search_Work() = {};
  MD_Compute::MD_Find_Pos_Of_Energy_Max(Dec, T);
  return MD_Compute::Search_Work();
}
// The most points and run bounds a search that answers at once takes, against the
// 20,000,000 points of a plain scan or walk over 200 m: halving the range down to
// runs of 32 points takes some 20 levels, a walk whose runs double some 20 runs, a
// few hundred in all; a walk in runs of a fixed 64 steps takes 312,500.
constexpr long long Work_At_Once = 10000;

// The search weighs only the points that can hold the peak; it must find what the
// plain scan of every point finds, to the last bit.
TEST_F(MD_Geometry_Test, Search_Equals_Plain_Scan) {
  struct TGeo {
    int Emi, Rec, Angle, Dist, Dec;
  };
  const TGeo Geos[] = {{9, 10, 70, 200, 0}, {9, 10, 45, 200, 0},  {9, 10, 30, 150, 50},  {10, 9, 80, 300, -40},
                       {9, 10, 20, 80, 0},  {10, 10, 60, 250, 120}, {9, 9, 89, 200, 0},  {10, 9, 5, 400, 0}};
  const double Times_us[] = {30, 60, 120, 250, 500, 900};
  int Compared = 0;
  for (const TGeo& G : Geos) {
    Tr_Data_Emi_Indice = G.Emi;
    Tr_Data_Rec_Indice = G.Rec;
    MD_Doppler_Angle = G.Angle;
    MD_Dist_EmiRec = G.Dist;
    Nb_Gates = 1;
    ASSERT_EQ(0, Init_VIZ_MD_Mode());
    for (const double T : Times_us) {
      SCOPED_TRACE(testing::Message() << G.Angle << " " << G.Dist << " " << G.Dec << " " << T);
      Expect_Search_Equals_Plain_Scan(G.Dec, T * 1000);
      ++Compared;
    }
  }
  EXPECT_EQ(48, Compared);
}

// Receivers far away (6.7 km, 200 m) see no part of the emitter's beam: every point of
// the curve of equal time of flight weighs exactly 0, and the plain scan (capped at
// 2e7 points, 200 m) ends on its last point. The search gives that same point without
// weighing them all. Distances in 0.1 mm, angle 90 - typed 30; the time of flight is
// the first gate's.
TEST_F(MD_Geometry_Test, Far_Receivers_Search_Equals_Plain_Scan) {
  for (const int Dist : {67172200, 2000000}) {
    MD_Dist_EmiRec = Dist;
    MD_Doppler_Angle = 60;
    Nb_Gates = 1;
    ASSERT_EQ(0, Init_VIZ_MD_Mode());
    const double T = MD_Temps_Vol_Start_ns_Tr1;
    SCOPED_TRACE(Dist);
    Expect_Search_Equals_Plain_Scan(0, T);
    // Not by weighing every point: a part whose every point weighs exactly 0 is left
    // out whole.
    const MD_Compute::TSearch_Work W = Work_Of_The_Search(0, T);
    EXPECT_LT(W.Points, Work_At_Once) << "the search weighed the points of a beam it cannot see one by one";
    EXPECT_LT(W.Bounds, Work_At_Once);
  }
}

// Receivers 345 to 356 mm from the emitter (angle 90 - typed 30), first gate: the
// peak lies a little above the smallest doubles (a + b about -738: a sensitivity of a
// few hundred multiples of 4.9e-324), where exp(a) x exp(b) is rounded in steps of
// 0.1 to 0.5 % and many points next to the peak weigh exactly what it weighs. The
// plain scan takes the last of them; the search must weigh every point that rounding
// can bring level with the peak (a margin that grows near the smallest doubles) and
// take the last of the equal ones, whatever order it weighed them in.
TEST_F(MD_Geometry_Test, Peak_Near_The_Smallest_Doubles_Search_Equals_Plain_Scan) {
  MD_Doppler_Angle = 60;
  Nb_Gates = 1;
  for (const int Dist : {3450, 3465, 3480, 3495, 3510, 3525, 3540, 3560}) {
    MD_Dist_EmiRec = Dist;
    ASSERT_EQ(0, Init_VIZ_MD_Mode());
    SCOPED_TRACE(testing::Message() << "receivers " << Dist / 10.0 << " mm away");
    Expect_Search_Equals_Plain_Scan(0, MD_Temps_Vol_Start_ns_Tr1);
  }
}

// A receiver shifted 10 m back along its axis, 1000 gates 11.9 mm apart at 8436 m/s
// (model 3000, Skip_Gate 119, 20 mm apart, angle 90 - 18): going deeper, its peak
// sensitivity falls to some 1e-270 (a + b near -630 at the last gate), over millions
// of points per gate. The search must still find the plain scan's point, the last of
// the largest value. (Peaks fainter still, among the smallest doubles, are the test
// above.)
TEST_F(MD_Geometry_Test, Faint_Receiver_Search_Equals_Plain_Scan) {
  Kel_Model = 3000;
  Sound_Speed = 8436;
  MD_Doppler_Angle = 18;
  MD_Dec_Tr2 = -100000;
  MD_Depth_From = 100;
  Skip_Gate = 119;
  Prf_Periode_us = 3680;
  Nb_Gates = 1;
  ASSERT_EQ(0, Init_VIZ_MD_Mode());
  const double Dt = (Skip_Gate + 1) * 1e6 / Freq_AD;
  for (const int Gate : {190, 380, 480, 575, 620, 700, 770, 950}) {
    const double T = MD_Temps_Vol_Start_ns_Tr2 + (Gate - 1) * Dt;
    SCOPED_TRACE(Gate);
    Expect_Search_Equals_Plain_Scan(MD_Dec_Tr2, T);
  }
}

// Receivers 0.1 mm from the emitter at 90 - 89 degrees, shifted 4 m and 10 m back and
// 10 m forward (3D, model 5000, 7844 m/s, gates from 1 mm at 0.16 mm): they look along
// the emitter's axis, so the sensitivity stays above half the peak along the whole
// walk of 20,000,000 steps (200 m), with a curve of equal time of flight (receiver 3,
// gate 1) and without one (receiver 1, gate 10: the path is shorter than the
// emitter-receiver distance). The search passes long runs at once and must stop where
// the plain walk stops.
TEST_F(MD_Geometry_Test, Walk_Along_The_Axis_Equals_Plain_Walk) {
  Sound_Speed = 7844;
  MD_Doppler_Angle = 89;
  MD_Dist_EmiRec = 1;
  MD_Dec_Tr1 = -39688;
  MD_Dec_Tr2 = -100000;
  MD_Dec_Tr3 = 100000;
  MD_Depth_From = 100;
  Skip_Gate = 0;
  Prf_Periode_us = 530;
  Mpx_Mode = 12;
  Measured_Data = 60;
  Nb_Gates = 1;
  ASSERT_EQ(0, Init_VIZ_MD_Mode());
  const double Dt = (Skip_Gate + 1) * 1e6 / Freq_AD;
  const struct {
    Integer Dec;
    double Start;
    int Gate;
  } Cases[] = {{MD_Dec_Tr3, MD_Temps_Vol_Start_ns_Tr3, 1}, {MD_Dec_Tr1, MD_Temps_Vol_Start_ns_Tr1, 10}};
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Dec);
    Expect_Search_Equals_Plain_Scan(C.Dec, C.Start + (C.Gate - 1) * Dt);
    // Runs longer and longer while the level holds, not one run after another.
    const MD_Compute::TSearch_Work W = Work_Of_The_Search(C.Dec, C.Start + (C.Gate - 1) * Dt);
    EXPECT_LT(W.Points, Work_At_Once);
    EXPECT_LT(W.Bounds, Work_At_Once) << "the walk passed its runs one length at a time";
  }
}

// A simulated field standing still (rotation at 0 rad/s): every set-up outside a run
// of the simulation warns; within one run (the TStill_Field_Run's life) the warning
// comes once, again after a set-up found the field moving, and anew in the next run.
TEST_F(MD_Geometry_Test, Still_Field_Warns_At_Every_Set_Up_And_Once_A_Run) {
  const Integer Saved_Omega = Simul_MD_Omega;
  MD_Execution_Mode = 0;
  MD_Simul_VField = 1;
  const String Still = "WARNING|At least one velocity field must be above zero|";
  // The warnings of one set-up with the rotation given (mrad/s).
  auto Set_Up = [&](Integer Omega) {
    Simul_MD_Omega = Omega;
    Messages.clear();
    EXPECT_EQ(0, Init_VIZ_MD_Mode());
    return Messages;
  };
  const std::vector<String> Told{Still}, Nothing;
  EXPECT_EQ(Set_Up(0), Told);
  EXPECT_EQ(Set_Up(0), Told);
  {
    const MD_Compute::TStill_Field_Run Run;
    EXPECT_EQ(Set_Up(0), Told);     // its start
    EXPECT_EQ(Set_Up(0), Nothing);  // a restart
    EXPECT_EQ(Set_Up(1000), Nothing);  // the field moving
    EXPECT_EQ(Set_Up(0), Told);        // still again
    {
      const MD_Compute::TStill_Field_Run Nested;  // the same run
      EXPECT_EQ(Set_Up(0), Nothing);
    }
    EXPECT_EQ(Set_Up(0), Nothing);  // the return to the geometry view
  }
  EXPECT_EQ(Set_Up(0), Told);  // a later set-up
  {
    const MD_Compute::TStill_Field_Run Next;
    EXPECT_EQ(Set_Up(0), Told);
    EXPECT_EQ(Set_Up(0), Nothing);
  }
  Simul_MD_Omega = Saved_Omega;
}

// ---- the simulated field ----

TEST_F(MD_Geometry_Test, Source_And_Rotation_Fields) {
  Cp1 = 0;
  Cp2 = 100;
  Ysrc = 0;
  Zsrc = 0;
  simul_md::Simul_Get_Vp(0, 3, 4);  // radial, speed 100
  EXPECT_NEAR(60, Vy_P, 1e-12);
  EXPECT_NEAR(80, Vz_P, 1e-12);
  simul_md::Simul_Get_Vp(0, 0, 0);  // at the source
  EXPECT_EQ(0, Vy_P);
  EXPECT_EQ(0, Vz_P);
  MD_Simul_VField = 1;
  Simul_MD_Omega = 1000;  // 1 rad/s
  simul_md::Simul_Get_Vp(0, -10, 0);  // A = 0, B = 10: angle 0, speed 10 mm/s along z
  EXPECT_NEAR(0, Vy_P, 1e-12);
  EXPECT_NEAR(10, Vz_P, 1e-12);
}

}  // namespace
