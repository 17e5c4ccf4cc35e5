// The comparison-file fuzz body on written files and on their truncations and damaged
// copies; with ORVA_FUZZ_SEED_DIR set, the files are also written there as the fuzz
// target's seeds.
#include <gtest/gtest.h>

#include <random>

#include "platform/win/Paths.h"
#define ORVA_FUZZ_CDP_NO_MAIN
#include "fuzz/fuzz_cdp.cpp"

namespace {

class Fuzz_Cdp_Test : public ::testing::Test {
 protected:
  void SetUp() override {
    char Tmpl[] = "/tmp/orva_cdp_fuzz_XXXXXX";
    Dir = mkdtemp(Tmpl);
  }
  void TearDown() override {
    Services::Reset_All();
    Disk::Reset_Links();
    std::system(("rm -rf '" + Dir + "'").c_str());
  }
  // A comparison file written by the tool: Curves used slots of Points points.
  std::vector<std::uint8_t> Written(int Curves, int Points) {
    Fuzz_Cdp::Set_Up(Dir);
    for (int i = 1; i <= Curves; ++i) {
      Compare::TCompPro& C = Compare::CompPro[static_cast<std::size_t>(i)];
      C.No_Curve = i;
      C.Nb_Points = Points;
      Compare::Set_Short_String(C.Legende, 32, "curve \xC3\xA9" + std::to_string(i));
      for (int k = 0; k < Points; ++k) C.X[k] = C.Y[k] = k * 0.5 + i;
    }
    Orva_Data::Last_Used_FileName = "seed";
    EXPECT_EQ(0, Compare::Record_CDP_File());
    std::ifstream In(Dir + "/seed.cdp", std::ios::binary);
    std::vector<std::uint8_t> F(1, 0);  // no padding
    F.insert(F.end(), std::istreambuf_iterator<char>(In), std::istreambuf_iterator<char>());
    return F;
  }
  String Dir;
};

TEST_F(Fuzz_Cdp_Test, Seeds_Truncations_And_Damaged_Copies) {
  const std::vector<std::vector<std::uint8_t>> Files = {Written(0, 0), Written(3, 20), Written(10, 1000)};
  if (const char* Out = std::getenv("ORVA_FUZZ_SEED_DIR")) {
    ForceDirectories(Out);
    for (std::size_t i = 0; i < Files.size(); ++i)
      std::ofstream(String(Out) + "/cdp_seed_" + std::to_string(i), std::ios::binary)
          .write(reinterpret_cast<const char*>(Files[i].data()), static_cast<std::streamsize>(Files[i].size()));
  }
  std::mt19937 Rng(29);
  for (const auto& F : Files) {
    ASSERT_EQ(Fuzz_Cdp::One_Input(F.data(), F.size(), Dir), "");
    for (std::size_t Cut = 0; Cut < F.size(); Cut += 1 + F.size() / 20)
      ASSERT_EQ(Fuzz_Cdp::One_Input(F.data(), Cut, Dir), "") << "cut at " << Cut;
    for (int k = 0; k < 40; ++k) {
      std::vector<std::uint8_t> D = F;
      D[0] = static_cast<std::uint8_t>(k & 1);
      // Damage the record fields of the first three slots, sometimes the points.
      for (int f = 0; f < 4; ++f) {
        const std::size_t Slot = 1 + 528 + 16360 * (Rng() % 3);
        const std::size_t At = Slot + ((k % 3 == 0) ? 360 + Rng() % 16000 : Rng() % 360);
        if (At < D.size()) D[At] = static_cast<std::uint8_t>(Rng());
      }
      ASSERT_EQ(Fuzz_Cdp::One_Input(D.data(), D.size(), Dir), "") << "damaged copy " << k;
    }
  }
  // Short inputs padded to a whole file.
  const std::uint8_t Short[] = {1, 'C', 'D', 'P', 'F', 'I', 'L', 'E'};
  EXPECT_EQ(Fuzz_Cdp::One_Input(Short, sizeof Short, Dir), "");
}

}  // namespace
