// The data-file fuzz body on the hand-built files (the fuzz target's seeds) and on
// their truncations and damaged copies.
#include "fuzz_body_runs.h"
#include "fuzz_seeds.h"
#define ORVA_FUZZ_BDD_NO_MAIN
#include "fuzz/fuzz_bdd.cpp"

using namespace Bdd_Fixture;

namespace {

using Fuzz_Bdd_Test = TRead_Env;

TEST_F(Fuzz_Bdd_Test, Seeds_Truncations_And_Damaged_Copies) {
  // Damage mostly where the records are, sometimes anywhere.
  const auto Damage = [](int k, Bytes& D, std::mt19937& Rng) {
    for (int f = 0; f < 3; ++f) {
      const std::size_t Tail = std::min<std::size_t>(D.size(), 1200);
      const std::size_t At = (k % 4 == 0) ? Rng() % D.size() : D.size() - 1 - Rng() % Tail;
      D[At] = static_cast<std::uint8_t>(Rng());
    }
  };
  Fuzz_Body_Runs::Whole_Cut_And_Damaged(Fuzz_Seeds::Bdd_Files(), {20, 40, 40, Damage},
                                        [this](const std::uint8_t* P, std::size_t N) { return Fuzz_Bdd::One_Input(P, N, Dir); });
}

}  // namespace
