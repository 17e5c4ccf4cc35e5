// The particle and echo model of the simulation tool: velocity fields, placement and
// motion, beam weights, the echo of one particle, echo normalisation, the pulse-pair
// estimator, the parameter snapshot, the particle block, and one particle seen by a
// single probe from placement to its Doppler code. Expected values are derived
// beside each test.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "md_geometry_fixture.h"
#include "simul_md_reference.h"
#include "multidim/simul_md.h"
#include "platform/win/Windows.h"
#include "state/Parameter.h"

namespace {

using namespace Orva_Data;
using namespace simul_md;
constexpr Double Pi = std::numbers::pi;

class Simul_MD_Test : public md_test::MD_Geometry_Test {
 protected:
  std::vector<Double> Draws;
  std::size_t Next_Draw = 0;

  void SetUp() override {
    MD_Geometry_Test::SetUp();
    Release_Particle_Block();
    Set_Simul_Random([this] { return Next_Draw < Draws.size() ? Draws[Next_Draw++] : 0.5; });
    Set_Simul_Threads(1);
    Nprf = 512;
    Nb_Gates = 1000;
    Clear_Echo_Store(1, 3);
    Nprf = 32;
    Nb_Gates = 100;
    Sim_Nb_Part_Total = 0;
  }
  void TearDown() override {
    Release_Particle_Block();
    Set_Simul_Random(nullptr);
    Set_Simul_Threads(1);
    MD_Geometry_Test::TearDown();
  }
  // A block of Count particles; the caller fills them.
  TSim_Particle* Block(Integer Count) {
    Sim_Nb_Part = Count;
    Sim_Nb_Part_Total = Count;
    EXPECT_EQ(Sim_Block_Ok, Reserve_Particle_Block());
    return Ptr_SimPart_Base;
  }
  static void Put(TSim_Particle& p, Double x, Double y, Double z) {
    p.x = p.x0 = x;
    p.y = p.y0 = y;
    p.z = p.z0 = z;
    Particle_Records_Changed();
  }
};

// ---- velocity fields ----

// Source field with Cp1 = 100 mm/s per rad and Cp2 = 10 mm/s, source at (0, 5, 40):
//  2D, point (0, 8, 44): A = 3, B = 4, C = 5; Ang = atan(3/4) = 0.643501; V = 74.3501;
//    (Vy, Vz) = V (3, 4) / 5.
//  2D, point (0, 2, 36), below-left: A = -3, B = -4: Ang = atan(3/-4) + pi = 2.498092;
//    V = 259.8092; (Vy, Vz) = V (-3, -4) / 5.
//  2D, level with the source (0, 9, 40): Ang = pi/2, V = 167.0796, (Vy, Vz) = (V, 0).
//  3D, source (1, 5, 40), point (4, 9, 52): A = 3, B = 4, C = 12, D = 5, E = 13;
//    Ang = atan(5/12) = 0.394791; V = 49.4791 / 13; (3, 4, 12) x that.
//  Negative speed: Cp2 = -1000 gives 0. At the source itself every component is 0.
TEST_F(Simul_MD_Test, Source_Field_Values) {
  Cp1 = 100;
  Cp2 = 10;
  MD_Simul_VField = 0;
  Xsrc = 0, Ysrc = 5, Zsrc = 40;
  Mpx_Mode = 4;
  Simul_Get_Vp(0, 8, 44);
  const Double V1 = 100 * std::atan(0.75) + 10;
  EXPECT_NEAR(0, Vx_P, 1e-12);
  EXPECT_NEAR(V1 * 0.6, Vy_P, 1e-9);
  EXPECT_NEAR(V1 * 0.8, Vz_P, 1e-9);
  Simul_Get_Vp(0, 2, 36);
  const Double V2 = 100 * (std::atan(-0.75) + Pi) + 10;
  EXPECT_NEAR(-V2 * 0.6, Vy_P, 1e-9);
  EXPECT_NEAR(-V2 * 0.8, Vz_P, 1e-9);
  Simul_Get_Vp(0, 9, 40);
  EXPECT_NEAR(100 * Pi / 2 + 10, Vy_P, 1e-9);
  EXPECT_NEAR(0, Vz_P, 1e-12);
  Simul_Get_Vp(0, 5, 40);  // at the source: 0, not 0/0
  EXPECT_EQ(0, Vy_P);
  EXPECT_EQ(0, Vz_P);
  Mpx_Mode = 12;
  Xsrc = 1;
  Simul_Get_Vp(4, 9, 52);
  const Double V3 = (100 * std::atan(5.0 / 12) + 10) / 13;
  EXPECT_NEAR(3 * V3, Vx_P, 1e-9);
  EXPECT_NEAR(4 * V3, Vy_P, 1e-9);
  EXPECT_NEAR(12 * V3, Vz_P, 1e-9);
  Simul_Get_Vp(1, 5, 40);
  EXPECT_EQ(0, Vx_P);
  EXPECT_EQ(0, Vy_P);
  EXPECT_EQ(0, Vz_P);
  Cp2 = -1000;
  Simul_Get_Vp(4, 9, 52);
  EXPECT_EQ(0, Vz_P);
}

// Rotation at 2000 mrad/s about (Ysrc, Zsrc) = (10, 50):
//  point (0, 7, 54): A = 4, B = 3, r = 5, Ang = atan(4/3); V = 2 x 5 = 10 mm/s:
//    (Vy, Vz) = 10 (sin, cos) = (8, 6);
//  the mirrored point (0, 13, 46): A = -4, B = -3, same Ang: the same (8, 6), the sign
//    flip at y = Ysrc kept as the tool has it;
//  point (0, 10, 53) on the line y = Ysrc: B = 0, Ang = -pi/2, V = 6: (-6, 0);
//  the centre: 0.
TEST_F(Simul_MD_Test, Rotation_Field_Values) {
  MD_Simul_VField = 1;
  Simul_MD_Omega = 2000;
  Ysrc = 10, Zsrc = 50;
  Mpx_Mode = 4;
  Simul_Get_Vp(0, 7, 54);
  EXPECT_NEAR(8, Vy_P, 1e-9);
  EXPECT_NEAR(6, Vz_P, 1e-9);
  Simul_Get_Vp(0, 13, 46);
  EXPECT_NEAR(8, Vy_P, 1e-9);
  EXPECT_NEAR(6, Vz_P, 1e-9);
  Simul_Get_Vp(0, 10, 53);
  EXPECT_NEAR(-6, Vy_P, 1e-9);
  EXPECT_NEAR(0, Vz_P, 1e-9);
  Simul_Get_Vp(0, 10, 50);
  EXPECT_EQ(0, Vy_P);
  EXPECT_EQ(0, Vz_P);
}

// ---- placement and motion ----

// Box x 0..0 (2D), y -10..30, z 15..115, draws 0.1, 0.2, ... in order x, y, z:
// particle 1 (0, -10 + 0.2 x 40, 15 + 0.3 x 100) = (0, -2, 45); particle 2 from 0.4,
// 0.5, 0.6: (0, 10, 75). In 3D with x -5..15: x = -5 + 0.1 x 20 = -3 and -5 + 0.4 x 20
// = 3. Source field: each particle's velocity is the field at its place. Motion with
// intervals 1 ms and 3 ms cycling: after three moves Tot_Time = 5 ms, position =
// origin + velocity x 0.005.
TEST_F(Simul_MD_Test, Placement_Order_And_Source_Motion) {
  Mpx_Mode = 12;
  Xsf = -5, Xst = 15, Ysf = -10, Yst = 30, Zsf = 15, Zst = 115;
  MD_Simul_VField = 0;
  Cp1 = 0, Cp2 = 100;
  Xsrc = 0, Ysrc = 0, Zsrc = 0;
  Draws = {0.1, 0.2, 0.3, 0.4, 0.5, 0.6};
  TSim_Particle* p = Block(2);
  Place_Particles();
  EXPECT_EQ(6u, Next_Draw);
  EXPECT_NEAR(-3, p[0].x, 1e-12);
  EXPECT_NEAR(-2, p[0].y, 1e-12);
  EXPECT_NEAR(45, p[0].z, 1e-12);
  EXPECT_NEAR(3, p[1].x, 1e-12);
  EXPECT_NEAR(10, p[1].y, 1e-12);
  EXPECT_NEAR(75, p[1].z, 1e-12);
  EXPECT_EQ(p[0].x, p[0].x0);
  EXPECT_EQ(p[1].z, p[1].z0);
  Simul_Get_Vp(3, 10, 75);
  EXPECT_EQ(Vz_P, p[1].Vz);
  EXPECT_EQ(Vx_P, p[1].Vx);
  Dt_Prf[1] = 0.001, Dt_Prf[2] = 0.003, Dt_Prf_Indice_Max = 2;
  Move_Particules();
  Move_Particules();
  Move_Particules();
  EXPECT_NEAR(0.005, Tot_Time, 1e-15);
  EXPECT_EQ(2, Dt_Prf_Indice);
  EXPECT_NEAR(75 + p[1].Vz * 0.005, p[1].z, 1e-12);
  EXPECT_NEAR(3 + p[1].Vx * 0.005, p[1].x, 1e-12);
  // A new placement restarts the time and the interval list.
  Next_Draw = 0;
  Place_Particles();
  EXPECT_EQ(0, Tot_Time);
  EXPECT_EQ(1, Dt_Prf_Indice);
  // 2D: x is 0 (Xsf = Xst = 0), the draw for x still taken first.
  Xsf = Xst = 0;
  Mpx_Mode = 4;
  Next_Draw = 0;
  Place_Particles();
  EXPECT_EQ(0, p[0].x);
  EXPECT_NEAR(-2, p[0].y, 1e-12);
}

// Rotation at 1000 mrad/s about (Ysrc, Zsrc) = (0, 50), 0.5 s a move: Delta_Angle =
// 0.5 rad per move. Particle at (y0, z0) = (-3, 54): A = 4, B = 3, a = atan(4/3) +
// 0.5, y = -5 cos a, z = 50 + 5 sin a. Particle at (3, 54): B = -3, a = atan(-4/3) + 0.5:
// it starts at the mirrored point (-3, 46) (y = -5 cos(atan(-4/3)) = -3, z = 50 - 4).
// Both keep their distance 5 to the centre; their velocity words stay 0.
TEST_F(Simul_MD_Test, Rotation_Motion_Keeps_The_Radius) {
  Mpx_Mode = 4;
  MD_Simul_VField = 1;
  Simul_MD_Omega = 1000;
  Ysrc = 0, Zsrc = 50;
  Xsf = Xst = 0, Ysf = -3, Yst = 3, Zsf = 54, Zst = 54;
  Draws = {0, 0, 0, 0, 1, 0};
  TSim_Particle* p = Block(2);
  Place_Particles();
  EXPECT_EQ(0, p[0].Vy);
  EXPECT_EQ(0, p[0].Vz);
  Dt_Prf[1] = 0.5, Dt_Prf_Indice_Max = 1;
  Move_Particules();
  const Double a1 = std::atan(4.0 / 3) + 0.5, a2 = std::atan(-4.0 / 3) + 0.5;
  EXPECT_NEAR(-5 * std::cos(a1), p[0].y, 1e-12);
  EXPECT_NEAR(50 + 5 * std::sin(a1), p[0].z, 1e-12);
  EXPECT_NEAR(-5 * std::cos(a2), p[1].y, 1e-12);
  EXPECT_NEAR(50 + 5 * std::sin(a2), p[1].z, 1e-12);
  for (int k = 0; k < 7; ++k) {
    Move_Particules();
    for (int i = 0; i < 2; ++i) EXPECT_NEAR(5, std::hypot(p[i].y, p[i].z - 50), 1e-12);
  }
  EXPECT_NEAR(4.0, Delta_Angle, 1e-12);
}

// ---- beams ----

// PRB10 (slot 9): face 6.0 mm, focus 2.7 mm at 30 mm, divergence 1.42 deg, 0.083192
// dB/mm. Focal radius 1.35; beyond the focus R(z) = 1.35 + (z - 30) tan 1.42 deg; before
// it R(z) = 1.35 + (30 - z) tan((3 - 1.35) / 30). The beam weight is 0.5 at d = R.
// With the probe's attenuation and 10 x 0.001 dB/cm in the liquid, on the axis at
// 30 mm: sqrt(10^(-0.083192 x 30 / 20)) x 10^(-10 x 30 / 200000).
TEST_F(Simul_MD_Test, Emitter_Weights_PRB10) {
  Mpx_Mode = static_cast<Integer>(0x80000004u);
  MD_Execution_Mode = 0;
  ASSERT_EQ(0, MD_Compute::Init_VIZ_MD_Mode());
  MD_Liquid_Attenuation = 10;
  EXPECT_NEAR(std::sqrt(std::pow(10, -0.083192 * 30 / 20)) * std::pow(10, -10 * 30 / 200000.0),
              Level_Of_Insonification(0, 0, 30), 1e-12);
  EXPECT_NEAR(30, Dist_Part_Emi, 1e-12);
  TR_Emi_Atten_dB_mm = 0;
  MD_Liquid_Attenuation = 0;
  const Double Far = 1.35 + 30 * std::tan(1.42 * Pi / 180), Near = 1.35 + 20 * std::tan(1.65 / 30);
  struct {
    Double x, y, z, w;
  } const Cases[] = {
      {0, 0, 30, 1},
      {0, 1.35, 30, 0.5},
      {0, -Far, 60, 0.5},
      {0.6 * Far, 0.8 * Far, 60, 0.5},  // off the plane (3D): d^2 = x^2 + y^2
      {Near, 0, 10, 0.5},
      {0, 2 * Far, 60, 0.0625},  // 0.5^4 at twice the radius
  };
  for (const auto& c : Cases) {
    EXPECT_NEAR(c.w, Level_Of_Insonification(c.x, c.y, c.z), 1e-12) << c.x << " " << c.y << " " << c.z;
    EXPECT_NEAR(std::sqrt(c.x * c.x + c.y * c.y + c.z * c.z), Dist_Part_Emi, 1e-12);
  }
}

// Receiver at K = (0, -20, 0) aimed at (0, 0, 20): axis (0, 20, 20), CC2 = 1/800.
// Beam: focus radius 2 at 0 mm, 0.1 slope: at e = |(0, 10, 10)| = 14.1421 along the
// axis, R = 3.41421. On the axis (0, -10, 10): weight 1 times the liquid factor over
// 14.1421 mm. Off the axis by R, across the plane (x = R) or in it (along (0, -1, 1)
// / sqrt 2): 0.5. Single probe: the path back is the path out and d^2 = y^2.
TEST_F(Simul_MD_Test, Receiver_Weights) {
  Mpx_Mode = 4;
  R1_Kx = 0, R1_Ky = -20, R1_Kz = 0, R1_CC2 = 1.0 / 800;
  Hc = 20;
  Fact_Sigma2_6dB = 1 / std::log(0.5);
  MD_Rec_Z_Foc = 0, MD_Rec_Rayon_Foc = 2, Tang_Rec_Far = 0.1, Tang_Rec_Near = 0;
  MD_Liquid_Attenuation = 1000;
  const Double e = std::sqrt(200.0), R = 2 + 0.1 * e;
  EXPECT_NEAR(std::pow(10, -1000 * e / 200000), Level_Of_Energy_Received(0, -10, 10, 1), 1e-12);
  EXPECT_NEAR(e, Dist_Part_Rec, 1e-12);
  MD_Liquid_Attenuation = 0;
  EXPECT_NEAR(0.5, Level_Of_Energy_Received(R, -10, 10, 1), 1e-12);
  EXPECT_NEAR(0.5, Level_Of_Energy_Received(0, -10 - R / std::sqrt(2.0), 10 + R / std::sqrt(2.0), 1), 1e-12);
  // Receiver 2 mirrored at (0, 20, 0).
  R2_Kx = 0, R2_Ky = 20, R2_Kz = 0, R2_CC2 = 1.0 / 800;
  EXPECT_NEAR(0.5, Level_Of_Energy_Received(R, 10, 10, 2), 1e-12);
  // Single probe: the emitter's distance, d^2 = y^2, depth along the axis = z.
  Mpx_Mode = static_cast<Integer>(0x80400000u);
  Level_Of_Insonification(0, 2.4, 4);  // R at depth 4 along the axis: 2 + 0.1 x 4
  EXPECT_NEAR(0.5, Level_Of_Energy_Received(0, 2.4, 4, 1), 1e-12);
  Level_Of_Insonification(0, 3, 4);
  Level_Of_Energy_Received(0, 3, 4, 1);
  EXPECT_NEAR(5, Dist_Part_Rec, 1e-12);
  // A point on the receiver's own position: d^2 - d_perp^2 can round below 0; the
  // depth along the axis is then 0, not NaN.
  EXPECT_FALSE(std::isnan(Level_Of_Energy_Received(0, 1e-9, 1e-9, 1)));
}

// ---- the echo of one particle ----

// A hand-set single probe: no attenuation, ideal beam of radius 5, 1500 m/s
// (666.667 ns/mm), gate 1 at 20 mm (26666.67 ns), 1280 ns gates, 10 gates, 4 MHz,
// a 5-cycle burst, 1000 us emissions.
class Simul_MD_Echo_Test : public Simul_MD_Test {
 protected:
  void SetUp() override {
    Simul_MD_Test::SetUp();
    Mpx_Mode = static_cast<Integer>(0x80400000u);
    Fact_Sigma2_6dB = 1 / std::log(0.5);
    MD_Emit_Z_Foc = MD_Rec_Z_Foc = 0;
    MD_Emit_Rayon_Foc = MD_Rec_Rayon_Foc = 5;
    Tang_Emi_Far = Tang_Emi_Near = Tang_Rec_Far = Tang_Rec_Near = 0;
    TR_Emi_Atten_dB_mm = 0;
    MD_Liquid_Attenuation = 0;
    MD_Attenuation_Max = 1e-4;
    Dist_To_Time = 1e6 / 1500;
    MD_Temps_Vol_Start_ns_Tr1 = MD_Temps_Vol_Start_ns_Tr2 = 40 * Dist_To_Time;
    Resolution_ns = 1280;
    Nb_Gates = 10;
    Nprf = 4;
    Omega_Emi = 2 * Pi * 4000 * 1e-6;
    Omega_Amp_Burst = Omega_Emi / 10;
    Tir_Periode_us = 1000;
    Clear_Echo_Store(1, 3);
  }
};

// Particle at 25 mm on the axis: path 50 mm, 33333.33 ns, X = 6666.67 ns after gate 1:
// first = trunc(5.2083) + 1 = 6, last = trunc(6.2083) = 6: gate 6 alone, sampled at
// t = 7680 ns, t - X = 1013.33 ns: envelope sin(1013.33 x Omega / 10), phase 1013.33 x
// Omega; I = envelope x sin, Q = envelope x cos, in emission 2, one particle counted.
TEST_F(Simul_MD_Echo_Test, One_Particle_Gate_Envelope_And_Phase) {
  Put(Block(1)[0], 0, 0, 25);
  Generate_Echo_From_Tr1(2);
  const Double dt = 7680 - 50 * 1e6 / 1500 + 40 * 1e6 / 1500;
  const Double Env = std::sin(dt * Omega_Emi / 10);
  EXPECT_NEAR(Env * std::sin(dt * Omega_Emi), EchoR1_I[2][6], 1e-12);
  EXPECT_NEAR(Env * std::cos(dt * Omega_Emi), EchoR1_Q[2][6], 1e-12);
  EXPECT_EQ(1, EchoR1_Nb_Part[6]);
  for (int g = 1; g <= 10; ++g) {
    if (g == 6) continue;
    EXPECT_EQ(0, EchoR1_I[2][g] + EchoR1_Q[2][g] + EchoR1_Nb_Part[g]) << g;
  }
  for (int n : {1, 3, 4}) EXPECT_EQ(0, EchoR1_I[n][6]);
  // Weighted by both beams: 3 mm off the axis at 25 mm, each beam 0.5^(9/25).
  Clear_Echo_Store(1, 1);
  Put(Ptr_SimPart_Base[0], 0, 3, 25 - 0.18);  // path 2 sqrt(9 + 24.82^2) = 50.0 mm
  Generate_Echo_From_Tr1(1);
  const Double Path = 2 * std::sqrt(9 + 24.82 * 24.82), X = Path * 1e6 / 1500 - 40 * 1e6 / 1500;
  const int g = static_cast<int>(X / 1280) + 1;
  const Double c = std::pow(0.5, 18.0 / 25);
  const Double d2 = 1280 * g - X;
  EXPECT_NEAR(c * std::sin(d2 * Omega_Emi / 10) * std::sin(d2 * Omega_Emi), EchoR1_I[1][g], 1e-12);
}

// What adds nothing: above the probe face (z < 0), before gate 1 (X <= 0: at 20 mm
// exactly X = 0; at 19 mm X < 0), beyond gate 10 (X = 13333 ns at 30 mm: gate 11), and
// below the lowest level, here -6 dB (0.50119): 5 mm off the axis the emitter alone
// weighs 0.5^(25/25) = 0.5. At 3 mm off both beams weigh 0.5^(9/25) = 0.779, their
// product 0.607 is above the level and the particle (path 2 sqrt(9 + 24.5^2) = 49.37
// mm, gate 5) counts.
TEST_F(Simul_MD_Echo_Test, Dropped_Particles) {
  TSim_Particle* p = Block(5);
  Put(p[0], 0, 0, -1);
  Put(p[1], 0, 0, 20);
  Put(p[2], 0, 0, 30);
  Put(p[3], 0, 5, 24.5);
  Put(p[4], 0, 0, 19);
  MD_Attenuation_Max = std::pow(10, -6 / 20.0);
  Generate_Echo_From_Tr1(1);
  for (int g = 1; g <= 10; ++g) {
    EXPECT_EQ(0, EchoR1_I[1][g]) << g;
    EXPECT_EQ(0, EchoR1_Nb_Part[g]) << g;
  }
  // The same particle 3 mm off the axis is inside the -6 dB region of both beams.
  Put(p[3], 0, 3, 24.5);
  Generate_Echo_From_Tr1(1);
  int Sum = 0;
  for (int g = 1; g <= 10; ++g) Sum += EchoR1_Nb_Part[g];
  EXPECT_EQ(1, Sum);
}

// Late echoes with a 10 us period (T = 10000 ns): at 30 mm X = 13333.33 ns > T, m = 1,
// X = 3333.33 ns: gate trunc(2.604) + 1 = 3 of emission n + 1; with n = Nprf = 4 the
// echo stays in emission 4 at the reduced time. Receiver 2 (2D, same geometry as
// receiver 1 here) does not fold: 13333 ns is gate 11, beyond the 10 gates: dropped.
TEST_F(Simul_MD_Echo_Test, Late_Echo_Folds_For_Receiver_1_Only) {
  Mpx_Mode = 4;
  R1_Kx = R2_Kx = 0, R1_Ky = R2_Ky = 0, R1_Kz = R2_Kz = 0;
  R1_CC2 = R2_CC2 = 0;  // d_perp = 0: the receiver sees the particle on its axis
  Tir_Periode_us = 10;
  Put(Block(1)[0], 0, 0, 30);
  const Double dt = 3 * 1280 - (60 * 1e6 / 1500 - 40 * 1e6 / 1500 - 10000);
  const Double I_Expected = std::sin(dt * Omega_Emi / 10) * std::sin(dt * Omega_Emi);
  Generate_Echo_From_Tr1(2);
  EXPECT_NEAR(I_Expected, EchoR1_I[3][3], 1e-12);
  EXPECT_EQ(0, EchoR1_I[2][3]);
  Generate_Echo_From_Tr1(4);
  EXPECT_NEAR(I_Expected, EchoR1_I[4][3], 1e-12);
  Generate_Echo_From_Tr2(2);
  for (int n = 1; n <= 4; ++n)
    for (int g = 1; g <= 10; ++g) EXPECT_EQ(0, EchoR2_I[n][g] + EchoR2_Q[n][g]);
  // With 20 gates the unfolded echo lands at gate 11 of receiver 2's emission 2.
  Nb_Gates = 20;
  Generate_Echo_From_Tr2(2);
  EXPECT_NE(0, EchoR2_I[2][11]);
}

// The count covers every gate: a particle at gate 900 (X = 899.5 x 1280 ns) is counted.
TEST_F(Simul_MD_Echo_Test, Count_Covers_1000_Gates) {
  Nb_Gates = 1000;
  Tir_Periode_us = 10000;
  Put(Block(1)[0], 0, 0, 20 + 899.5 * 1280 / 1e6 * 1500 / 2);
  Generate_Echo_From_Tr1(1);
  EXPECT_EQ(1, EchoR1_Nb_Part[900]);
}

// ---- echo amplitude ----

// Two emissions, two gates. Receiver 1: moduli 5 (3, 4) and 0 at gate 1, 1 and 1 at
// gate 2; receiver 2: 10 (6, 8) at gate 2 of emission 2. Largest sample 10: EchoR1 =
// (5 + 0) / (2 x 10) = 0.25 and (1 + 1) / 20 = 0.1; EchoR2 = 0, 10 / 20 = 0.5. In 2D
// a sample of receiver 3 (modulus 100) plays no part and EchoR3 is 0; in 3D it sets the
// maximum: EchoR1 = 5 / 200 = 0.025. Nothing echoed: 0, not 0/0.
TEST_F(Simul_MD_Test, Echo_Normalisation) {
  Nprf = 2;
  Nb_Gates = 2;
  Mpx_Mode = 4;
  EchoR1_I[1][1] = 3, EchoR1_Q[1][1] = 4;
  EchoR1_I[1][2] = 1, EchoR1_Q[2][2] = -1;
  EchoR2_I[2][2] = 6, EchoR2_Q[2][2] = 8;
  EchoR3_I[1][1] = 100;
  Compute_Module_Echo();
  EXPECT_DOUBLE_EQ(0.25, EchoR1[1]);
  EXPECT_DOUBLE_EQ(0.1, EchoR1[2]);
  EXPECT_DOUBLE_EQ(0, EchoR2[1]);
  EXPECT_DOUBLE_EQ(0.5, EchoR2[2]);
  EXPECT_EQ(0, EchoR3[1]);
  EXPECT_EQ(1, Simul_Echo_Max);
  Mpx_Mode = 12;
  Compute_Module_Echo();
  EXPECT_DOUBLE_EQ(0.025, EchoR1[1]);
  EXPECT_DOUBLE_EQ(0.5, EchoR3[1]);
  Clear_Echo_Store(1, 3);
  Compute_Module_Echo();
  EXPECT_EQ(0, EchoR1[1]);
  EXPECT_EQ(0, EchoR2[2]);
  EXPECT_EQ(1, Simul_Echo_Max);
}

// ---- pulse-pair estimator ----

class Simul_MD_Estimator_Test : public Simul_MD_Test {
 protected:
  // Receiver 1's samples at gate 1: phase advancing by Step_Odd from an odd emission
  // to the next and by Step_Even from an even one (both the same: a plain ramp).
  void Ramp(Double Step_Odd, Double Step_Even) {
    Double Ph = 0;
    for (int j = 1; j <= 512; ++j) {
      EchoR1_I[j][1] = std::cos(Ph);
      EchoR1_Q[j][1] = std::sin(Ph);
      Ph += (j % 2 == 1) ? Step_Odd : Step_Even;
    }
  }
  void SetUp() override {
    Simul_MD_Test::SetUp();
    Mpx_Mode = static_cast<Integer>(0x80400000u);
    Nb_Gates = 1;
    Nprf = 32;
    Aliasing_Ctrl_1 = 0;
  }
};

// I = cos((j - 1) D), Q = sin((j - 1) D): every lag product z(j-1) conj z(j) is
// e^(-iD): N = -sin D, D = cos D, phase -D, code round(D x 128000 / scale):
//  pi/4 at 3141: 32.006 -> 32; pi/2: 64.012 -> 64; pi: 128.02 -> 128, read as a signed
//  byte -128; pi/4 at 316: 318.15 -> 318 = 256 + 62 -> 62 (the 8-bit wrap); -pi/4 at
//  3141: -32.
TEST_F(Simul_MD_Estimator_Test, Ramps) {
  struct {
    Double Step;
    Integer Scale;
    int Code;
  } const Cases[] = {{Pi / 4, 3141, 32}, {Pi / 2, 3141, 64}, {Pi, 3141, -128}, {Pi / 4, 316, 62},
                     {-Pi / 4, 3141, -32}};
  for (const auto& c : Cases) {
    Ramp(c.Step, c.Step);
    MD_Scale_Angle_Tr1 = c.Scale;
    Compute_Frequency();
    EXPECT_EQ(c.Code, Fd1_code[1]) << c.Step << " " << c.Scale;
  }
}

// Dual PRF (Aliasing_Ctrl_1 = 1: bit 0 set, bits 2, 3 clear): K = 32 div 2 = 16; the
// pairs (1,2), (3,4) .. step pi/4: code 32; the pairs (2,3), (4,5) .. step pi/3. The
// phase difference of the two sums is pi/3 - pi/4 = pi/12: round(10.668) = 11, not
// negated. The same steps swapped give -11.
TEST_F(Simul_MD_Estimator_Test, Dual_Prf_Alternating_Steps) {
  Aliasing_Ctrl_1 = 1;
  MD_Scale_Angle_Tr1 = 3141;
  Ramp(Pi / 4, Pi / 3);
  Compute_Frequency();
  EXPECT_EQ(32, Fd1_code[1]);
  EXPECT_EQ(11, Fd1_code_Dealiazed[1]);
  Ramp(Pi / 3, Pi / 4);
  Compute_Frequency();
  EXPECT_EQ(43, Fd1_code[1]);  // round(pi/3 x 128000 / 3141) = round(42.67)
  EXPECT_EQ(-11, Fd1_code_Dealiazed[1]);
}

// All samples 0: phase 0, code 0. Nprf 1: no pair exists (emission 2 holds a ramp left
// from before and is not read): 0. Dual PRF with Nprf 2: only the pair (1, 2); the
// second sum stays 0 and the difference's real part 0 gives 0.
TEST_F(Simul_MD_Estimator_Test, Zeros_And_No_Pair_Beyond_Nprf) {
  MD_Scale_Angle_Tr1 = 3141;
  Clear_Echo_Store(1, 1);
  Fd1_code[1] = 99;
  Compute_Frequency();
  EXPECT_EQ(0, Fd1_code[1]);
  Ramp(Pi / 4, Pi / 4);
  Nprf = 1;
  Compute_Frequency();
  EXPECT_EQ(0, Fd1_code[1]);
  Nprf = 2;
  Aliasing_Ctrl_1 = 1;
  Fd1_code_Dealiazed[1] = 99;
  Compute_Frequency();
  EXPECT_EQ(32, Fd1_code[1]);
  EXPECT_EQ(0, Fd1_code_Dealiazed[1]);
  // Without dual PRF, Nprf 2 takes the single pair (1, 2).
  Aliasing_Ctrl_1 = 0;
  Compute_Frequency();
  EXPECT_EQ(32, Fd1_code[1]);
}

// Receivers in use: single probe only receiver 1; 2D receivers 1 and 2; 3D all three,
// each with its own scale (receiver 2 at 1570: pi/4 gives round(64.03) = 64).
TEST_F(Simul_MD_Estimator_Test, Receivers_In_Use) {
  for (int j = 1; j <= 32; ++j)
    for (TSim_Echo_Store* I : {&EchoR2_I, &EchoR3_I}) (*I)[j][1] = std::cos((j - 1) * Pi / 4);
  for (int j = 1; j <= 32; ++j)
    for (TSim_Echo_Store* Q : {&EchoR2_Q, &EchoR3_Q}) (*Q)[j][1] = std::sin((j - 1) * Pi / 4);
  MD_Scale_Angle_Tr2 = 1570;
  MD_Scale_Angle_Tr3 = 3141;
  Fd2_Code[1] = Fd3_Code[1] = 5;
  Compute_Frequency();
  EXPECT_EQ(5, Fd2_Code[1]);
  Mpx_Mode = 4;
  Compute_Frequency();
  EXPECT_EQ(64, Fd2_Code[1]);
  EXPECT_EQ(5, Fd3_Code[1]);
  Mpx_Mode = 12;
  Compute_Frequency();
  EXPECT_EQ(32, Fd3_Code[1]);
}

// ---- snapshot ----

TEST_F(Simul_MD_Test, Snapshot_Round_Trip) {
  Integer* const G[] = {&Tr_Data_Emi_Indice, &Tr_Data_Rec_Indice, &MD_Doppler_Angle, &MD_Dist_EmiRec,
                        &Mpx_Mode,           &MD_Quality,         &Densite_Part,     &MD_V_Fac,
                        &Nprf,               &Prf_Periode_us,     &Sound_Speed,      &MD_Scale_Angle_Tr1,
                        &MD_Scale_Angle_Tr2, &MD_Scale_Angle_Tr3, &MD_Depth_From,    &MD_Simul_Depth_To,
                        &MD_Simul_V_From,    &MD_Simul_V_To,      &Xsrc,             &Ysrc,
                        &Zsrc,               &MD_Dec_Tr1,         &MD_Dec_Tr2,       &MD_Dec_Tr3,
                        &Simul_MD_Omega,     &MD_Simul_VField};
  std::vector<Integer> Before;
  int k = 0;
  for (Integer* g : G) Before.push_back(*g = 1000 + 37 * k++ - 500);
  Mpx_Mode = static_cast<Integer>(0x80400014u);
  Before[4] = Mpx_Mode;
  Ysrc = -250;
  Before[19] = Ysrc;
  Assisted_Mode = true;
  MD_Liquid_Attenuation = 10;
  Simul_MD_Para_Saved[30] = 7;
  Save_Current_Simul_MD_Para();
  EXPECT_EQ(static_cast<Double>(static_cast<Integer>(0x80400014u)), Simul_MD_Para_Saved[5]);
  EXPECT_EQ(1.0, Simul_MD_Para_Saved[6]);
  EXPECT_EQ(static_cast<Double>(Ysrc), Simul_MD_Para_Saved[21]);
  EXPECT_EQ(7, Simul_MD_Para_Saved[30]);  // slots 28..32 never written
  for (Integer* g : G) *g = 3;
  Assisted_Mode = false;
  MD_Liquid_Attenuation = 99;
  Recall_Current_Simul_MD_Para();
  k = 0;
  for (Integer* g : G) EXPECT_EQ(Before[static_cast<std::size_t>(k++)], *g) << k;
  EXPECT_TRUE(Assisted_Mode);
  EXPECT_EQ(99, MD_Liquid_Attenuation);  // not in the snapshot
}

// ---- particle block and limits ----

TEST_F(Simul_MD_Test, Particle_Block_Reservation) {
  Sim_Nb_Part = 1000;
  Sim_Nb_Part_Total = 1000;
  ASSERT_EQ(Sim_Block_Ok, Reserve_Particle_Block());
  EXPECT_EQ(1000, SimPart_Block_Count);
  EXPECT_EQ(Ptr_SimPart_Base, Ptr_SimPart);
  EXPECT_EQ(0, Ptr_SimPart_Base[999].Vz);
  Release_Particle_Block();
  EXPECT_EQ(nullptr, Ptr_SimPart_Base);
  EXPECT_EQ(0, SimPart_Block_Count);
  // Above the cap: refused with the count in the message.
  Sim_Nb_Part_Total = 30'000'000'000LL;
  Sim_Nb_Part = static_cast<Integer>(Sim_Nb_Part_Max);
  EXPECT_EQ(Sim_Block_Too_Many, Reserve_Particle_Block());
  EXPECT_EQ(nullptr, Ptr_SimPart_Base);
  String M1, M2;
  Particle_Block_Message(Sim_Block_Too_Many, M1, M2);
  EXPECT_NE(String::npos, M1.find("30000000000"));
  // A reservation the memory refuses is reported, and the model has nothing to walk.
  SetVirtualAllocBudget(VirtualAllocReserved() + 4096);
  Sim_Nb_Part = Sim_Nb_Part_Total = 100000;
  EXPECT_EQ(Sim_Block_No_Memory, Reserve_Particle_Block());
  SetVirtualAllocBudget(0);
  EXPECT_EQ(0, SimPart_Block_Count);
  Place_Particles();
  Move_Particules();
  Generate_Echo_From_Tr1(1);
  Particle_Block_Message(Sim_Block_No_Memory, M1, M2);
  EXPECT_FALSE(M1.empty());
}

// The set-up of a dense 3D box counts beyond an Integer without wrapping: 1000 x 0.001
// particles/mm3 times a box of some 5 x 10^9 mm3 gives billions, shown in full, with
// Sim_Nb_Part held at the cap.
TEST_F(Simul_MD_Test, Particle_Count_In_64_Bits) {
  String Caption;
  Services::MD.Set_Simul_Caption = [&](const String&, const String& C) { Caption = C; };
  Parameter::Set_Default_Parameters_Fct();
  Kel_Model = 5000;
  Freq_AD = 6250;
  Mpx_Mode = static_cast<Integer>(0x8000000Cu);
  MD_Execution_Mode = 0;
  Densite_Part = 100000000;  // 10^5 particles per mm3
  MD_Compute::Init_VIZ_MD_Mode();
  EXPECT_GT(Sim_Nb_Part_Total, INT32_MAX);
  EXPECT_EQ(Sim_Nb_Part_Max, Sim_Nb_Part);
  EXPECT_EQ("=> " + std::to_string(Sim_Nb_Part_Total) + " simulated particules", Caption);
  EXPECT_EQ(Sim_Block_Too_Many, Reserve_Particle_Block());
}

TEST_F(Simul_MD_Test, Bounds_Of_The_Stores) {
  struct {
    Integer Nprf_In, Gates_In, Gate_In, Nprf_Out, Gates_Out, Gate_Out;
  } const Cases[] = {
      {1000, 100, 50, 512, 100, 50}, {0, 100, 50, 1, 100, 50},     {32, 2000, 1500, 32, 1000, 1000},
      {32, 30, 50, 32, 30, 30},      {32, 100, 0, 32, 100, 1},     {32, 0, 50, 32, 0, 1},
  };
  for (const auto& c : Cases) {
    Nprf = c.Nprf_In, Nb_Gates = c.Gates_In, Simul_IQ_Gate = c.Gate_In;
    Simul_MD_Bound_Parameters();
    EXPECT_EQ(c.Nprf_Out, Nprf);
    EXPECT_EQ(c.Gates_Out, Nb_Gates);
    EXPECT_EQ(c.Gate_Out, Simul_IQ_Gate);
  }
}

// ---- single probe, end to end ----

// Defaults (model 5000, PRB10 at 4000 kHz, 1000 us, 100 emissions, gates from 20 mm,
// 1280 ns apart), the source at (0, 0, 0) with 50 mm/s at both ends: the field at
// (0, 0, 30) points along +z at Cp2 = 0.1 x 500 = 50 mm/s. One particle placed there
// moves 0.05 mm a period: the path grows by 0.1 mm, 66.667 ns, and the carrier phase
// (t - X) x 2 pi x 4e-3 falls by 1.67552 rad an emission. z = I + iQ = env i e^(-i phi),
// so z(j-1) conj z(j) = env^2 e^(-i 1.67552): phase -1.67552, code round(1.67552 x
// 128000 / 3141) = round(68.28) = 68. X runs from 40000 - 26666.67 = 13333.33 ns
// (gate trunc(10.42) + 1 = 11) to 13333.33 + 99 x 66.667 = 19933.33 ns (gate 16):
// gates 11..16 hold at least 12 successive emissions each and read 68, the others 0.
TEST_F(Simul_MD_Test, Single_Probe_End_To_End) {
  Parameter::Set_Default_Parameters_Fct();
  Kel_Model = 5000;
  Freq_AD = 6250;
  Mpx_Mode = static_cast<Integer>(0x80410010u);
  MD_Execution_Mode = 2;
  Xsrc = Ysrc = Zsrc = 0;
  MD_Simul_V_From = MD_Simul_V_To = 500;
  ASSERT_EQ(0, MD_Compute::Init_VIZ_MD_Mode());
  ASSERT_EQ(4000, Freq_Emi);
  ASSERT_EQ(1000, Tir_Periode_us);
  ASSERT_EQ(100, Nprf);
  ASSERT_EQ(1280, Resolution_ns);
  Draws = {0.5, -Ysf / (Yst - Ysf), (30 - Zsf) / (Zst - Zsf)};
  TSim_Particle* p = Block(1);
  Place_Particles();
  ASSERT_NEAR(30, p->z, 1e-12);
  ASSERT_NEAR(0, p->y, 1e-12);
  EXPECT_NEAR(50, p->Vz, 1e-9);
  Clear_Echo_Store(1, 3);
  for (Integer n = 1; n <= Nprf; ++n) {
    Generate_Echo_From_Tr1(n);
    Move_Particules();
  }
  Compute_Frequency();
  for (int g = 1; g <= Nb_Gates; ++g) EXPECT_EQ(g >= 11 && g <= 16 ? 68 : 0, Fd1_code[g]) << g;
}

}  // namespace

