// The beam-field fuzz body on the hand-built files of both formats (the fuzz target's
// seeds) and on their truncations and damaged copies.
#include <random>

#include "fuzz_seeds.h"
#define ORVA_FUZZ_UFD_NO_MAIN
#include "fuzz/fuzz_ufd.cpp"

using namespace Ufd_Fixture;

namespace {

using Fuzz_Ufd_Test = Ufd_Env;

TEST_F(Fuzz_Ufd_Test, Seeds_Truncations_And_Damaged_Copies) {
  const std::vector<Bytes> Files = Fuzz_Seeds::Ufd_Files();
  std::mt19937 Rng(28);
  for (const Bytes& F : Files) {
    ASSERT_EQ(Fuzz_Ufd::One_Input(F.data(), F.size(), Dir), "");
    for (std::size_t Cut = 0; Cut < F.size(); Cut += 1 + F.size() / 60)
      ASSERT_EQ(Fuzz_Ufd::One_Input(F.data(), Cut, Dir), "") << "cut at " << Cut;
    for (int k = 0; k < 60; ++k) {
      Bytes D = F;
      for (int f = 0; f < 3; ++f) {
        // Damage mostly the slices, sometimes the header.
        const std::size_t Tail = std::min<std::size_t>(D.size(), 300);
        const std::size_t At = (k % 4 == 0) ? 1 + Rng() % 24 : D.size() - 1 - Rng() % Tail;
        D[At] = static_cast<std::uint8_t>(Rng());
      }
      ASSERT_EQ(Fuzz_Ufd::One_Input(D.data(), D.size(), Dir), "") << "damaged copy " << k;
    }
  }
}

}  // namespace
