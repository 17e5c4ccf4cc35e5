// Value conversions and calibration.
#include <gtest/gtest.h>

#include <vector>

#include "state/Compute.h"
#include "state/Orva_Data.h"

using namespace Orva_Data;

TEST(Compute, ByteToVelocityOffsetWindows) {
  struct Row { std::uint8_t Code; int Offset; double Expect; };
  const Row Rows[] = {
      {0x7F, 0, 127}, {0x80, 0, -128}, {0x00, 0, 0},
      // Offset 20: the window reads -148..107.
      {0x80, 20, -128}, {0x6C, 20, -148}, {0x6B, 20, 107},
      // Offset -20: the window reads -108..147.
      {0x80, -20, 128}, {0x93, -20, 147}, {0x94, -20, -108},
  };
  for (const Row& R : Rows) {
    EXPECT_DOUBLE_EQ(R.Expect, Compute::Byte_To_Velocity(R.Code, R.Offset, 1.0)) << int(R.Code) << " " << R.Offset;
    EXPECT_DOUBLE_EQ(R.Expect * 0.5, Compute::Byte_To_Frequency(R.Code, R.Offset, 0.5));
  }
}

namespace {
void Calibration_Block(int Ch, int Scale, int Period, int Freq, int Sound, int Angle, int Alias) {
  Channels_Para_Fct.assign(4 * 256, 0);
  Integer* B = &Channels_Para_Fct[(Ch - 1) * 256];
  B[0] = Freq;
  B[5] = Period;
  B[15] = Scale;
  B[19] = Sound;
  B[20] = Angle;
  B[21] = 2048;
  B[22] = 17;
  B[113] = Alias;
}
}  // namespace

TEST(Compute, CalibrationFactorsFromStoredBlock) {
  // 3141 x 1000 / (1000 x 256 pi) = 3.905513 Hz per code; x 128 x 1500 / (4000 x 256) = 0.7322837 mm/s.
  // Ratio 2.0: dealiased period Trunc(1000 / 2 + 1000) = 1500, reference factors over 500 us.
  Calibration_Block(2, 3141, 1000, 4000, 1500, 0, 0x07081430);
  Doppler_Angle = 33;  // the current channel's variables are not touched
  ASSERT_EQ(0, Compute::Compute_Calibration_Factor(2));
  EXPECT_NEAR(3.905513, Coded_Value_To_Frequency, 1e-6);
  EXPECT_NEAR(0.7322837, Coded_Value_To_Velocity, 1e-7);
  EXPECT_EQ(1500, Prf_Periode_us_Dealiazed);
  EXPECT_NEAR(7.811026, Coded_Value_To_Frequency_Dealiazed, 1e-6);
  EXPECT_NEAR(1.4645674, Coded_Value_To_Velocity_Dealiazed, 1e-7);
  EXPECT_EQ(17, Velocity_Offset);
  EXPECT_EQ(2048, Module_Scale);
  EXPECT_EQ(33, Doppler_Angle);
}

TEST(Compute, CalibrationRefusesBlocksThatWouldDivideByZero) {
  struct Row { const char* Name; int Period, Freq, Sound, Angle, Alias, Ch; };
  const Row Rows[] = {
      {"period 0", 0, 4000, 1500, 0, 0x1400, 1}, {"frequency 0", 1000, 0, 1500, 0, 0x1400, 1},
      {"sound speed 0", 1000, 4000, 0, 0, 0x1400, 1}, {"angle 90", 1000, 4000, 1500, 90, 0x1400, 1},
      {"ratio 0", 1000, 4000, 1500, 0, 0x0030, 1}, {"no such channel", 1000, 4000, 1500, 0, 0x1400, 5},
  };
  for (const Row& R : Rows) {
    Calibration_Block(1, 3141, R.Period, R.Freq, R.Sound, R.Angle, R.Alias);
    Coded_Value_To_Velocity = 42.0;
    Velocity_Offset = 3;
    EXPECT_EQ(-1, Compute::Compute_Calibration_Factor(R.Ch)) << R.Name;
    EXPECT_FALSE(Compute::Calibration_Block_Valid(R.Ch)) << R.Name;
    EXPECT_EQ(42.0, Coded_Value_To_Velocity) << R.Name;
    EXPECT_EQ(3, Velocity_Offset) << R.Name;
  }
}

