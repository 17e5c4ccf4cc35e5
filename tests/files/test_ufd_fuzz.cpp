// The beam-field fuzz body on the hand-built files of both formats (the fuzz target's
// seeds) and on their truncations and damaged copies.
#include "fuzz_body_runs.h"
#include "fuzz_seeds.h"
#define ORVA_FUZZ_UFD_NO_MAIN
#include "fuzz/fuzz_ufd.cpp"

using namespace Ufd_Fixture;

namespace {

using Fuzz_Ufd_Test = Ufd_Env;

TEST_F(Fuzz_Ufd_Test, Seeds_Truncations_And_Damaged_Copies) {
  // Damage mostly the slices, sometimes the header.
  const auto Damage = [](int k, Bytes& D, std::mt19937& Rng) {
    for (int f = 0; f < 3; ++f) {
      const std::size_t Tail = std::min<std::size_t>(D.size(), 300);
      const std::size_t At = (k % 4 == 0) ? 1 + Rng() % 24 : D.size() - 1 - Rng() % Tail;
      D[At] = static_cast<std::uint8_t>(Rng());
    }
  };
  Fuzz_Body_Runs::Whole_Cut_And_Damaged(Fuzz_Seeds::Ufd_Files(), {28, 60, 60, Damage},
                                        [this](const std::uint8_t* P, std::size_t N) { return Fuzz_Ufd::One_Input(P, N, Dir); });
}

}  // namespace
