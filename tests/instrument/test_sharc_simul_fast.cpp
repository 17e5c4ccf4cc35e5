// DSP emulation: the straight loops over the emulated memory give the same
// bytes as the accesses through the index registers, over the measured-data
// codes, single channel and group layouts, dual PRF, noise, wall filter,
// parabolic profiles, gate counts and noise seeds. Several profiles in a row:
// the registers carry their positions from one emission to the next.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "instrument/Sharc_Simul.h"
#include "sharc_simul_fixture.h"

namespace {

using namespace Orva_Data;

struct Fast_Case {
  int Md, Gates;
  bool Dual;
  int Mod_Fct;     // KEL5000_Mod_Fct1 (1, 3, 4: channel groups)
  int Group_Word;  // KEL5000_Group_Mode of group 1 (channels - 1)
  int Flg_Bits;    // wall filter (bit 16), parabolic (bit 20)
  int Snr;         // 100: no noise; 20: 0 dB
};

std::vector<std::uint8_t> Profiles(std::uint64_t Seed, int Count) {
  std::vector<std::uint8_t> Out;
  Sharc_Simul::Sharc_Ini_Simulation();
  Sharc_Simul::Set_Noise_Seed(Seed);
  for (int i = 0; i < Count; ++i) {
    No_Profile = i + 1;
    Sharc_Simul::Create_Simul_Profil();
    const int n = Sharc_Simul::Last_Frame_Length();
    Out.insert(Out.end(), Tmp_Profile_Data.begin(), Tmp_Profile_Data.begin() + n);
    Out.push_back(static_cast<std::uint8_t>(Nb_Available_Profiles));
  }
  return Out;
}

TEST_F(Sharc_Simul_Test, StraightLoopsGiveTheBytesOfTheRegisterPath) {
  constexpr int Wall = 1 << 16, Parabolic = 1 << 20;
  const Fast_Case Cases[] = {
      {0, 100, false, 0, 0, 0, 20},           {0, 1000, false, 0, 0, Wall, 20},
      {1, 100, false, 0, 0, Parabolic, 20},   {2, 1000, false, 0, 0, Wall | Parabolic, 26},
      {30, 100, false, 0, 0, Wall, 20},       {30, 1000, false, 0, 0, Parabolic, 100},
      {31, 100, true, 0, 0, Wall, 20},        {32, 100, false, 0, 0, Wall, 20},
      {34, 100, false, 0, 0, 0, 20},          {36, 1000, true, 0, 0, Parabolic, 20},
      {29, 100, false, 0, 0, 0, 20},          {0, 100, true, 0, 0, Wall, 20},
      {0, 1000, true, 0, 0, 0, 20},           {30, 100, false, 1, 1, Wall, 20},
      {30, 100, true, 1, 1, Wall, 20},        {0, 100, false, 1, 2, Parabolic, 20},
      {0, 100, true, 1, 2, Wall, 20},         {31, 1000, false, 1, 3, Wall, 20},
      {30, 100, true, 1, 3, 0, 20},           {0, 100, false, 3, 1, Wall, 20},
      {0, 100, true, 3, 1, Wall, 20},         {30, 100, false, 4, 3, Wall, 20},
      {30, 100, true, 4, 2, Wall, 20},        {29, 100, false, 1, 3, 0, 20},
  };
  for (const auto& c : Cases) {
    Measured_Data = c.Md;
    Nb_Gates = c.Gates;
    Aliasing_Ctrl_1 = c.Dual ? 1 : 0;
    Prf_Periode_us_Dealiazed = c.Dual ? 1250 : 1000;
    KEL5000_Mod_Fct1 = c.Mod_Fct;
    KEL5000_Group_Mode[1] = c.Group_Word;
    Nstb = 4;
    Nprf = Nb_Tir_FFT = 32;
    Cursor_On_Gate = {0, 7, 0, 0, 0};
    for (int Ch = 1; Ch <= 16; ++Ch) Set_Echo(Ch, 400 + 37 * Ch, c.Snr, 16 + Ch, c.Flg_Bits);
    for (std::uint64_t Seed : {1ull, 0x1234567ull, 0xDEADBEEFCAFEull}) {
      const std::string What = "code " + std::to_string(c.Md) + " gates " + std::to_string(c.Gates) + " dual " +
                               std::to_string(c.Dual) + " mode " + std::to_string(c.Mod_Fct) + " group " +
                               std::to_string(c.Group_Word) + " seed " + std::to_string(Seed);
      Sharc_Simul::Set_Fast_Path(false);
      const std::vector<std::uint8_t> Reference = Profiles(Seed, 3);
      Sharc_Simul::Set_Fast_Path(true);
      const std::vector<std::uint8_t> Fast = Profiles(Seed, 3);
      ASSERT_GT(Reference.size(), 3u) << What;
      const auto Diff = std::mismatch(Fast.begin(), Fast.end(), Reference.begin(), Reference.end());
      EXPECT_TRUE(Fast == Reference) << What << ": first difference at byte " << (Diff.first - Fast.begin());
    }
  }
}

}  // namespace
