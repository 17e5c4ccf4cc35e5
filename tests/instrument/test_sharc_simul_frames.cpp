// DSP emulation: lengths and layouts of the raw result frame per measured-data
// code, model, dual PRF, group and IQ acquisition.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "instrument/Sharc_Simul.h"
#include "platform/win/Windows.h"
#include "sharc_simul_fixture.h"

namespace {

using namespace Orva_Data;

// Frame = section data (G bytes per section; spectrum Nb_Tir_FFT, gain cells
// Nb_Tgc_Cells on model 5000 only) + tail: models 4000 and 5000 u32 stamp and
// status (5 bytes); models 3000 and 3010 a pad byte when the data count is odd,
// the stamp, an unused byte and the status (6 bytes).
struct Length_Case {
  int Model, Md, Gates;
  bool Dual;
  int Length;
};

TEST_F(Sharc_Simul_Test, FrameLengthsPerCodeAndModel) {
  const Length_Case Cases[] = {
      {5000, 0, 20, false, 25},   {5000, 0, 20, true, 45},    {5000, 1, 20, false, 25},
      {5000, 1, 20, true, 45},    {5000, 2, 20, true, 45},    {5000, 30, 20, false, 45},
      {5000, 30, 20, true, 85},   {5000, 31, 20, false, 45},  {5000, 31, 20, true, 85},
      {5000, 32, 20, false, 89},  {5000, 33, 20, false, 25},  {5000, 36, 20, false, 25},
      {5000, 34, 20, false, 35},  {5000, 35, 20, false, 35},  {5000, 38, 20, false, 25},
      {5000, 39, 20, false, 25},  {5000, 40, 20, false, 45},  {5000, 40, 20, true, 85},
      {5000, 41, 20, false, 45},  {5000, 60, 20, false, 65},  {5000, 61, 20, true, 125},
      {5000, 63, 20, true, 125},  {5000, 7, 20, false, 5},    {4000, 0, 20, false, 25},
      {4000, 34, 20, false, 25},  {4000, 30, 20, false, 45},  {3000, 0, 20, false, 26},
      {3000, 0, 21, false, 28},   {3010, 30, 21, false, 48},  {3010, 1, 21, true, 48},
      {5000, 62, 1000, false, 3005},
  };
  for (const auto& c : Cases) {
    Kel_Model = c.Model;
    Measured_Data = c.Md;
    Nb_Gates = c.Gates;
    Aliasing_Ctrl_1 = c.Dual ? 1 : 0;
    Run();
    EXPECT_EQ(Sharc_Simul::Last_Frame_Length(), c.Length)
        << "model " << c.Model << " code " << c.Md << " gates " << c.Gates << " dual " << c.Dual;
    EXPECT_EQ(Nb_Available_Profiles, 1);
  }
}

// VIZ 2D and 3D inside a group of model 5000 (acquisition modes 3 and 4, group words
// $D and $E: two and three channels): every receiver is a channel of the group and
// sends the one section its code has, so the frame is receivers x G bytes (dual PRF:
// each with its reference) and the time stamp follows at once: 2 x 20 = 40 bytes for
// VIZ 2D, 3 x 20 = 60 for VIZ 3D, 2 x 2 x 20 = 80 with dual PRF.
TEST_F(Sharc_Simul_Test, VizInsideAGroupSendsOneSectionPerReceiverChannel) {
  struct TCase {
    int Acq_Mode, Group_Word, Md;
    bool Dual;
    int Data;
  };
  const TCase Cases[] = {{3, 0xD, 40, false, 40}, {3, 0xD, 41, false, 40}, {3, 0xD, 40, true, 80},
                         {4, 0xE, 60, false, 60}, {4, 0xE, 61, false, 60}, {4, 0xE, 62, true, 120}};
  for (const TCase& C : Cases) {
    KEL5000_Mod_Fct1 = C.Acq_Mode;
    KEL5000_Group_Mode[1] = C.Group_Word;
    Measured_Data = C.Md;
    Aliasing_Ctrl_1 = C.Dual ? 1 : 0;
    Run();
    EXPECT_EQ(Sharc_Simul::Last_Frame_Length(), C.Data + 5) << "code " << C.Md << " dual " << C.Dual;
    EXPECT_EQ(Stamp_At(C.Data), 1234u) << "code " << C.Md << " dual " << C.Dual;
  }
}

// Model 3000 with an odd data count: data, pad, stamp, then the status byte
// twice (the profile reading takes it after the unused byte, the IQ reading
// right after the stamp).
TEST_F(Sharc_Simul_Test, Model3000TailHasPadAndStatus) {
  Kel_Model = 3000;
  Nb_Gates = 21;
  Simul_Byte_Info = 8;
  Run();
  EXPECT_EQ(Tmp_Profile_Data[21], 0);
  EXPECT_EQ(Stamp_At(22), 1234u);
  EXPECT_EQ(Tmp_Profile_Data[26], 8);
  EXPECT_EQ(Tmp_Profile_Data[27], 8);
}

// Group mode on model 5000 (mode 1): the sections of each channel of the group
// in channel order, one stamp and status for the group. Velocity bytes as
// derived for one channel (250 Hz 64, 100 Hz 26, 0 Hz 0, 533 Hz $88); echo
// 512 shr 5 = 16, or 1024 shr 5 = 32 for amplitude byte 32.
TEST_F(Sharc_Simul_Test, GroupFramesHoldChannelAfterChannel) {
  KEL5000_Mod_Fct1 = 1;
  const int Hz[] = {250, 100, 0, 533};
  const std::uint8_t Vel[] = {64, 26, 0, 0x88};
  for (int k = 0; k < 4; ++k) Set_Echo(k + 1, Hz[k], 100, k == 1 ? 32 : 16);

  KEL5000_Group_Mode[1] = 1;  // two channels, velocity and echo
  Measured_Data = 30;
  Run();
  ASSERT_EQ(Sharc_Simul::Last_Frame_Length(), 4 * G + 5);
  const std::uint8_t Expect2[] = {64, 16, 26, 32};
  for (int s = 0; s < 4; ++s)
    for (int g = 0; g < G; ++g) ASSERT_EQ(Tmp_Profile_Data[s * G + g], Expect2[s]) << "section " << s << " gate " << g;
  EXPECT_EQ(Stamp_At(4 * G), 1234u);

  for (int Word : {2, 3}) {  // three channels (four slots per gate), four channels
    const int C = Word + 1;
    KEL5000_Group_Mode[1] = Word;
    Measured_Data = 0;
    Run();
    ASSERT_EQ(Sharc_Simul::Last_Frame_Length(), C * G + 5);
    for (int k = 0; k < C; ++k)
      for (int g = 0; g < G; ++g) ASSERT_EQ(Tmp_Profile_Data[k * G + g], Vel[k]) << C << " channels, channel " << k + 1;
  }

  KEL5000_Group_Mode[1] = 1;  // dual PRF: velocity and reference per channel
  Aliasing_Ctrl_1 = 1;
  Run();
  EXPECT_EQ(Sharc_Simul::Last_Frame_Length(), 4 * G + 5);
}

// Raw IQ (code 29). Model 5000: per channel and emission the IQ bytes of the
// gate window, no stamp and no status; with KEL5000_Dbg_1 bit 31 one gate along
// the emissions. Model 4000: data, stamp, status (first emission only with
// KEL4000_Mod_Fct1 bit 27). Model 3000: data, stamp, status twice.
TEST_F(Sharc_Simul_Test, IqFramesPerModel) {
  Measured_Data = 29;
  struct Case {
    int Model, Group_Word, Dbg, Mod4000, Length;
  };
  const Case Cases[] = {{5000, -1, 0, 0, 8 * 10 * 4},         {5000, 1, 0, 0, 2 * 8 * 10 * 4},
                        {5000, -1, int(0x80000000u), 0, 8 * 4}, {5000, 2, int(0x80000000u), 0, 3 * 8 * 4},
                        {4000, -1, 0, 0, 8 * 10 * 4 + 5},      {4000, -1, 0, 1 << 27, 10 * 4 + 5},
                        {3000, -1, 0, 0, 8 * 10 * 4 + 6}};
  for (const auto& c : Cases) {
    Kel_Model = c.Model;
    KEL5000_Mod_Fct1 = c.Group_Word >= 0 ? 1 : 0;
    KEL5000_Group_Mode[1] = std::max(c.Group_Word, 0);
    KEL5000_Dbg_1 = c.Dbg;
    KEL4000_Mod_Fct1 = c.Mod4000;
    Run();
    EXPECT_EQ(Sharc_Simul::Last_Frame_Length(), c.Length) << c.Model << " " << c.Group_Word << " " << c.Dbg;
  }
  // First emission (t = 0), no noise: every pair is (512 sin 0, 512 cos 0).
  for (int p = 0; p < 10; ++p) {
    EXPECT_EQ(S16_At(4 * p), 0);
    EXPECT_EQ(S16_At(4 * p + 2), 512);
  }
  EXPECT_EQ(Stamp_At(320), 1234u);
}

// Raw IQ of a parabolic profile over many emissions, no noise (SNR byte 255): gate
// g, emission e (t = 1000 e us) holds A sin(2 pi f t) and A cos(2 pi f t), rounded,
// with A = 255 x 32 = 8160 and, for G = 40 (H = 20, Q = 10), f = F0 - F0 (g - H)^2 /
// (Q - H)^2 for |g - H| <= Q and 0 elsewhere. The phases of the gates are followed
// from emission to emission; a sample may differ by one from the exact rounding only
// where the product lies next to a half.
TEST_F(Sharc_Simul_Test, IqSamplesFollowEachGatesPhaseOverTheEmissions) {
  Measured_Data = 29;
  Nb_Gates = 40;
  Acqui_IQ_Nb_Gates = 40;
  Acqui_IQ_Nprf = 150;  // 150 x 40 x 4 = 24000 bytes
  const double F0 = 233;
  Set_Echo(1, static_cast<int>(F0), 255, 255, 1 << 20);
  Run();
  ASSERT_EQ(Sharc_Simul::Last_Frame_Length(), 150 * 40 * 4);
  const double A = 8160, Pi = 3.14159265358979323846;
  auto From_Half = [](double x) { return std::abs(x - std::floor(x) - 0.5); };
  int Off_By_One = 0;
  for (int e = 0; e < 150; ++e)
    for (int g = 1; g <= 40; ++g) {
      const int j = std::abs(g - 20);
      const double f = j <= 10 ? F0 - F0 * j * j / 100.0 : 0.0;
      const double Phase = 2 * Pi * f * 0.001 * e;
      const int At = 4 * (e * 40 + g - 1);
      const double I = A * std::sin(Phase), Q = A * std::cos(Phase);
      const int dI = std::abs(S16_At(At) - static_cast<int>(std::nearbyint(I)));
      const int dQ = std::abs(S16_At(At + 2) - static_cast<int>(std::nearbyint(Q)));
      ASSERT_LE(std::max(dI, dQ), 1) << "emission " << e << " gate " << g;
      if (dI + dQ > 0) {
        ++Off_By_One;
        EXPECT_LT(std::min(From_Half(I), From_Half(Q)), 1e-6) << "emission " << e << " gate " << g;
      }
    }
  EXPECT_LT(Off_By_One, 3);
}

// Raw IQ with dual PRF (periods 1000 and 1250 us), three emissions, one gate, no
// noise (SNR byte 255), 100 Hz, A = 255 x 32 = 8160: every profile starts with the
// first period, so emissions 1..3 of each profile lie at t = 0, 1000 and 2250 us,
// phases 2 pi 100 t: 0, 0.2 pi and 0.45 pi. Were the pair to run on from the last
// profile (three emissions: an odd number of swaps), the second profile's emission 2
// would lie at 1250 us (0.25 pi) instead.
TEST_F(Sharc_Simul_Test, RawIqOfDualPrfStartsEveryProfileWithTheFirstPeriod) {
  Measured_Data = 29;
  Dual_Prf_Raw_Iq(3);
  Sharc_Simul::Sharc_Ini_Simulation();
  for (int Profile = 1; Profile <= 3; ++Profile) {
    SCOPED_TRACE(testing::Message() << "profile " << Profile);
    Sharc_Simul::Create_Simul_Profil();
    Expect_Raw_Iq_At({0, 1000, 2250});
  }
}

// Raw IQ taken right after processed dual-PRF profiles (periods 1000 and 1250 us,
// no new set-up between them), four emissions, one gate, 100 Hz, A = 8160: a processed
// profile of 16 settling emissions, one more and an even count of 4 or 64 measuring
// ones alternates the pair an odd number of times, 21 or 81. The raw profile still
// starts with the first period: its emissions lie at 0, 1000, 2250 and 3250 us,
// phases 2 pi 100 t = 0, 0.2 pi, 0.45 pi and 0.65 pi (a pair run on from the processed
// profile would put emission 2 at 1250 us, 0.25 pi).
TEST_F(Sharc_Simul_Test, RawIqAfterProcessedDualPrfProfilesStartsWithTheFirstPeriod) {
  Dual_Prf_Raw_Iq(4);
  for (const int Measuring : {4, 64}) {
    Nprf = Measuring;
    Measured_Data = 0;
    Sharc_Simul::Sharc_Ini_Simulation();
    for (int Profile = 1; Profile <= 2; ++Profile) {
      SCOPED_TRACE(testing::Message() << Measuring << " measuring emissions, profile " << Profile);
      Measured_Data = 0;
      Sharc_Simul::Create_Simul_Profil();
      Measured_Data = 29;
      Sharc_Simul::Create_Simul_Profil();
      Expect_Raw_Iq_At({0, 1000, 2250, 3250});
    }
  }
}

// Gate spectrum (code 32, 64 emissions, no window, FFT_Scale_Pmax 10). At 0 Hz
// every sample is 0 + 512 i: the zero-frequency bin holds (64 x 512)^2 = 2^30, so
// p = 2^30 x 2^-26 = 16, p / 64^2 = 2^-8, 10 log10 = -24.08, (-24.08 + 50) x 255 /
// 60 = 110.15 -> 110. The spectrum goes out from -Vmax to +Vmax, as the display's
// velocity axis reads it (point i at -Vmax + 2 Vmax (i - 1) / 63): zero velocity is
// byte 32. The other bins hold (next to) nothing: the floor 0, not the low bits of
// a large negative value.
TEST_F(Sharc_Simul_Test, GateSpectrumOfASteadyEchoLandsInTheMiddle) {
  Measured_Data = 32;
  Nprf = 64;
  Set_Echo(1, 0);
  Run();
  ASSERT_EQ(Sharc_Simul::Last_Frame_Length(), G + 64 + 5);
  for (int n = 0; n < 64; ++n) EXPECT_EQ(Tmp_Profile_Data[G + n], n == 32 ? 110 : 0) << n;
}

// A Doppler tone of f Hz sampled every 1000 us over 64 emissions turns by
// f x 64 / 1000 = f / 15.625 bins: 125 Hz is 8 bins above zero velocity (byte 32 +
// 8 = 40, on the axis at -Vmax + 2 Vmax x 40 / 63 = +0.27 Vmax, the tone being
// +125 / 500 = +0.25 Vmax), 250 Hz 16 bins (byte 48), and 875 Hz, above the
// 500 Hz Nyquist frequency, folds to -125 Hz (byte 24). The peak keeps the power
// of the steady echo (110).
TEST_F(Sharc_Simul_Test, GateSpectrumPeaksAtTheSignedVelocity) {
  struct TCase {
    int Hz, Byte;
  };
  const TCase Cases[] = {{0, 32}, {125, 40}, {250, 48}, {875, 24}};
  Measured_Data = 32;
  Nprf = 64;
  for (const TCase& C : Cases) {
    Set_Echo(1, C.Hz);
    Run();
    ASSERT_EQ(Sharc_Simul::Last_Frame_Length(), G + 64 + 5);
    int Peak = 0;
    for (int n = 1; n < 64; ++n)
      if (Tmp_Profile_Data[G + n] > Tmp_Profile_Data[G + Peak]) Peak = n;
    EXPECT_EQ(Peak, C.Byte) << C.Hz << " Hz";
    EXPECT_EQ(Tmp_Profile_Data[G + Peak], 110) << C.Hz << " Hz";
  }
}

// A frame that does not fit into the result buffer gives no profile.
TEST_F(Sharc_Simul_Test, OversizedFrameGivesNoProfile) {
  Measured_Data = 29;
  Acqui_IQ_Nprf = 1000;
  Acqui_IQ_Nb_Gates = 10;  // 40000 bytes
  Run();
  EXPECT_EQ(Nb_Available_Profiles, 0);
  EXPECT_EQ(Sharc_Simul::Last_Frame_Length(), 0);
}

// Without memory for the emulation there is no profile, and no crash.
TEST_F(Sharc_Simul_Test, RefusedMemoryGivesNoProfile) {
  SetVirtualAllocBudget(1);
  Run();
  SetVirtualAllocBudget(0);
  EXPECT_EQ(Adr_Sharc_Mem, nullptr);
  EXPECT_EQ(Nb_Available_Profiles, 0);
  Sharc_Simul::Create_Simul_Profil();  // reserves again now that it can
  EXPECT_NE(Adr_Sharc_Mem, nullptr);
  EXPECT_EQ(Nb_Available_Profiles, 1);
}

// Zero periods, emission counts and gates never divide by zero or crash.
TEST_F(Sharc_Simul_Test, DegenerateSetUpsStillGiveAProfile) {
  Prf_Periode_us = Prf_Periode_us_Dealiazed = 0;
  Nprf = Nstb = 0;
  Sharc_Simul_Fkel[1] = 533;  // triangle period 0
  Sharc_Simul_Flg[1] |= 1 << 18;
  Set_Slot(1, 14, 0);
  Set_Slot(1, 15, 0);
  for (int Md : {0, 32, 30}) {
    Measured_Data = Md;
    Run();
    EXPECT_EQ(Nb_Available_Profiles, 1) << Md;
  }
  Nb_Gates = 0;
  Measured_Data = 0;
  Run();
  EXPECT_EQ(Sharc_Simul::Last_Frame_Length(), 5);
}

}  // namespace