// ---- the production synthesis against the straightforward form ----

namespace {

struct TReference_Case {
  const char* Name;
  Integer Mode;      // Mpx_Mode
  Integer Field;     // MD_Simul_VField
  Integer Density;   // Densite_Part
  Integer Alias;     // Aliasing_Ctrl_1
  Integer Level_dB;  // MD_Attenuation_Max_dB
  bool Move_Between; // a move between the receivers (models other than 5000)
  Integer Period;    // Tir_Periode_us after the set-up (0: as set up)
};

// The echo store of every receiver, emissions 1..Nprf and gates 1..Nb_Gates, and the
// particle count of every emission of receiver 1.
struct TProfile {
  std::vector<Double> IQ;
  std::vector<Integer> Count;
};

class Simul_MD_Reference_Test : public Simul_MD_Test, public ::testing::WithParamInterface<TReference_Case> {
 protected:
  Integer Nrec = 1;

  void Set_Up_Case(const TReference_Case& c) {
    Parameter::Set_Default_Parameters_Fct();
    Kel_Model = 5000;
    Freq_AD = 6250;
    Mpx_Mode = c.Mode;
    MD_Simul_VField = c.Field;
    Densite_Part = c.Density;
    Aliasing_Ctrl_1 = c.Alias;
    MD_Attenuation_Max_dB = c.Level_dB;
    MD_Execution_Mode = 2;
    ASSERT_EQ(0, MD_Compute::Init_VIZ_MD_Mode());
    if (c.Period > 0) Tir_Periode_us = c.Period;
    const bool Single = (static_cast<std::uint32_t>(c.Mode) & 0x80400000u) == 0x80400000u;
    Nrec = Single ? 1 : (c.Mode & 12) == 12 ? 3 : 2;
    Sim_Nb_Part_Total = Sim_Nb_Part;
  }
  TProfile Collect() {
    TProfile P;
    for (int k = 1; k <= 3; ++k)
      for (int n = 1; n <= Nprf; ++n)
        for (int g = 1; g <= Nb_Gates; ++g) {
          P.IQ.push_back((k == 1 ? EchoR1_I : k == 2 ? EchoR2_I : EchoR3_I)[n][g]);
          P.IQ.push_back((k == 1 ? EchoR1_Q : k == 2 ? EchoR2_Q : EchoR3_Q)[n][g]);
        }
    return P;
  }
  // One profile: the model's own synthesis, or the straightforward form on Copy.
  // Together: the receivers of an emission in one pass (when no move comes between them).
  TProfile Profile(const TReference_Case& c, std::vector<TSim_Particle>* Copy, bool Together = false) {
    Clear_Echo_Store(1, 3);
    TProfile P;
    Tot_Time = 0;
    Dt_Prf_Indice = 1;
    for (Integer n = 1; n <= Nprf; ++n) {
      if (Together && !Copy && !c.Move_Between) {
        Generate_Echoes_From_Trs(1, Nrec, n);
        for (int g = 1; g <= Nb_Gates; ++g) P.Count.push_back(EchoR1_Nb_Part[g]);
        Move_Particules();
        continue;
      }
      for (Integer k = 1; k <= Nrec; ++k) {
        if (Copy)
          simul_md_reference::Generate_Echo(Copy->data(), static_cast<Int64>(Copy->size()), k, n);
        else
          (k == 1 ? Generate_Echo_From_Tr1 : k == 2 ? Generate_Echo_From_Tr2 : Generate_Echo_From_Tr3)(n);
        if (k == 1)
          for (int g = 1; g <= Nb_Gates; ++g) P.Count.push_back(EchoR1_Nb_Part[g]);
        if (c.Move_Between || k == Nrec) {
          Move_Particules();
          if (Copy) simul_md_reference::Move(Copy->data(), static_cast<Int64>(Copy->size()));
        }
      }
    }
    P.IQ = Collect().IQ;
    return P;
  }
};

// Placement as the views do it, then the same profile three ways: the model on one
// thread, the straightforward form on a copy of the placed particles, the model on
// four threads from the same draws. Samples agree within 1e-9 of the largest sample,
// the counts per gate exactly; the thread count changes nothing, bit for bit.
TEST_P(Simul_MD_Reference_Test, Same_Echoes_As_The_Straightforward_Form) {
  const TReference_Case& c = GetParam();
  Set_Up_Case(c);
  if (HasFatalFailure()) return;
  Set_Simul_Random(nullptr);
  ASSERT_EQ(Sim_Block_Ok, Reserve_Particle_Block());
  Set_Simul_Threads(1);
  Randomize_Simul(20261214);
  Place_Particles();
  std::vector<TSim_Particle> Copy(Ptr_SimPart_Base, Ptr_SimPart_Base + SimPart_Block_Count);
  const TProfile Fast = Profile(c, nullptr);
  const TProfile Ref = Profile(c, &Copy);
  Double Max = 0, Diff = 0;
  int Nonzero = 0;
  for (std::size_t i = 0; i < Ref.IQ.size(); ++i) {
    Max = std::max(Max, std::fabs(Ref.IQ[i]));
    Diff = std::max(Diff, std::fabs(Ref.IQ[i] - Fast.IQ[i]));
    Nonzero += Ref.IQ[i] != 0;
  }
  EXPECT_GT(Nonzero, 100) << "the case must produce echoes";
  EXPECT_LE(Diff, 1e-9 * Max) << c.Name;
  EXPECT_EQ(Ref.Count, Fast.Count) << c.Name;
  Set_Simul_Threads(4);
  Randomize_Simul(20261214);
  Place_Particles();
  const TProfile Threads = Profile(c, nullptr);
  EXPECT_TRUE(Threads.IQ == Fast.IQ) << c.Name;
  EXPECT_EQ(Fast.Count, Threads.Count);
  // The receivers of each emission in one pass, on three threads and on one.
  for (int Count : {3, 1}) {
    Set_Simul_Threads(Count);
    Randomize_Simul(20261214);
    Place_Particles();
    const TProfile Together = Profile(c, nullptr, true);
    EXPECT_TRUE(Together.IQ == Fast.IQ) << c.Name << " " << Count;
    EXPECT_EQ(Fast.Count, Together.Count) << Count;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Simul_MD_Reference_Test,
    ::testing::Values(TReference_Case{"single_probe", static_cast<Integer>(0x80410010u), 0, 1000, 0, 80, false, 0},
                      TReference_Case{"two_receivers", static_cast<Integer>(0x80000004u), 0, 1000, 0, 80, false, 0},
                      TReference_Case{"rotation", static_cast<Integer>(0x80000004u), 1, 1000, 0, 80, false, 0},
                      TReference_Case{"single_rotation", static_cast<Integer>(0x80410010u), 1, 1000, 0, 80, false, 0},
                      TReference_Case{"three_receivers", static_cast<Integer>(0x8000000Cu), 0, 150, 0, 80, false, 0},
                      TReference_Case{"three_minus_6dB", static_cast<Integer>(0x8000000Cu), 0, 300, 0, 6, false, 0},
                      TReference_Case{"dual_prf_moves", static_cast<Integer>(0x80000004u), 0, 1000, 1, 40, true, 0},
                      TReference_Case{"late_echoes", static_cast<Integer>(0x80000004u), 0, 1000, 0, 80, false, 40}),
    [](const ::testing::TestParamInfo<TReference_Case>& i) { return std::string(i.param.Name); });

}  // namespace
