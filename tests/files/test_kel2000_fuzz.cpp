// The model 2000 fuzz body on the hand-built earlier files (the fuzz target's seeds)
// and on their truncations and damaged copies.
#include <random>

#include "fuzz_seeds.h"
#define ORVA_FUZZ_KEL2000_NO_MAIN
#include "fuzz/fuzz_kel2000.cpp"

using namespace Kel2000_Fixture;

namespace {

using Fuzz_Kel2000_Test = Bdd_Fixture::TRead_Env;

TEST_F(Fuzz_Kel2000_Test, Seeds_Truncations_And_Damaged_Copies) {
  const std::vector<Bytes> Files = Fuzz_Seeds::Kel2000_Files();
  std::mt19937 Rng(26);
  for (const Bytes& F : Files) {
    ASSERT_EQ(Fuzz_Kel2000::One_Input(F.data(), F.size(), Dir), "");
    for (std::size_t Cut = 0; Cut < F.size(); Cut += 1 + F.size() / 30)
      ASSERT_EQ(Fuzz_Kel2000::One_Input(F.data(), Cut, Dir), "") << "cut at " << Cut;
    for (int k = 0; k < 40; ++k) {
      Bytes D = F;
      for (int f = 0; f < 3; ++f) {
        // Damage the header words and multiplexer table, or the records.
        const std::size_t At = (k % 2 == 0) ? 1 + 1536 + Rng() % 1824 : D.size() - 1 - Rng() % std::min<std::size_t>(D.size() - 1, 300);
        D[At] = static_cast<std::uint8_t>(Rng());
      }
      ASSERT_EQ(Fuzz_Kel2000::One_Input(D.data(), D.size(), Dir), "") << "damaged copy " << k;
    }
  }
}

}  // namespace
