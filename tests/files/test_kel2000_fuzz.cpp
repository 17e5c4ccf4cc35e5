// The model 2000 fuzz body on the hand-built earlier files (the fuzz target's seeds)
// and on their truncations and damaged copies.
#include "fuzz_body_runs.h"
#include "fuzz_seeds.h"
#define ORVA_FUZZ_KEL2000_NO_MAIN
#include "fuzz/fuzz_kel2000.cpp"

using namespace Kel2000_Fixture;

namespace {

using Fuzz_Kel2000_Test = Bdd_Fixture::TRead_Env;

TEST_F(Fuzz_Kel2000_Test, Seeds_Truncations_And_Damaged_Copies) {
  // Damage the header words and multiplexer table, or the records.
  const auto Damage = [](int k, Bytes& D, std::mt19937& Rng) {
    for (int f = 0; f < 3; ++f) {
      const std::size_t At = (k % 2 == 0) ? 1 + 1536 + Rng() % 1824 : D.size() - 1 - Rng() % std::min<std::size_t>(D.size() - 1, 300);
      D[At] = static_cast<std::uint8_t>(Rng());
    }
  };
  Fuzz_Body_Runs::Whole_Cut_And_Damaged(Fuzz_Seeds::Kel2000_Files(), {26, 30, 40, Damage},
                                        [this](const std::uint8_t* P, std::size_t N) { return Fuzz_Kel2000::One_Input(P, N, Dir); });
}

}  // namespace
