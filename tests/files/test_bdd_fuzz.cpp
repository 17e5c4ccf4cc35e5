// The data-file fuzz body on the hand-built files (the fuzz target's seeds) and on
// their truncations and damaged copies.
#include <random>

#include "fuzz_seeds.h"
#define ORVA_FUZZ_BDD_NO_MAIN
#include "fuzz/fuzz_bdd.cpp"

using namespace Bdd_Fixture;

namespace {

using Fuzz_Bdd_Test = TRead_Env;

TEST_F(Fuzz_Bdd_Test, Seeds_Truncations_And_Damaged_Copies) {
  const std::vector<Bytes> Files = Fuzz_Seeds::Bdd_Files();
  std::mt19937 Rng(20);
  for (const Bytes& F : Files) {
    ASSERT_EQ(Fuzz_Bdd::One_Input(F.data(), F.size(), Dir), "");
    for (std::size_t Cut = 0; Cut < F.size(); Cut += 1 + F.size() / 40)
      ASSERT_EQ(Fuzz_Bdd::One_Input(F.data(), Cut, Dir), "") << "cut at " << Cut;
    for (int k = 0; k < 40; ++k) {
      Bytes D = F;
      for (int f = 0; f < 3; ++f) {
        // Damage mostly where the records are, sometimes anywhere.
        const std::size_t Tail = std::min<std::size_t>(D.size(), 1200);
        const std::size_t At = (k % 4 == 0) ? Rng() % D.size() : D.size() - 1 - Rng() % Tail;
        D[At] = static_cast<std::uint8_t>(Rng());
      }
      ASSERT_EQ(Fuzz_Bdd::One_Input(D.data(), D.size(), Dir), "") << "damaged copy " << k;
    }
  }
}

}  // namespace