TEST(Compute, CalibreValueTextsPerDataType) {
  SetDecimalSeparator('.');
  Module_Scale = 2048;
  Velocity_Offset = 0;
  Coded_Value_To_Velocity = 0.5;
  Coded_Value_To_Frequency = 2.0;
  Tr2_Frequency_Offset = 0;
  Coded_Value_To_Frequency_For_Tr2 = 3.0;
  MD_Module_Scale_Tr2 = 1024;
  struct Row { int Mode; std::vector<std::uint8_t> Bytes; double Value; const char* Text; };
  const Row Rows[] = {
      {0, {0x10}, 8.0, "8.000"},               // 16 x 0.5
      {1, {0xFF}, 2040.0, "2040.0"},           // 2048 x 255 div 256
      {2, {0x01}, 8.0, "8.0"},                 // 2048 div 256
      {3, {200}, 200.0, "200.0"},
      {6, {0xFF}, -2.0, "-2.0"},               // -1 x 2.0
      {8, {0x02}, 6.0, "6.0"},                 // receiver 2: 2 x 3.0
      {11, {0x80}, 512.0, "512.0"},            // 1024 x 128 div 256
      {14, {0x80}, 512.0, "512.0"},
      {16, {0x2E, 0xFB}, -123.4, "-123.400"},  // -1234 / 10
      {17, {0xFB, 0xFF}, -5.0, "-5.000"},
      {18, {0x40, 0xE2, 0x01, 0x00}, 123456.0, "123456.0000"},
      {24, {0x0A, 0x00}, 1.0, "1.000"},
      {29, {0x2C, 0x01}, 300.0, "300.000"},
      {30, {0x08, 0x07}, 180.0, "180.000"},    // 1800 / 10
  };
  for (const Row& R : Rows) {
    double V = -999;
    EXPECT_EQ(R.Text, Compute::Calibre_Value(V, R.Bytes.data(), 0, R.Mode)) << R.Mode;
    EXPECT_DOUBLE_EQ(R.Value, V) << R.Mode;
  }
  // Offset into the section.
  const std::uint8_t Section[3] = {0, 0, 0xFF};
  double V = 0;
  EXPECT_EQ("2040.0", Compute::Calibre_Value(V, Section, 2, 1));
  // Types without a conversion leave the value alone.
  for (int Mode : {4, 5, 19, 25, 28, 31, -1}) {
    V = 7.5;
    EXPECT_EQ("", Compute::Calibre_Value(V, Section, 0, Mode)) << Mode;
    EXPECT_EQ(7.5, V);
  }
  // The decimal separator of the format settings.
  SetDecimalSeparator(',');
  const std::uint8_t Neg[2] = {0x2E, 0xFB};
  EXPECT_EQ("-123,400", Compute::Calibre_Value(V, Neg, 0, 16));
  SetDecimalSeparator('.');
}

TEST(Compute, DepthAndFirstGateRoundTrips) {
  Freq_AD = 6000;
  Sound_Speed = 1500;
  Retard_analog_ns = 0;
  Coupling_Time_us = 0;
  Indice_First_Gate = 31;
  Channel_Mod_Fct = 2;  // echo
  // 31 x 1000 / 6000 x 1500 x 0.0005 = 3.875 mm; transmission 7.75 mm.
  EXPECT_DOUBLE_EQ(3.875, Compute::No_Gate_To_Depth_mm(1, 0));
  EXPECT_EQ(31, Compute::Depth_mm_To_Indice_First_Gate(3.875));
  // Gate 11 at spacing 2: (10 x 2 + 31) / 6 x 0.75 = 6.375 mm.
  EXPECT_DOUBLE_EQ(6.375, Compute::No_Gate_To_Depth_mm(11, 1));
  // Samples = depth x 8 here: 3.8125 mm -> 30.5 -> 30 (half to even), 3.9375 -> 31.5 -> 32.
  EXPECT_EQ(30, Compute::Depth_mm_To_Indice_First_Gate(3.8125));
  EXPECT_EQ(32, Compute::Depth_mm_To_Indice_First_Gate(3.9375));
  Channel_Mod_Fct = 0;  // transmission
  EXPECT_DOUBLE_EQ(7.75, Compute::No_Gate_To_Depth_mm(1, 0));
  EXPECT_EQ(31, Compute::Depth_mm_To_Indice_First_Gate(7.75));
  // With the delays: 10 mm echo, 2800 ns, 4 us layers:
  // (2000 x 10 / 1500 + 4 + 2.8) x 6 = 120.8 -> 121; back: (121 / 6 - 2.8 - 4) x 0.75 = 10.025 mm.
  Channel_Mod_Fct = 2;
  Retard_analog_ns = 2800;
  Coupling_Time_us = 4.0;
  EXPECT_EQ(121, Compute::Depth_mm_To_Indice_First_Gate(10.0));
  // A depth before the probe's face: the first gate is a sample after the emission,
  // the emission's own at the earliest. -10 mm: (-13.33 + 4 + 2.8) x 6 = -39.2 -> 0;
  // -4.9 mm: (-6.53 + 6.8) x 6 = 1.6 -> 2.
  EXPECT_EQ(0, Compute::Depth_mm_To_Indice_First_Gate(-10.0));
  EXPECT_EQ(2, Compute::Depth_mm_To_Indice_First_Gate(-4.9));
  Indice_First_Gate = 121;
  EXPECT_NEAR(10.025, Compute::No_Gate_To_Depth_mm(1, 0), 1e-12);
  // No A/D clock or sound speed: no division by zero.
  Indice_First_Gate_Min = 9;
  Sound_Speed = 0;
  EXPECT_EQ(9, Compute::Depth_mm_To_Indice_First_Gate(10.0));
  Sound_Speed = 1500;
  Freq_AD = 0;
  EXPECT_EQ(0.0, Compute::No_Gate_To_Depth_mm(1, 0));
  Retard_analog_ns = 0;
  Coupling_Time_us = 0;
}

