// The comparison-file fuzz body on written files (the fuzz target's seeds) and on
// their truncations and damaged copies.
#include <gtest/gtest.h>

#include <random>

#include "platform/win/Paths.h"
#include "fuzz_body_runs.h"
#include "fuzz_seeds.h"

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
  String Dir;
};

TEST_F(Fuzz_Cdp_Test, Seeds_Truncations_And_Damaged_Copies) {
  const std::vector<std::vector<std::uint8_t>> Files = {Fuzz_Seeds::Cdp_File(Dir, 0, 0), Fuzz_Seeds::Cdp_File(Dir, 3, 20),
                                                         Fuzz_Seeds::Cdp_File(Dir, 10, 1000)};
  for (const auto& F : Files) ASSERT_GT(F.size(), 1u) << "the writer failed";
  // The padding byte both ways; damage the record fields of the first three slots,
  // sometimes the points.
  const auto Damage = [](int k, std::vector<std::uint8_t>& D, std::mt19937& Rng) {
    D[0] = static_cast<std::uint8_t>(k & 1);
    for (int f = 0; f < 4; ++f) {
      const std::size_t Slot = 1 + 528 + 16360 * (Rng() % 3);
      const std::size_t At = Slot + ((k % 3 == 0) ? 360 + Rng() % 16000 : Rng() % 360);
      if (At < D.size()) D[At] = static_cast<std::uint8_t>(Rng());
    }
  };
  Fuzz_Body_Runs::Whole_Cut_And_Damaged(Files, {29, 20, 40, Damage},
                                        [this](const std::uint8_t* P, std::size_t N) { return Fuzz_Cdp::One_Input(P, N, Dir); });
  // Short inputs padded to a whole file.
  const std::uint8_t Short[] = {1, 'C', 'D', 'P', 'F', 'I', 'L', 'E'};
  EXPECT_EQ(Fuzz_Cdp::One_Input(Short, sizeof Short, Dir), "");
}

}  // namespace
