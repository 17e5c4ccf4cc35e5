// DSP emulation: velocity, echo, energy, wall filter, profile shape, noise,
// saturation, dual PRF and gain cells. The expected bytes are derived by hand
// beside each test from the processing the emulation mirrors.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "instrument/Sharc_Simul.h"
#include "sharc_simul_fixture.h"

namespace {

using namespace Orva_Data;

// One channel, no noise (SNR byte 100: noise range 2 x Rounded(512 / 10^4) = 0),
// amplitude byte 16 (512 codes), flat, wall filter off, PRF 1000 us, 16 + 100
// emissions, phase scale 3141, Sig_Min 8 (threshold 100^2 x 32^4 = 1.05e10,
// far below the sums of about (512^2 x 100)^2).
//
// Samples: I = Rounded(512 sin(2 pi f t)), Q = Rounded(512 cos(2 pi f t)), t =
// 0, 1000, 2000 ... us. Without filter y = sample, and each processed emission
// adds 512^2 (sin d, cos d) to (num, den), d the phase step since the previous
// processed emission: 2 pi f x 1 ms. The 16 settling sums are forced to 0 and
// the emission after them is not processed, so the first measured emission
// steps 2d: num = 99 sin d + sin 2d, den = 99 cos d + cos 2d (x 512^2).
//  533 Hz: d = 3.3489 (= -2.9343 rad), 2d = 0.4147: num = -19.977, den = -95.964;
//          den < 0, num <= 0: atan(0.20818) - pi = -2.93635; x 128 / 3.141 =
//          -119.66 -> -120 = $88.
//  250 Hz: d = pi / 2, 2d = pi: num = 99, den = -1: atan(-99) + pi = 1.58090;
//          x 128 / 3.141 = 64.42 -> 64.
//  100 Hz: d = 0.62832, 2d = 1.25664: num = 59.1418, den = 80.4017:
//          atan(0.73558) = 0.63421; x 128 / 3.141 = 25.84 -> 26.
//    0 Hz: num = 0, den > 0: phase 0 -> 0.
// (The rounding of the samples moves these values by less than 0.01 byte.)
struct Velocity_Case {
  int Hz;
  std::uint8_t Byte;
};

TEST_F(Sharc_Simul_Test, VelocityByteFollowsDopplerFrequency) {
  const Velocity_Case Cases[] = {{533, 0x88}, {250, 64}, {100, 26}, {0, 0}};
  for (const auto& c : Cases) {
    Set_Echo(1, c.Hz);
    Run();
    ASSERT_EQ(Sharc_Simul::Last_Frame_Length(), G + 5);
    for (int g = 0; g < G; ++g) ASSERT_EQ(Tmp_Profile_Data[g], c.Byte) << c.Hz << " Hz, gate " << g + 1;
    EXPECT_EQ(Stamp_At(G), 1234u);  // 123456 us div 100
    EXPECT_EQ(Nb_Available_Profiles, 1);
  }
}

// Echo codes from the last raw samples: at 0 Hz I = 0, Q = 512, modulus 512,
// shifted by log2(Module_Scale div 256) and capped at 255. Energy with the wall
// filter off is the same modulus from the filtered samples.
TEST_F(Sharc_Simul_Test, EchoAndEnergyFollowModuleScale) {
  const std::pair<int, int> Cases[] = {{8192, 16}, {2048, 64}, {1024, 128}, {512, 255}, {256, 255}, {100, 255}};
  Set_Echo(1, 0);
  for (const auto& [Scale, Byte] : Cases) {
    Set_Slot(1, 21, Scale);
    for (int Md : {30, 31}) {
      Measured_Data = Md;
      Run();
      ASSERT_EQ(Sharc_Simul::Last_Frame_Length(), 2 * G + 5);
      EXPECT_EQ(Tmp_Profile_Data[0], 0);
      EXPECT_EQ(Tmp_Profile_Data[G], Byte) << "scale " << Scale << " code " << Md;
      EXPECT_EQ(Tmp_Profile_Data[2 * G - 1], Byte);
    }
  }
}

// Wall filter (a = (14400 shr 4) / 1000 = 0.9): a tone keeps its phase step, so
// the velocity stays; its gain at d = -2.9343 rad is |1 - e^-id| / |1 - 0.9 e^-id|
// = 1.98921 / 1.88983 = 1.0526, so the energy of 533 Hz is 512 x 1.0526 = 539
// -> 539 shr 3 = 67 with Module_Scale 2048, against 512 shr 3 = 64 unfiltered
// (last raw samples -452, 241: modulus 512.2). At 0 Hz the filter removes the
// echo: energy 0, velocity still 0.
TEST_F(Sharc_Simul_Test, WallFilterChangesEnergyNotVelocity) {
  Set_Slot(1, 21, 2048);
  struct Case {
    int Hz;
    bool Filter;
    std::uint8_t Vel, Energy;
  };
  const Case Cases[] = {{533, false, 0x88, 64}, {533, true, 0x88, 67}, {0, false, 0, 64}, {0, true, 0, 0}};
  for (const auto& c : Cases) {
    Set_Echo(1, c.Hz, 100, 16, c.Filter ? 0x10000 : 0);
    Measured_Data = 31;
    Run();
    EXPECT_EQ(Tmp_Profile_Data[3], c.Vel) << c.Hz << " filter " << c.Filter;
    EXPECT_EQ(Tmp_Profile_Data[G + 3], c.Energy) << c.Hz << " filter " << c.Filter;
    Measured_Data = 30;  // the echo comes from the raw samples: unchanged
    Run();
    EXPECT_EQ(Tmp_Profile_Data[G + 3], 64);
  }
}

// Parabolic shape, G = 100: H = 50, Q = 25; gates 25..75 get
// Fd - Fd (g - 50)^2 / 25^2, the others 0. At 250 Hz the axis gate 50 shows 64
// as the flat profile does; gates 25 and 75 (frequency 0) and beyond show 0.
TEST_F(Sharc_Simul_Test, ParabolicProfileIsZeroAtTheWallsAndFullOnTheAxis) {
  Nb_Gates = G = 100;
  Set_Echo(1, 250, 100, 16, 1 << 20);
  Run();
  auto Byte = [](int g) { return static_cast<std::int8_t>(Tmp_Profile_Data[g - 1]); };
  EXPECT_EQ(Byte(50), 64);
  for (int g : {1, 10, 24, 25, 75, 76, 100}) EXPECT_EQ(Byte(g), 0) << g;
  for (int k = 1; k <= 25; ++k) {
    EXPECT_EQ(Byte(50 - k), Byte(50 + k)) << k;
    EXPECT_LE(Byte(50 - k), Byte(50 - k + 1)) << k;
  }
  EXPECT_GT(Byte(30), 0);
}

// Dual PRF, 125 Hz, periods 1000 and 2000 us alternating: processed emissions
// alternate between the two halves, each pairing with the previous processed
// emission. First half (measured emissions 17, 19, ... 115): steps of 1000 us
// (pi / 4), the first over the unprocessed emission, 3000 us (3 pi / 4):
// num = 49 sin(pi/4) + sin(3pi/4) = 50 x 0.7071, den = 48 x 0.7071 (x 512^2, with
// samples rounded to 362: num 9267200, den 8896512): atan(50 / 48) = 0.80580 ->
// x 128 / 3.141 = 32.84 -> 33. Second half: steps of 2000 us (pi / 2): den is
// exactly 0 (num 13105800). Reference byte: phase(num2 den - num den2,
// num num2 + den den2) = atan(den / num) = 0.76499 -> x 128 / pi = 31.17 -> 31.
TEST_F(Sharc_Simul_Test, DualPrfGivesVelocityAndReferenceBytes) {
  Aliasing_Ctrl_1 = 1;
  Prf_Periode_us_Dealiazed = 2000;
  Set_Echo(1, 125);
  Run();
  ASSERT_EQ(Sharc_Simul::Last_Frame_Length(), 2 * G + 5);
  for (int g = 0; g < G; ++g) {
    ASSERT_EQ(Tmp_Profile_Data[g], 33) << g;
    ASSERT_EQ(Tmp_Profile_Data[G + g], 31) << g;
  }
}

// Triangular variation, F0 = 1000 Hz, period P = 1000 ms, one channel, 116000 us
// between profiles: profile 1: T = 116000, i = T div 1000000 = 0, r = (T div 1000)
// mod 1000 = 116: F0 x 116 / 1000 = 116 Hz. Profile 10: T = 1160000, i = 1 (odd),
// r = 160: 1000 - 160 = 840 Hz. Each profile equals a steady echo of that
// frequency.
TEST_F(Sharc_Simul_Test, TriangleFrequencyFollowsTheProfileCount) {
  auto Profile = [&](int Hz, bool Triangle, int No) {
    No_Profile = No;
    Set_Echo(1, Hz, 100, 16, Triangle ? 1 << 18 : 0);
    Run();
    return std::vector<std::uint8_t>(Tmp_Profile_Data.begin(), Tmp_Profile_Data.begin() + G);
  };
  EXPECT_EQ(Profile(1000, true, 1), Profile(116, false, 1));
  EXPECT_EQ(Profile(1000, true, 10), Profile(840, false, 10));
  EXPECT_NE(Profile(116, false, 1), Profile(840, false, 1));
}

// Noise range N = 2 x Rounded(A / 10^((SNR byte - 20) / 20)), one draw per pair,
// noise in -N/2 .. N/2 - 1. At 0 Hz the raw IQ samples are I = noise and
// Q = 512 + noise. SNR byte 20 (0 dB): N = 1024; 26 (6 dB): 512 / 1.99526 =
// 256.6 -> N = 514; 40 (20 dB): 51.2 -> N = 102; 100: N = 0.
TEST_F(Sharc_Simul_Test, NoiseRangeFollowsSnrByte) {
  const std::pair<int, int> Cases[] = {{20, 1024}, {26, 514}, {40, 102}, {100, 0}};
  Measured_Data = 29;
  Acqui_IQ_Nprf = 100;
  Acqui_IQ_Nb_Gates = 50;
  Acqui_IQ_First_Gate = 1;
  for (const auto& [Snr, N] : Cases) {
    Set_Echo(1, 0, Snr);
    Run();
    ASSERT_EQ(Sharc_Simul::Last_Frame_Length(), 100 * 50 * 4);
    int Lo = 1 << 20, Hi = -(1 << 20);
    for (int p = 0; p < 100 * 50; ++p) {
      const int I = S16_At(4 * p), Q = S16_At(4 * p + 2);
      ASSERT_EQ(Q - I, 512) << p;
      Lo = std::min(Lo, I);
      Hi = std::max(Hi, I);
    }
    EXPECT_GE(Lo, -N / 2) << Snr;
    EXPECT_LE(Hi, N == 0 ? 0 : N / 2 - 1) << Snr;
    EXPECT_GE(Hi - Lo, N * 95 / 100 - 1) << Snr;
  }
}

// Amplitude 255 x 32 = 8160 at -20 dB: N = 163200, far beyond the converter.
// Samples saturate at -8192 / 8191 instead of wrapping: Q = sat(8160 + n) is
// never below I = sat(n), and many samples sit at the limits.
TEST_F(Sharc_Simul_Test, SamplesSaturateAtTheConverterLimits) {
  Measured_Data = 29;
  Acqui_IQ_Nprf = 100;
  Acqui_IQ_Nb_Gates = 50;
  Acqui_IQ_First_Gate = 1;
  Set_Echo(1, 0, 0, 255);
  Run();
  int At_Limit = 0;
  for (int p = 0; p < 100 * 50; ++p) {
    const int I = S16_At(4 * p), Q = S16_At(4 * p + 2);
    ASSERT_GE(I, -8192);
    ASSERT_LE(Q, 8191);
    ASSERT_LE(I, Q) << p;
    At_Limit += (I == -8192) + (Q == 8191);
  }
  EXPECT_GT(At_Limit, 100 * 50 * 2 / 4);
}

// Gain cells (code 34 on model 5000: G velocity bytes, then Nb_Tgc_Cells gain
// bytes). Mode 0: Tgc_Start everywhere. Mode 1, Idep 1, Ifin 11, 0 -> 200:
// cell n = (200 (n - 1) + 10 x 0) div 10 = 20 (n - 1); cell 12 would be 220,
// cells 13 and 14 240 and 260 -> capped at 255. Ifin = Idep: Tgc_Start.
// Modes 2 and 3: the current channel's row of Channels_Tgc.
TEST_F(Sharc_Simul_Test, GainCellsFollowTgcMode) {
  Measured_Data = 34;
  Nb_Tgc_Cells = 14;
  Tgc_Start = 0;
  Tgc_End = 200;
  Idep_Tgc = 1;
  Ifin_Tgc = 11;
  Current_Channel = Sim_Ch = 2;
  for (int n = 0; n < 14; ++n) Channels_Tgc[Nb_Max_Bytes_Tgc + n] = static_cast<std::uint8_t>(7 * n + 1);
  auto Gains = [&] {
    Run();
    EXPECT_EQ(Sharc_Simul::Last_Frame_Length(), G + 14 + 5);
    return std::vector<int>(Tmp_Profile_Data.begin() + G, Tmp_Profile_Data.begin() + G + 14);
  };
  Tgc_Mode = 1;
  EXPECT_EQ(Gains(), (std::vector<int>{0, 20, 40, 60, 80, 100, 120, 140, 160, 180, 200, 220, 240, 255}));
  Ifin_Tgc = 1;
  EXPECT_EQ(Gains(), std::vector<int>(14, 0));
  Tgc_Mode = 0;
  Tgc_Start = 99;
  EXPECT_EQ(Gains(), std::vector<int>(14, 99));
  for (int Mode : {2, 3}) {
    Tgc_Mode = Mode;
    std::vector<int> Row;
    for (int n = 0; n < 14; ++n) Row.push_back(7 * n + 1);
    EXPECT_EQ(Gains(), Row);
  }
}

// The trigger state bit survives the status reset of every profile; the
// simulated multiplexer asks for the next channel when its count runs out.
TEST_F(Sharc_Simul_Test, StatusKeepsTriggerBitAndCountsMultiplexerProfiles) {
  Simul_Byte_Info = 8 | 2 | 1;
  Mpx_Mode = 2;
  Simul_Mpx_Cnt_Pro = 2;
  Run();
  EXPECT_EQ(Tmp_Profile_Data[G + 4], 8);
  Run();
  EXPECT_EQ(Tmp_Profile_Data[G + 4], 8 | 2);
  EXPECT_EQ(Simul_Byte_Info, 8 | 2);
  Simul_Byte_Info = 0;
  Run();
  EXPECT_EQ(Tmp_Profile_Data[G + 4], 0);
}

}  // namespace