TEST(Compute, NbPossibleGates) {
  // Model 3000: X = 649.71 / 4000 + 0.490277 + 1000 / 4000 + 5 + 31 x 1000 / 6000 = 11.06937 us;
  // (1000 - X) x 6000 / 2000 = 2966.79 -> 2967 at skip 1.
  Kel_Model = 3000;
  Freq_Emi = 4000;
  Freq_AD = 6000;
  Temps_Mort_Entre_Tir_us = 5;
  EXPECT_EQ(2967, Compute::Nb_Possible_Gates(1000, 31, 1));
  EXPECT_EQ(-1, Compute::Nb_Possible_Gates(11, 31, 1));
  // Model 4000: Freq_AD = 400000 / 68; X = 20 x 1000 / Freq_AD + 10 = 13.4 us;
  // (1000 - 13.4) x Freq_AD / 1000 = 5803.53 -> 5804; a period of 13 us fits nothing.
  Kel_Model = 4000;
  Freq_AD = 400000.0 / 68.0;
  Temps_Mort_Entre_Tir_us = 10;
  EXPECT_EQ(5804, Compute::Nb_Possible_Gates(1000, 20, 0));
  EXPECT_EQ(-1, Compute::Nb_Possible_Gates(13, 20, 0));
  // No clock: -1 instead of a division by zero.
  Freq_AD = 0;
  EXPECT_EQ(-1, Compute::Nb_Possible_Gates(1000, 20, 0));
}

TEST(Compute, KEL5000NbPossibleGates) {
  // Freq_AD 6250: gate time 0.16 us; first gate 10 samples = 1.6 us; dead time 5 us.
  Kel_Model = 5000;
  Freq_AD = 6250;
  Skip_Gate = 0;
  Indice_First_Gate = 10;
  Temps_Mort_Entre_Tir_us = 5;
  Nb_Gates_max = 1000;
  Current_Group = 1;
  KEL5000_Group_Mode[1] = 16;  // one channel
  struct Row { int Prf, Gates, Group_Mode, Expect; };
  const Row Rows[] = {
      // 1.6 + 1000 x 0.16 + 4 = 165.6 <= 195; DSP 1000 x 0.1 = 100.
      {200, 1000, 16, 1000},
      // Four channels: DSP 0.4 n <= 195 -> n = 487 (488 needs 195.2).
      {200, 1000, 19, 487},
      // Available 7: n = 6 needs 6.56.
      {12, 6, 16, 6},
      // Available 6: 6 needs 6.56, 5 needs 6.4: none of 5 or more fits.
      {11, 6, 16, -1},
      // An n of 4 is tested once: 6.24 > 5.
      {10, 4, 16, -1},
  };
  for (const Row& R : Rows) {
    Prf_Periode_us = R.Prf;
    Nb_Gates = R.Gates;
    KEL5000_Group_Mode[1] = R.Group_Mode;
    EXPECT_EQ(R.Expect, Compute::KEL5000_Nb_Possible_Gates()) << R.Prf << " " << R.Gates;
    EXPECT_EQ(R.Expect, Compute::Nb_Possible_Gates(R.Prf, 10, 0));
  }
  KEL5000_Group_Mode[1] = 16;
}
